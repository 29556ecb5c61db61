#include "app/execution/ResultView.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "app/browser/ExportDisplay.h"
#include "app/browser/ExportPrompts.h"
#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultExport.h"
#include "app/execution/ResultFindBar.h"
#include "app/execution/RunProgress.h"
#include "app/execution/SqlExecThread.h"
#include "app/shell/CommandIds.h"
#include "app/shell/FrameServices.h"
#include "app/shell/Hints.h"
#include "app/shell/StringResources.h"
#include "app/shell/TolvaneApp.h"
#include "app/workspace/CompletionNames.h"
#include "db/AdoDatabase.h"
#include "db/ado/DataTypes.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"

namespace {

constexpr int kResultTimerMilliseconds = 100;

}  // namespace

CResultView::CResultView(QWidget* parent)
    : QWidget(parent), m_wndList(new CMarkListCtrl(this)), m_strLastSelect(std::make_shared<CLastSelect>()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_wndList);
  m_findBar = new CResultFindBar(m_wndList, this);
  layout->addWidget(m_findBar);
  m_wndList->SetOwnerDraw(true);
  m_wndList->installEventFilter(this);
  m_wndList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_wndList, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) { OnContextMenu(point); });
  QAbstractItemModel* model = m_wndList->model();
  // Rows that go away, or columns that change, end what walks the grid.
  const auto gridChanges = [this] {
    CancelCopy();
    m_findBar->Cancel();
  };
  connect(model, &QAbstractItemModel::modelAboutToBeReset, this, gridChanges);
  connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, gridChanges);
  connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, gridChanges);
  connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, gridChanges);
  InstallCommands();
  InstallFindKeys();
}

CResultView::~CResultView() {
  CancelCopy();
  // The frame stops a run before it closes the session; this is the last
  // guard that no worker fills the list once it is gone.
  StopSqlExecThread();
  EndExport();
  EndRunDisplay();
  if (CTolvaneApp* app = CTolvaneApp::Current()) {
    app->Settings().m_resultHeight = height();
  }
}

void CResultView::EnableList(bool enable) {
  m_wndList->setEnabled(enable);
  m_findBar->setEnabled(enable);
}

void CResultView::StartSqlExecThread(const char* sql, bool describeColumns) {
  FrameServices* frame = FrameServices::FromWidget(this);
  if (frame == nullptr) return;
  if (!frame->GetDatabase()->IsConnected()) {
    frame->AddLog(kNotConnectedText);
    return;
  }
  // A run exists, or its end has not been collected yet; also no new run
  // while the window is being destroyed, or while another worker uses the
  // session.
  if (m_hExecThread.IsHeld() || frame->IsStopping()) return;
  // The completion names' read gives the session up to the user's run.
  if (CCompletionNames::IsReading() && !frame->EndSqlRun()) return;
  if (frame->IsBusy()) return;
  try {
    auto param = std::make_shared<SQLEXECTHREADPARAM>();
    param->view = this;
    param->frame = frame;
    param->database = frame->SharedDatabase();
    param->lastSelect = m_strLastSelect;
    param->sql = sql == nullptr ? std::string() : std::string(sql);
    param->describeColumns = describeColumns;
    param->started = std::chrono::steady_clock::now();
    m_pExecParam = param;
    m_timeLimitCancel = {};
    m_userCancel = {};
    m_lastProgress = param->started;
    std::string error;
    // The worker holds the block too: should it be abandoned, it frees it.
    if (!m_hExecThread.Start([param] { SqlExecThreadProc(param.get()); }, &error)) {
      m_pExecParam.reset();
      frame->AddLog(FormatStringResource(IDS_THREAD_CREATE_FAILED_DETAIL, error).c_str());
    }
  } catch (const std::exception& e) {
    m_pExecParam.reset();
    frame->AddLog(FormatStringResource(IDS_THREAD_CREATE_FAILED_DETAIL, e.what()).c_str());
  } catch (...) {
    m_pExecParam.reset();
    frame->AddLog(IDS_THREAD_CREATE_FAILED);
  }
}

bool CResultView::StopSqlExecThread(CWorkerThread::Clock::time_point deadline) {
  m_rerunPending = false;
  if (!m_hExecThread.IsHeld()) return true;
  m_pExecParam->stop = true;
  CancelRunInBackground();
  if (!m_hExecThread.WaitUntilEnded(deadline)) {
    AbandonRun();
    return false;
  }
  m_hExecThread.Finish();
  m_pExecParam.reset();
  WaitForCancel(deadline);
  return true;
}

void CResultView::CancelSqlRun() {
  if (!IsRunInProgress()) return;
  m_pExecParam->cancelled = true;
  m_userCancel = std::chrono::steady_clock::now();
  CancelRunInBackground();
}

bool CResultView::IsRunInProgress() const {
  return m_hExecThread.IsHeld() && !m_hExecThread.HasEnded() && m_pExecParam && !m_pExecParam->cancelled.load();
}

bool CResultView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_wndList && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    if (IsRunInProgress()) {
      CancelSqlRun();
      return true;
    }
    if (m_findBar->IsSearching()) {
      m_findBar->Stop();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CResultView::WaitForCancel(CWorkerThread::Clock::time_point deadline) {
  CWorkerThread::WaitForRepeatStopped(m_cancelStopped, deadline);
}

void CResultView::CancelRunInBackground() {
  // One is at work already (the statement's time limit started it).
  if (m_cancelStopped && !m_cancelStopped->load()) return;
  std::shared_ptr<CAdoDatabase> database = m_pExecParam->database;
  // A cancel reaches only a statement that is already running; the worker
  // may be just about to start one, so it is cancelled again until it ends.
  m_cancelStopped = CWorkerThread::RepeatInBackground([database] { database->Cancel(); }, m_hExecThread.EndedFlag(),
                                                      std::chrono::milliseconds(50), kStopWait);
}

void CResultView::AbandonRun() {
  m_hExecThread.Abandon();
  // The cancel keeps trying on its own thread; the session it uses has gone
  // with the worker.
  m_cancelStopped.reset();
  EndExecuteEvent(*m_pExecParam);
  m_pExecParam.reset();
  EndRunDisplay();
}

std::string CResultView::LastSelect() const { return m_strLastSelect->Get(); }

void CResultView::SetLastSelect(const std::string& sql) { m_strLastSelect->Set(sql); }

void CResultView::OnInitialUpdate() {
  ShowNoData();
  m_resultTimer.start(kResultTimerMilliseconds, this);
}

void CResultView::OnUpdate(vantrel::docview::View* /*sender*/, int hint, const std::string* object) {
  switch (hint) {
    case HINT_CONNECT:
    case HINT_DISCONNECT:
      m_rerunPending = false;
      ShowNoData();
      break;
    case HINT_REFRESH_ALL:
      if (object == nullptr) {
        // Started by the timer once no worker uses the session: the refresh
        // starts the database-list worker right after this hint.
        m_rerunPending = true;
        break;
      }
      [[fallthrough]];
    case HINT_EXECUTE_SQL:
      if (object != nullptr) {
        // The text the user runs: its fields show in the column page.
        StartSqlExecThread(object->c_str(), hint == HINT_EXECUTE_SQL);
      } else {
        StartSqlExecThread(LastSelect().c_str());
      }
      break;
    default:
      break;
  }
}

void CResultView::BeginRunDisplay() {
  if (!m_waitCursor) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_waitCursor = true;
  }
  ClearList();
}

void CResultView::ShowResultColumns(const std::vector<std::string>& names, const std::vector<int>& types) {
  m_columnTypes = types;
  m_hasResult = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    m_wndList->InsertColumn(static_cast<int>(i), names[i], Qt::AlignLeft);
  }
}

void CResultView::HandOverResultFields(std::vector<ado::FieldInfo>&& fields) {
  if (FrameServices* frame = FrameServices::FromWidget(this)) frame->ShowQueryFields(fields);
}

void CResultView::AppendResultRows(CMarkListModel::Batch&& batch) { m_wndList->AppendRows(std::move(batch)); }

void CResultView::EndRunDisplay() {
  m_wndList->Model()->ShowHeldRows();
  setUpdatesEnabled(true);
  update();
  m_wndList->viewport()->update();
  if (m_waitCursor) {
    QApplication::restoreOverrideCursor();
    m_waitCursor = false;
  }
}

void CResultView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_resultTimer.timerId()) {
    OnTimer();
    return;
  }
  if (event->timerId() == m_copyTimer.timerId()) {
    ContinueCopy();
    return;
  }
  QWidget::timerEvent(event);
}

void CResultView::StartCopy() {
  CancelCopy();
  m_copyJob = std::make_unique<CMarkListCtrl::CopyJob>(m_wndList->BeginCopy());
  // A small selection is on the clipboard when the command returns. The
  // timer's first slice follows this one before the window gets its turn,
  // so this one is short.
  ContinueCopy(std::chrono::milliseconds(5));
  if (!m_copyJob) return;
  // Until the run's worker is collected, rows it sent may still arrive.
  if (IsExecThreadHeld()) {
    m_copyTimer.start(0, this);
    return;
  }
  // The rest on a worker, so that neither walking the rows nor the first
  // writes to a text of hundreds of megabytes hold up the window.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  m_copyStop = stop;
  const CMarkListCtrl* list = m_wndList;
  QPointer<CResultView> self(this);
  m_copyThread = std::thread([list, job = std::move(m_copyJob), stop, self]() mutable {
    constexpr auto kSlice = std::chrono::milliseconds(8);
    while (!list->ContinueCopy(*job, std::chrono::steady_clock::now() + kSlice)) {
      if (stop->load()) return;
    }
    vantrel::ui::PostToUi([job = std::shared_ptr<CMarkListCtrl::CopyJob>(std::move(job)), stop, self] {
      if (!self || stop->load()) return;
      self->m_copyThread.join();
      self->m_copyStop.reset();
      self->PlaceCopy(*job);
    });
  });
}

void CResultView::ContinueCopy(std::chrono::milliseconds slice) {
  if (!m_copyJob) return;
  // Slices short enough that the window keeps painting and answering.
  if (!m_wndList->ContinueCopy(*m_copyJob, std::chrono::steady_clock::now() + slice)) return;
  m_copyTimer.stop();
  const std::unique_ptr<CMarkListCtrl::CopyJob> job = std::move(m_copyJob);
  PlaceCopy(*job);
}

void CResultView::PlaceCopy(CMarkListCtrl::CopyJob& job) {
  std::string text = std::move(job.text);
  // The clipboard takes the text up to its first NUL.
  if (job.firstNul != std::string::npos) text.resize(job.firstNul);
  vantrel::ui::SetClipboardText(std::move(text));
}

void CResultView::CancelCopy() {
  m_copyTimer.stop();
  m_copyJob.reset();
  if (m_copyStop) m_copyStop->store(true);
  // The worker looks at its stop every slice, so this waits a few
  // milliseconds at most; the rows it reads stay until it has gone.
  if (m_copyThread.joinable()) m_copyThread.join();
  m_copyStop.reset();
}

void CResultView::OnTimer() {
  try {
    if (m_hExecThread.IsHeld()) {
      if (!m_hExecThread.HasEnded()) {
        ShowProgress();
        WatchStatementTime();
        return;
      }
      // The body has returned, so this join is immediate.
      m_hExecThread.Finish();
      m_pExecParam.reset();
      // A time-limit cancel stops within a few milliseconds of the end.
      WaitForCancel(CWorkerThread::Clock::now() + kStopWait);
      // When the run found the connection gone, the frame disconnects now.
      if (FrameServices* frame = FrameServices::FromWidget(this)) frame->OnConnectionLost();
    }
    const FrameServices* frame = FrameServices::FromWidget(this);
    if (m_rerunPending && frame != nullptr && !frame->IsBusy()) {
      m_rerunPending = false;
      StartSqlExecThread(LastSelect().c_str());
    }
  } catch (const std::exception& e) {
    vantrel::ui::MessageBox(this, *e.what() != '\0' ? e.what() : kFatalErrorText, "", vantrel::ui::MB_OK);
  } catch (...) {
    vantrel::ui::MessageBox(this, kFatalErrorText, "", vantrel::ui::MB_OK);
  }
}

void CResultView::ShowProgress() {
  const auto now = std::chrono::steady_clock::now();
  if (!m_pExecParam->reading.load() || m_pExecParam->cancelled.load() || now - m_lastProgress < kProgressInterval) {
    return;
  }
  m_lastProgress = now;
  if (FrameServices* frame = FrameServices::FromWidget(this)) {
    frame->SetStatusMessage(RunProgressText(m_pExecParam->rowsRead.load(), now - m_pExecParam->started).c_str());
  }
}

void CResultView::WatchStatementTime() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  if (m_userCancel != Clock::time_point{}) {
    if (now - m_userCancel < kStopWait) return;
    // The cancel got no answer: the server no longer answers. The rows
    // shown so far stay, as after any stop; only the session goes.
    AbandonRun();
    if (FrameServices* frame = FrameServices::FromWidget(this)) frame->OnSqlRunAbandoned(kStopUnansweredText, this);
    return;
  }
  if (m_timeLimitCancel != Clock::time_point{}) {
    if (now - m_timeLimitCancel < kStopWait) return;
    // Not even the cancel came back: the server no longer answers.
    AbandonRun();
    if (FrameServices* frame = FrameServices::FromWidget(this)) frame->OnSqlRunAbandoned(kTimedOutText, nullptr);
    return;
  }
  const Clock::rep since = m_pExecParam->statementSince.load();
  if (since == 0 || now - Clock::time_point(Clock::duration(since)) < m_statementTimeLimit) return;
  // The worker logs the cancel's error as a statement's failure.
  m_timeLimitCancel = now;
  CancelRunInBackground();
}

void CResultView::ShowNoData() {
  ClearList();
  m_wndList->InsertColumn(0, kNoDataColumn);
  m_wndList->AutoFitColumns();
}

void CResultView::ClearList() {
  // The export's worker reads these rows.
  EndExport();
  m_hasResult = false;
  m_columnTypes.clear();
  m_wndList->DeleteAllItems();
  while (m_wndList->GetColumnCount() > 0) {
    m_wndList->DeleteColumn(0);
  }
}

bool CResultView::CanRefresh() const {
  if (m_wndList->GetItemCount() == 0 || LastSelect().empty()) return false;
  const FrameServices* frame = FrameServices::FromWidget(this);
  return frame != nullptr && frame->GetDatabase()->IsConnected();
}

void CResultView::InstallCommands() {
  SetCommandHandler(ID_REFRESH_PANE, [this] { StartSqlExecThread(LastSelect().c_str()); });
  SetUpdateHandler(ID_REFRESH_PANE, [this](vantrel::docview::CommandState& state) { state.Enable(CanRefresh()); });

  SetCommandHandler(ID_EDIT_COPY, [this] { StartCopy(); });
  SetUpdateHandler(ID_EDIT_COPY,
                   [this](vantrel::docview::CommandState& state) { state.Enable(m_wndList->GetSelectedCount() > 0); });

  SetCommandHandler(ID_EDIT_SELECT_ALL, [this] { m_wndList->SelectAllRows(); });
  SetUpdateHandler(ID_EDIT_SELECT_ALL,
                   [this](vantrel::docview::CommandState& state) { state.Enable(m_wndList->GetItemCount() > 0); });
}

void CResultView::InstallFindKeys() {
  // On the grid's own widgets, so that the editors keep their own Ctrl+F.
  new QShortcut(QKeySequence::Find, m_wndList, [this] { m_findBar->Open(); }, Qt::WidgetWithChildrenShortcut);
  new QShortcut(QKeySequence(Qt::Key_F3), this, [this] { m_findBar->FindNext(); }, Qt::WidgetWithChildrenShortcut);
  new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this, [this] { m_findBar->FindPrevious(); },
                Qt::WidgetWithChildrenShortcut);
}

std::unique_ptr<QMenu> CResultView::CreateContextMenu() {
  auto menu = std::make_unique<QMenu>(this);
  const bool enabled = CanExportResult();
  for (const auto& [text, format] : {std::pair{kExportCsvText, ExportFormat::Csv}, {kExportHtmlText, ExportFormat::Html}}) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, format = format] { ExportResult(format); });
  }
  return menu;
}

void CResultView::OnContextMenu(const QPoint& point) {
  std::unique_ptr<QMenu> menu = CreateContextMenu();
  menu->exec(m_wndList->viewport()->mapToGlobal(point));
}

bool CResultView::CanExportResult() const {
  const FrameServices* frame = FrameServices::FromWidget(this);
  return frame != nullptr && m_hasResult && !m_export.IsRunning() && !IsExecThreadHeld() && !frame->IsBusy() &&
         !frame->IsStopping();
}

void CResultView::ExportResult(ExportFormat format) {
  if (!CanExportResult()) return;
  FrameServices* frame = FrameServices::FromWidget(this);
  const std::optional<std::string> chosen =
      vantrel::ui::ChooseFile(ExportFileRequest(format, this, frame->App().BaseFolder()));
  // The chooser runs the event loop: the grid may have changed meanwhile.
  if (!chosen || !CanExportResult()) return;

  // Every row appended so far, also those the grid still holds back.
  CMarkListModel* model = m_wndList->Model();
  model->ShowHeldRows();
  ResultExportRows rows;
  rows.model = model;
  for (int c = 0; c < m_wndList->GetColumnCount(); ++c) {
    rows.headers.push_back(m_wndList->GetHeaderText(c));
    rows.booleanColumns.push_back(static_cast<std::size_t>(c) < m_columnTypes.size() &&
                                  m_columnTypes[static_cast<std::size_t>(c)] == ado::adBoolean);
  }
  if (m_wndList->GetSelectedCount() > 1) {
    rows.ranges = m_wndList->GetSelectedRowRanges();
  } else if (m_wndList->GetItemCount() > 0) {
    rows.ranges = {{0, m_wndList->GetItemCount() - 1}};
  }
  const std::string path = *chosen;
  std::string error;
  // The worker reads the grid in place: while it runs the frame is busy, so
  // no run appends rows, and the view ends it before it clears the grid.
  const bool started = m_export.Start(
      [rows = std::move(rows), format, path](const CTableExportJob::Progress& progress, std::string* failure) {
        return ExportResultRows(rows, format, path, progress, failure);
      },
      [frame](long written) { frame->SetStatusMessage(ExportProgressText(written).c_str()); },
      [this, path](const CTableExportJob::Outcome& outcome) { OnExportEnd(outcome, path); }, &error);
  if (!started) {
    frame->AddLog(FormatStringResource(IDS_THREAD_CREATE_FAILED_DETAIL, error).c_str());
    return;
  }
  m_exportDisplay.Begin(*frame, [this] { StopExport(); });
}

void CResultView::StopExport() {
  if (!CanStopExport()) return;
  m_export.Stop();
  if (FrameServices* frame = FrameServices::FromWidget(this)) frame->UpdateCommandStates();
}

void CResultView::EndExport() {
  if (!m_export.IsRunning()) return;
  m_export.End(CWorkerThread::Clock::now() + kStopWait);
  EndExportDisplay();
}

void CResultView::EndExportDisplay() { m_exportDisplay.End(FrameServices::FromWidget(this)); }

void CResultView::OnExportEnd(const CTableExportJob::Outcome& outcome, const std::string& path) {
  EndExportDisplay();
  FrameServices* frame = FrameServices::FromWidget(this);
  if (frame == nullptr) return;
  if (outcome.stopped) {
    frame->AddLog(kExportStoppedText);
  } else if (!outcome.written) {
    const std::string message = ExportWriteFailedText(path);
    vantrel::ui::MessageBox(this, message + "\n" + outcome.error, "", vantrel::ui::MB_OK | vantrel::ui::MB_ICONERROR);
    frame->AddLog((message + " : " + outcome.error).c_str());
  }
}

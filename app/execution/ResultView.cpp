#include "app/execution/ResultView.h"

#include <chrono>
#include <exception>
#include <utility>

#include <QApplication>
#include <QCursor>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "app/execution/MarkListCtrl.h"
#include "app/execution/SqlExecThread.h"
#include "app/shell/CommandIds.h"
#include "app/shell/Hints.h"
#include "app/shell/MainFrame.h"
#include "app/shell/StringResources.h"
#include "app/shell/TolvaneApp.h"
#include "db/AdoDatabase.h"
#include "kormlib/ClipBoard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"

namespace {

constexpr int kResultTimerMilliseconds = 100;

}  // namespace

CResultView::CResultView(QWidget* parent) : QWidget(parent), m_wndList(new CMarkListCtrl(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_wndList);
  m_wndList->SetOwnerDraw(true);
  InstallCommands();
}

CResultView::~CResultView() {
  // The frame stops a run before it closes the session; this is the last
  // guard that no worker outlives the list it fills.
  if (m_pExecParam) m_pExecParam->stop = true;
  m_hExecThread.Finish();
  m_pExecParam.reset();
  EndRunDisplay();
  if (CTolvaneApp* app = CTolvaneApp::Current()) {
    app->Settings().m_resultHeight = height();
  }
}

void CResultView::EnableList(bool enable) { m_wndList->setEnabled(enable); }

void CResultView::StartSqlExecThread(const char* sql) {
  CMainFrame* frame = CMainFrame::FromWidget(this);
  if (frame == nullptr) return;
  if (!frame->GetDatabase()->IsConnected()) {
    frame->AddLog(kNotConnectedText);
    return;
  }
  // A run exists, or its end has not been collected yet; also no new run
  // while the window is being destroyed.
  if (m_hExecThread.IsHeld() || frame->IsStopping()) return;
  try {
    m_pExecParam = std::make_unique<SQLEXECTHREADPARAM>();
    m_pExecParam->view = this;
    m_pExecParam->frame = frame;
    m_pExecParam->sql = sql == nullptr ? std::string() : std::string(sql);
    SQLEXECTHREADPARAM* param = m_pExecParam.get();
    std::string error;
    if (!m_hExecThread.Start([param] { SqlExecThreadProc(param); }, &error)) {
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

void CResultView::StopSqlExecThread() {
  if (!m_hExecThread.IsHeld()) return;
  m_pExecParam->stop = true;
  CMainFrame* frame = CMainFrame::FromWidget(this);
  CAdoDatabase* database = frame != nullptr ? frame->GetDatabase() : nullptr;
  // A cancel reaches only a statement that is already running; the worker may
  // be just about to start one, so it is cancelled again until the worker is
  // gone.
  while (!m_hExecThread.HasEnded()) {
    if (database != nullptr) database->Cancel();
    vantrel::ui::WaitProcessingUiCalls([this] { return m_hExecThread.HasEnded(); }, std::chrono::milliseconds(20));
  }
  m_hExecThread.Finish();
  m_pExecParam.reset();
}

std::string CResultView::LastSelect() const {
  std::lock_guard<std::mutex> lock(m_lastSelectMutex);
  return m_strLastSelect;
}

void CResultView::SetLastSelect(const std::string& sql) {
  std::lock_guard<std::mutex> lock(m_lastSelectMutex);
  m_strLastSelect = sql;
}

void CResultView::OnInitialUpdate() {
  ShowNoData();
  m_resultTimer.start(kResultTimerMilliseconds, this);
}

void CResultView::OnUpdate(vantrel::docview::View* /*sender*/, int hint, const std::string* object) {
  switch (hint) {
    case HINT_CONNECT:
    case HINT_DISCONNECT:
      ShowNoData();
      break;
    case HINT_EXECUTE_SQL:
    case HINT_REFRESH_ALL:
      if (object != nullptr) {
        StartSqlExecThread(object->c_str());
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
  setUpdatesEnabled(false);
  ClearList();
}

void CResultView::ShowResultColumns(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    m_wndList->InsertColumn(static_cast<int>(i), names[i], Qt::AlignLeft);
  }
}

void CResultView::AppendResultRows(CMarkListModel::Batch&& batch) { m_wndList->AppendRows(std::move(batch)); }

void CResultView::EndRunDisplay() {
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
  QWidget::timerEvent(event);
}

void CResultView::OnTimer() {
  if (!m_hExecThread.IsHeld()) return;
  try {
    if (!m_hExecThread.HasEnded()) return;
    // The body has returned, so this join is immediate.
    m_hExecThread.Finish();
    m_pExecParam.reset();
  } catch (const std::exception& e) {
    vantrel::ui::MessageBox(this, *e.what() != '\0' ? e.what() : kFatalErrorText, "", vantrel::ui::MB_OK);
  } catch (...) {
    vantrel::ui::MessageBox(this, kFatalErrorText, "", vantrel::ui::MB_OK);
  }
}

void CResultView::ShowNoData() {
  ClearList();
  m_wndList->InsertColumn(0, kNoDataColumn);
  m_wndList->AutoFitColumns();
}

void CResultView::ClearList() {
  m_wndList->DeleteAllItems();
  while (m_wndList->GetColumnCount() > 0) {
    m_wndList->DeleteColumn(0);
  }
}

bool CResultView::CanRefresh() const {
  if (m_wndList->GetItemCount() == 0 || LastSelect().empty()) return false;
  const CMainFrame* frame = CMainFrame::FromWidget(this);
  return frame != nullptr && frame->GetDatabase()->IsConnected();
}

void CResultView::InstallCommands() {
  SetCommandHandler(ID_REFRESH_PANE, [this] { StartSqlExecThread(LastSelect().c_str()); });
  SetUpdateHandler(ID_REFRESH_PANE, [this](vantrel::docview::CommandState& state) { state.Enable(CanRefresh()); });

  SetCommandHandler(ID_EDIT_COPY, [this] {
    const std::string text = m_wndList->GetCopyText();
    SetTextToClipBoard(this, text.c_str(), static_cast<int>(text.size() + 1));
  });
  SetUpdateHandler(ID_EDIT_COPY,
                   [this](vantrel::docview::CommandState& state) { state.Enable(m_wndList->GetSelectedCount() > 0); });

  SetCommandHandler(ID_EDIT_SELECT_ALL, [this] { m_wndList->SelectAllRows(); });
  SetUpdateHandler(ID_EDIT_SELECT_ALL,
                   [this](vantrel::docview::CommandState& state) { state.Enable(m_wndList->GetItemCount() > 0); });
}

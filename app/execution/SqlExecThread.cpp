#include "app/execution/SqlExecThread.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>
#include <vector>

#include "app/execution/MarkListCtrl.h"
#include "app/execution/MarkListModel.h"
#include "app/execution/ResultView.h"
#include "app/execution/RunProgress.h"
#include "app/execution/ValueText.h"
#include "app/shell/FrameLog.h"
#include "app/shell/StringResources.h"
#include "db/AdoDatabase.h"
#include "db/ado/Field.h"
#include "db/ado/Recordset.h"
#include "platform/core/ExecuteEvent.h"
#include "platform/ui/UiThread.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every way out of a run passes here: drawing back on, the view repainted,
// the wait cursor gone, then the execute event reset. An abandoned run
// leaves the display to the UI, which ended it when it gave the run up.
class RunScope {
 public:
  explicit RunScope(SQLEXECTHREADPARAM& param) : m_param(param) {
    vantrel::platform::ExecuteEvent().Set();
    m_param.eventSet.store(true);
  }
  ~RunScope() {
    try {
      CResultView* view = m_param.view;
      vantrel::ui::SendToUi([view] { view->EndRunDisplay(); });
    } catch (...) {
      // The display is the UI thread's; the event below must be reset anyway.
    }
    EndExecuteEvent(m_param);
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  SQLEXECTHREADPARAM& m_param;
};

// Marks the time spent waiting on one statement, which the result view
// watches for a server that stops answering.
class StatementScope {
 public:
  explicit StatementScope(SQLEXECTHREADPARAM& param) : m_param(param) {
    m_param.statementSince.store(std::max<Clock::rep>(1, Clock::now().time_since_epoch().count()));
  }
  ~StatementScope() { m_param.statementSince.store(0); }
  StatementScope(const StatementScope&) = delete;
  StatementScope& operator=(const StatementScope&) = delete;

 private:
  SQLEXECTHREADPARAM& m_param;
};

RecordsetPtr Exec(SQLEXECTHREADPARAM& param, const std::string& sql) {
  StatementScope waiting(param);
  return param.database->ExecSQL(sql.c_str());
}

// What reading a record set into the list came to.
enum class ReadOutcome { Completed, Failed, Stopped };

// The window or the session goes away (nothing more is logged), or the user
// stopped the run.
bool Interrupted(const SQLEXECTHREADPARAM& param) {
  return param.stop.load(std::memory_order_relaxed) || param.cancelled.load(std::memory_order_relaxed);
}

// Hands batches of finished rows to the list, in order with every other
// request of this run. A batch is posted, so that the worker reads the next
// rows while the UI thread stores these; with kRowsInFlight batches still
// queued the next one is sent, which returns once all of them are stored, so
// the rows waiting for the UI thread stay bounded. A stored batch comes back
// empty with its buffers, and the worker fills it again: a batch grown anew
// each time costs reallocations and fresh pages for every few thousand rows.
class RowSender {
 public:
  explicit RowSender(CResultView* view) : m_view(view) {}

  // fit: the columns are fitted after the rows are in (the first rows of a
  // run, so that what shows while the rest streams in is readable, and the
  // last).
  void Send(CMarkListModel::Batch& batch, bool fit = false) {
    if (batch.IsEmpty() && !fit) return;
    CResultView* view = m_view;
    if (m_state->inFlight.load() >= kRowsInFlight) {
      vantrel::ui::SendToUi([view, &batch, fit] { Store(view, batch, fit); });
      batch.Clear();
      return;
    }
    auto shared = std::make_shared<CMarkListModel::Batch>(std::move(batch));
    batch = m_state->TakeSpare();
    std::shared_ptr<State> state = m_state;
    state->inFlight.fetch_add(1);
    const bool posted = vantrel::ui::PostToUi([view, shared, state, fit] {
      state->inFlight.fetch_sub(1);
      Store(view, *shared, fit);
      state->GiveBack(std::move(*shared));
    });
    if (!posted) state->inFlight.fetch_sub(1);
  }

 private:
  static constexpr int kRowsInFlight = 2;

  // Shared by the worker and the calls it posted, which may outlive it.
  struct State {
    std::atomic<int> inFlight{0};
    std::mutex mutex;
    std::vector<CMarkListModel::Batch> spares;

    CMarkListModel::Batch TakeSpare() {
      std::lock_guard<std::mutex> lock(mutex);
      if (spares.empty()) return {};
      CMarkListModel::Batch batch = std::move(spares.back());
      spares.pop_back();
      return batch;
    }
    void GiveBack(CMarkListModel::Batch&& batch) {
      batch.Clear();
      std::lock_guard<std::mutex> lock(mutex);
      if (spares.size() <= kRowsInFlight) spares.push_back(std::move(batch));
    }
  };

  static void Store(CResultView* view, CMarkListModel::Batch& batch, bool fit) {
    view->AppendResultRows(std::move(batch));
    if (fit) view->List()->AutoFitColumns();
  }

  CResultView* m_view;
  std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Marks the time the worker spends reading rows, which the result view shows
// as progress.
class ReadingScope {
 public:
  explicit ReadingScope(SQLEXECTHREADPARAM& param) : m_param(param) { m_param.reading.store(true); }
  ~ReadingScope() { m_param.reading.store(false); }
  ReadingScope(const ReadingScope&) = delete;
  ReadingScope& operator=(const ReadingScope&) = delete;

 private:
  SQLEXECTHREADPARAM& m_param;
};

// Makes the columns and reads every record into the list; with describe, the
// fields' descriptions go to the column page as the columns show. On failure
// *error gets the session's error text (or the record set's when the session
// has none). A stop by the user keeps the rows read so far, with fitted
// columns.
ReadOutcome ReadRecordset(SQLEXECTHREADPARAM& param, CAdoDatabase& database, const RecordsetPtr& recordset,
                          bool describe, std::string& error) {
  CResultView* view = param.view;
  const long fieldCount = recordset->FieldCount();
  std::vector<std::string> names;
  std::vector<int> types;
  names.reserve(static_cast<std::size_t>(fieldCount));
  types.reserve(static_cast<std::size_t>(fieldCount));
  for (long i = 0; i < fieldCount; ++i) {
    names.push_back(recordset->GetField(i).Name());
    types.push_back(recordset->GetField(i).Type());
  }
  std::vector<ado::FieldInfo> fields;
  if (describe) {
    fields.reserve(static_cast<std::size_t>(fieldCount));
    for (long i = 0; i < fieldCount; ++i) fields.push_back(recordset->GetFieldInfo(i));
  }
  vantrel::ui::SendToUi([view, &names, &types, describe, fields = std::move(fields)]() mutable {
    view->ShowResultColumns(names, types);
    if (describe) view->HandOverResultFields(std::move(fields));
  });

  ReadingScope reading(param);
  RowSender sender(view);
  CMarkListModel::Batch batch;
  Clock::time_point lastSend = Clock::now();
  bool fitted = false;
  long long rows = 0;
  while (!recordset->IsEOF()) {
    if (Interrupted(param)) break;
    batch.AddRow();
    // By position: two columns may share a name, and each shows its own value.
    // Read in place: on a current row of an open record set every position
    // below the field count has its value, and a copy per cell is what a
    // result of millions of rows would pay for.
    for (long k = 0; k < fieldCount; ++k) {
      const ado::Variant& value = recordset->ValueAt(k);
      // A string shows as it is: straight into the batch, without the copy
      // a cell text would make.
      if (value.Kind() == ado::VariantKind::String) {
        batch.AddCell(value.Text());
      } else {
        const CValueText cell = CValueText::FromVariant(value);
        batch.AddCell(cell.text, cell.mark);
      }
    }
    param.rowsRead.store(++rows, std::memory_order_relaxed);
    if (!recordset->MoveNext() && !recordset->ErrorText().empty()) {
      error = *database.GetError() != '\0' ? std::string(database.GetError()) : recordset->ErrorText();
      sender.Send(batch, true);
      return param.cancelled.load() ? ReadOutcome::Stopped : ReadOutcome::Failed;
    }
    // Full batches, and a slow result's rows at least every few milliseconds.
    if (batch.RowCount() >= kSqlExecBatchRows ||
        ((batch.RowCount() & 63) == 0 &&
         Clock::now() - lastSend >= std::chrono::milliseconds(kSqlExecBatchMilliseconds))) {
      sender.Send(batch, !fitted);
      fitted = true;
      lastSend = Clock::now();
    }
  }
  if (param.stop.load()) return ReadOutcome::Stopped;
  // The last rows and the column fitting in one step, so the grid never shows
  // its final rows with unfitted columns.
  sender.Send(batch, true);
  return param.cancelled.load() ? ReadOutcome::Stopped : ReadOutcome::Completed;
}

void CloseRecordset(const RecordsetPtr& recordset) {
  if (recordset && recordset->IsOpen()) recordset->Close();
}

// Logs the stop unless the window is going away.
void LogStopped(SQLEXECTHREADPARAM& param) {
  if (!param.stop.load()) SendLogText(param.frame, CResultView::kStoppedText);
}

void RunSql(SQLEXECTHREADPARAM& param) {
  CResultView* view = param.view;
  FrameLog* frame = param.frame;
  CAdoDatabase& database = *param.database;
  RunScope scope(param);
  vantrel::ui::SendToUi([view] { view->BeginRunDisplay(); });
  if (param.sql.empty() || param.stop.load()) return;

  SendLogText(frame, FormatStringResource(IDS_SQL_LOG_FORMAT, param.sql).c_str());
  const int commandType = database.CheckCommandType(param.sql.c_str());
  RecordsetPtr recordset = Exec(param, param.sql);
  const std::string execError = database.GetError();
  if (Interrupted(param)) {
    CloseRecordset(recordset);
    LogStopped(param);
    return;
  }
  if (!execError.empty()) {
    SendLogText(frame, execError.c_str());
    CloseRecordset(recordset);
    return;
  }
  // Only the statement's own result describes its fields, never the
  // remembered query shown again after it.
  bool describe = param.describeColumns;
  if (commandType == 0 && !(recordset && recordset->IsOpen())) {
    // A statement without rows: show the last query again, so the grid shows
    // what the statement changed. Its error is not reported; an empty or
    // failing query simply leaves the list without columns.
    const std::string lastSelect = param.lastSelect->Get();
    recordset = lastSelect.empty() ? nullptr : Exec(param, lastSelect);
    describe = false;
  }
  if (recordset && recordset->IsOpen()) {
    std::string readError;
    const ReadOutcome outcome = ReadRecordset(param, database, recordset, describe, readError);
    CloseRecordset(recordset);
    if (outcome == ReadOutcome::Stopped) {
      LogStopped(param);
      return;
    }
    if (outcome == ReadOutcome::Failed) {
      SendLogText(frame, readError.c_str());
      return;
    }
    if (commandType == 1) param.lastSelect->Set(param.sql);
  }
  if (Interrupted(param)) {
    LogStopped(param);
    return;
  }
  SendLogText(frame, CResultView::kCompletedText);
  SendLogText(frame, RunSummaryText(param.rowsRead.load(), Clock::now() - param.started).c_str());
}

}  // namespace

void EndExecuteEvent(SQLEXECTHREADPARAM& param) {
  if (param.eventSet.exchange(false)) vantrel::platform::ExecuteEvent().Reset();
}

int SqlExecThreadProc(SQLEXECTHREADPARAM* param) {
  if (param == nullptr || param->view == nullptr || param->frame == nullptr || !param->database ||
      !param->lastSelect) {
    return 0;
  }
  std::string failure;
  try {
    RunSql(*param);
    return 0;
  } catch (const std::exception& e) {
    failure = *e.what() != '\0' ? e.what() : CResultView::kFatalErrorText;
  } catch (...) {
    failure = CResultView::kFatalErrorText;
  }
  // Reading stopped; the rows so far stay and the reason is logged.
  try {
    if (param->cancelled.load()) {
      LogStopped(*param);
    } else if (!param->stop.load()) {
      SendLogText(param->frame, failure.c_str());
    }
  } catch (...) {
    // Nothing leaves a worker.
  }
  return 0;
}

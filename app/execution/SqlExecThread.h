#pragma once
// The SQL execution worker: runs one SQL text as one command on the frame's
// session, fills the result view's list with one column per field and one row
// per record, and logs what happened. It never touches a widget itself: list
// changes reach the UI thread through SendToUi in batches of finished rows,
// log lines through SendLogText.
//
// The worker owns what it uses (its parameter block, the session, the
// remembered query), so the UI may abandon it when a server stops answering:
// it then ends whenever its call returns and frees them on its own thread.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class CAdoDatabase;
class FrameLog;
class CResultView;

// The remembered query (the last query read to its end), shared by the result
// view and its runs. Any thread.
class CLastSelect {
 public:
  std::string Get() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sql;
  }
  void Set(const std::string& sql) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sql = sql;
  }

 private:
  mutable std::mutex m_mutex;
  std::string m_sql;
};

// The parameter block of one run. Created by the result view on the UI thread,
// shared with the worker and freed by the last of them; the worker writes
// only the fields marked so.
struct SQLEXECTHREADPARAM {
  // Reached only inside calls sent to the UI thread.
  CResultView* view = nullptr;
  FrameLog* frame = nullptr;
  std::shared_ptr<CAdoDatabase> database;  // the session the run uses
  std::shared_ptr<CLastSelect> lastSelect;
  std::string sql;  // the text as received, line breaks kept
  // The run describes its result's fields to the column page (a run the
  // user asked for by its text, not a refresh).
  bool describeColumns = false;
  // Set by the UI thread when the run must end (window closing, session
  // replaced): the worker stops at its next batch of rows and logs nothing more.
  std::atomic<bool> stop{false};
  // Set by the UI thread when the user stops the run: the statement is
  // cancelled, the rows read so far stay, and the worker logs the stop
  // instead of the completion.
  std::atomic<bool> cancelled{false};
  // When the run started (UI thread, before the worker starts).
  std::chrono::steady_clock::time_point started{};
  // Written by the worker: true while it reads rows into the list, and the
  // number of rows read so far, for the progress in the status bar.
  std::atomic<bool> reading{false};
  std::atomic<long long> rowsRead{0};
  // Written by the worker: when the statement it waits on began (steady
  // clock, in its own ticks), or 0 while it waits on none.
  std::atomic<std::chrono::steady_clock::rep> statementSince{0};
  // True while the execute event is set for this run; whoever ends the run
  // (the worker, or the UI when it gives the worker up) resets it once.
  std::atomic<bool> eventSet{false};
};

// Rows handed to the UI thread at once, at most; a batch also goes after
// kSqlExecBatchMilliseconds, so a slow result still shows up steadily.
inline constexpr int kSqlExecBatchRows = 4096;
inline constexpr int kSqlExecBatchMilliseconds = 20;

// The worker's thread procedure. Returns 0; nothing throws out of it.
int SqlExecThreadProc(SQLEXECTHREADPARAM* param);

// Resets the execute event for the run unless that was done already. Any thread.
void EndExecuteEvent(SQLEXECTHREADPARAM& param);

#pragma once
// The SQL execution worker: runs one SQL text as one command on the frame's
// session, fills the result view's list with one column per field and one row
// per record, and logs what happened. It never touches a widget itself: list
// changes reach the UI thread through SendToUi in batches of finished rows,
// log lines through SendLogText.

#include <atomic>
#include <string>
#include <string_view>

class CMainFrame;
class CResultView;

// The parameter block of one run. Created by the result view on the UI thread
// and freed by it only after the worker has ended; the worker reads it and
// never writes to it.
struct SQLEXECTHREADPARAM {
  CResultView* view = nullptr;
  CMainFrame* frame = nullptr;
  std::string sql;  // the text as received, line breaks kept
  // Set by the UI thread when the window goes away: the worker stops at its
  // next batch of rows and logs nothing more.
  std::atomic<bool> stop{false};
};

// Rows handed to the UI thread at once, at most; a batch also goes after
// kSqlExecBatchMilliseconds, so a slow result still shows up steadily.
inline constexpr int kSqlExecBatchRows = 4096;
inline constexpr int kSqlExecBatchMilliseconds = 20;

// The worker's thread procedure. Returns 0; nothing throws out of it.
int SqlExecThreadProc(SQLEXECTHREADPARAM* param);

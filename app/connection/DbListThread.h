#pragma once
// The database-list worker: reads the server's databases into the selector
// bar when the login asked to choose the database, logging as it goes, and
// posts its end to whoever started it.

#include <atomic>
#include <functional>
#include <memory>

class CAdoDatabase;
class CDbSelectBar;
class FrameLog;

// The worker's record: what the worker may read. Shared by its starter and
// the worker, so that a worker given up on still owns it.
struct DBLISTTHREADPARAM {
  // Reached only inside calls sent or posted to the UI thread.
  FrameLog* log = nullptr;
  CDbSelectBar* bar = nullptr;
  // The session and the selection mode at the worker's start.
  std::shared_ptr<CAdoDatabase> database;
  bool selectMode = false;
  // Set when the window goes away: the worker stops at its next step.
  std::atomic<bool> stop{false};
  // The end message (WM_DBLIST_END), run on the UI thread; dropped once
  // ownerAlive has expired.
  std::function<void()> onEnd;
  std::weak_ptr<int> ownerAlive;
};

// The worker's thread procedure; returns 0.
int DbListThreadProc(DBLISTTHREADPARAM* param);

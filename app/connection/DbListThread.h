#pragma once
// The database-list worker: reads the server's databases into the selector
// bar when the login asked to choose the database, logging as it goes, and
// posts its end to the connection commands that started it.

#include <atomic>
#include <memory>

class CAdoDatabase;
class CConnectionCommands;
class CDbSelectBar;
class FrameLog;

// The worker's record: what the worker may read. Shared by the connection
// commands and the worker, so that a worker given up on still owns it.
struct DBLISTTHREADPARAM {
  // Reached only inside calls sent or posted to the UI thread.
  CConnectionCommands* owner = nullptr;
  FrameLog* log = nullptr;
  CDbSelectBar* bar = nullptr;
  // The session and the selection mode at the worker's start.
  std::shared_ptr<CAdoDatabase> database;
  bool selectMode = false;
  // Set when the window goes away: the worker stops at its next step.
  std::atomic<bool> stop{false};
  // Expires with the owner: the end message is dropped then.
  std::weak_ptr<int> ownerAlive;
};

// The worker's thread procedure; returns 0.
int DbListThreadProc(DBLISTTHREADPARAM* param);

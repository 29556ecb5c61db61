#pragma once
// The connection's life in the main window: connect (the login dialog),
// disconnect, a lost connection, the database selector bar's commands and
// the database-list worker. The window owns one and routes its commands
// here; everything it needs of the window goes through FrameServices.
//
// UI thread only.

#include <memory>
#include <string>

#include "app/shell/WorkerThread.h"

class CDbSelectBar;
class FrameServices;
struct DBLISTTHREADPARAM;

class CConnectionCommands {
 public:
  // Logged when a statement found the connection gone.
  static constexpr const char* kConnectionLostText = "サーバーとの接続が切れました。再接続してください。";

  // bar is the window's selector bar; it outlives this object.
  CConnectionCommands(FrameServices& frame, CDbSelectBar* bar);
  ~CConnectionCommands();
  CConnectionCommands(const CConnectionCommands&) = delete;
  CConnectionCommands& operator=(const CConnectionCommands&) = delete;

  // Runs the login dialog and connects. True when connected, also when
  // already connected to the same server, user and database.
  bool ConnectDatabase();
  void OnFileConnect();
  void OnFileDisconnect();
  // See FrameRunControl::OnConnectionLost.
  bool OnConnectionLost();
  void OnDbSelect();
  void OnDbMaster();
  void OnDbRefresh();

  // Starts the database-list worker unless one exists.
  void StartDbListThread();
  // The worker's end message (WM_DBLIST_END): releases the worker and its record.
  void OnDbListEnd();
  // True while the worker's record is held (until its end is handled).
  bool IsDbListHeld() const { return m_pDbListParam != nullptr; }
  // Asks a running worker to stop at its next step (the window is closing).
  void StopDbListThread();
  // The worker, for the window's shutdown, which waits for it or gives it up.
  CWorkerThread& DbListThread() { return m_dbListThread; }

  bool IsDbSelectMode() const { return m_bDbSelectMode; }
  CDbSelectBar* DbSelectBar() const { return m_dbSelectBar; }

 private:
  // Switches the session to database name (Select and Master).
  void ChangeDatabase(const std::string& name);

  FrameServices& m_frame;
  CDbSelectBar* m_dbSelectBar = nullptr;
  bool m_bDbSelectMode = false;
  CWorkerThread m_dbListThread;
  std::shared_ptr<DBLISTTHREADPARAM> m_pDbListParam;
  // Lets posted end messages find out whether this object still exists.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

#pragma once
// The main window's administration commands: backup, restore and drop of
// databases. Their statements run on a worker while the window keeps
// painting; the busy state keeps the session to them until they end. The
// window owns one and routes its commands here; everything it needs of the
// window goes through FrameServices.
//
// UI thread only, except the before and after steps of RunServerStatement.

#include <functional>
#include <string>

#include "app/shell/WorkerThread.h"

class CConnectionCommands;
class FrameServices;

class CAdminCommands {
 public:
  // connection refreshes the database list after a command and gives the
  // selector bar's names; it outlives this object.
  CAdminCommands(FrameServices& frame, CConnectionCommands& connection);
  CAdminCommands(const CAdminCommands&) = delete;
  CAdminCommands& operator=(const CAdminCommands&) = delete;

  void OnBackupDatabase();
  void OnRestoreDatabase();
  void OnDropDatabase();

  // Runs one administration statement on a worker while the window keeps
  // painting; the busy state keeps every other use of the session away until
  // it ends. before and after run on the worker around the statement (file
  // copies that may be large); after runs also when the window went away.
  // Gives the session's error text (empty on success). false when the window
  // went away meanwhile: the caller then stops at once.
  bool RunServerStatement(const std::string& sql, std::string& error, std::function<void()> before = {},
                          std::function<void()> after = {});
  bool IsServerStatementRunning() const { return m_serverStatementThread.IsHeld(); }
  // The statement's worker, for the window's shutdown, which waits for it or
  // gives it up.
  CWorkerThread& ServerStatementThread() { return m_serverStatementThread; }

 private:
  FrameServices& m_frame;
  CConnectionCommands& m_connection;
  CWorkerThread m_serverStatementThread;
};

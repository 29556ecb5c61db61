#pragma once
// The main window's one database session as the parts see it: the session
// itself and who else is using it. The session may be replaced (a run given
// up with its connection): a part asks for it each time rather than keeping
// the pointer. UI thread only.

#include <memory>

class CAdoDatabase;

class FrameSession {
 public:
  // The session; never null. A worker keeps it with SharedDatabase.
  virtual CAdoDatabase* GetDatabase() const = 0;
  virtual std::shared_ptr<CAdoDatabase> SharedDatabase() const = 0;
  // True while the database-list worker, the generator or an administration
  // statement holds the session.
  virtual bool IsBusy() const = 0;
  // True while the database-list worker or an administration statement
  // holds the session (the generator does not count).
  virtual bool IsDbListWorkerRunning() const = 0;
  // True from the start of an SQL run until its end has been collected.
  virtual bool IsSqlRunHeld() const = 0;
  // Whether the session counts as SQL Server: SQL Server, or ODBC to a
  // Microsoft back end.
  virtual bool IsSqlServerLike() const = 0;
  // Set while the window is being destroyed: workers stop at their next step.
  virtual bool IsStopping() const = 0;

 protected:
  ~FrameSession() = default;
};

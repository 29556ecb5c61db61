#pragma once
// Which of the main frame's commands the user may run now, from the session's
// state and the running workers. Commands that use the session are withheld
// while the database-list or generator worker runs, since the session has no
// locks. Any thread (a pure function of its input).

#include <string>

struct CommandAvailabilityInput {
  bool dbListWorker = false;     // a database-list worker exists (until its end is handled)
  bool generatorWorker = false;  // a generator worker exists
  bool connected = false;
  bool sqlServerLike = false;    // SQL Server, or ODBC to a Microsoft back end
  bool selectionMode = false;    // the login asked to choose the database afterwards
  std::string title;             // the document title: the current database
  bool sqlRunning = false;       // an SQL run is in progress and not yet stopped
  bool exportRunning = false;    // a table export is in progress and not yet stopped
};

// True when command id is available; true as well for an id this table
// does not decide.
bool IsCommandAvailable(int id, const CommandAvailabilityInput& input);

// True for the commands IsCommandAvailable decides.
bool IsAvailabilityCommand(int id);

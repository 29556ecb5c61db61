/*
 * Checks the rule that enables frame commands from a state of connection, server type, window
 * title, selector mode, workers and runs. Each case lists only the commands it expects available.
 * Every command of kCommands is asked about, so one enabled by mistake fails as surely as one
 * disabled. Commands outside the table must be left to other handlers and come out available.
 */
#include "app/shell/CommandAvailability.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/CommandIds.h"

namespace {

// A state and the commands available in it; every command of the table not
// listed is unavailable.
struct Case {
  const char* name;
  CommandAvailabilityInput input;
  // Order does not matter; only membership is checked against each id of kCommands.
  std::vector<int> available;
};

// The commands asked about in every case of the first test; any not listed in a case must be
// unavailable.
const std::vector<int> kCommands = {ID_FILE_CONNECT,     ID_FILE_DISCONNECT,  ID_TOOL_BACKUP_DB,   ID_TOOL_RESTORE_DB,
                                    ID_TOOL_DROP_DB,     ID_TOOL_GENERATE_SQL, ID_VIEW_REFRESH_ALL, IDC_DBSELECT_LIST,
                                    IDC_DBSELECT_SELECT, IDC_DBSELECT_MASTER, IDC_DBSELECT_REFRESH, ID_TOOL_SQL_HISTORY};

const std::vector<int> kSelector = {IDC_DBSELECT_LIST, IDC_DBSELECT_SELECT, IDC_DBSELECT_MASTER, IDC_DBSELECT_REFRESH};

// Builds a state whose later flags default to off, so State(true, true, "sales") is a connected
// SQL Server-like session on a user database with no selection and no worker.
CommandAvailabilityInput State(bool connected, bool sqlServer, std::string title, bool selection = false,
                               bool dbList = false, bool generator = false) {
  CommandAvailabilityInput input;
  input.connected = connected;
  input.sqlServerLike = sqlServer;
  input.title = std::move(title);
  input.selectionMode = selection;
  input.dbListWorker = dbList;
  input.generatorWorker = generator;
  return input;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(CommandAvailabilityTest, FollowsConnectionTypeTitleAndWorkers) {
  // Available to a connected SQL Server-like session whatever the title; backup is added where the
  // title names a user database.
  const std::vector<int> serverTools = {ID_FILE_DISCONNECT, ID_TOOL_RESTORE_DB, ID_TOOL_DROP_DB, ID_TOOL_GENERATE_SQL,
                                        ID_VIEW_REFRESH_ALL, ID_TOOL_SQL_HISTORY};
  // An empty title, the four system names and 切断 lose backup, but "Master" keeps it since names
  // compare exactly; a database-list worker leaves only the history.
  const std::vector<Case> cases = {
      {"disconnected", State(false, false, "切断"), {ID_FILE_CONNECT, ID_TOOL_SQL_HISTORY}},
      {"disconnected, server type kept", State(false, true, "切断", true), {ID_FILE_CONNECT, ID_TOOL_SQL_HISTORY}},
      {"file or other ODBC", State(true, false, "/data/sample.db"), {ID_FILE_DISCONNECT, ID_TOOL_SQL_HISTORY}},
      {"SQL Server, user database", State(true, true, "sales"), Join(serverTools, {ID_TOOL_BACKUP_DB})},
      {"SQL Server, empty title", State(true, true, ""), serverTools},
      {"SQL Server, master", State(true, true, "master"), serverTools},
      {"SQL Server, model", State(true, true, "model"), serverTools},
      {"SQL Server, msdb", State(true, true, "msdb"), serverTools},
      {"SQL Server, tempdb", State(true, true, "tempdb"), serverTools},
      {"SQL Server, title 切断", State(true, true, "切断"), serverTools},
      {"system names are case-sensitive", State(true, true, "Master"), Join(serverTools, {ID_TOOL_BACKUP_DB})},
      {"choosing the database", State(true, true, "sales", true), Join(Join(serverTools, {ID_TOOL_BACKUP_DB}), kSelector)},
      {"selection mode needs a connection", State(false, true, "", true), {ID_FILE_CONNECT, ID_TOOL_SQL_HISTORY}},
      {"database-list worker", State(true, true, "sales", true, true), {ID_TOOL_SQL_HISTORY}},
      {"database-list worker, disconnected", State(false, true, "切断", true, true), {ID_TOOL_SQL_HISTORY}},
      {"generator worker",
       State(true, true, "sales", true, false, true),
       {ID_FILE_DISCONNECT, ID_TOOL_BACKUP_DB, ID_TOOL_SQL_HISTORY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int id : kCommands) {
      const bool expected = std::find(c.available.begin(), c.available.end(), id) != c.available.end();
      EXPECT_EQ(IsCommandAvailable(id, c.input), expected) << id;
    }
  }
}

TEST(CommandAvailabilityTest, DecidesOnlyItsOwnCommands) {
  for (int id : kCommands) EXPECT_TRUE(IsAvailabilityCommand(id)) << id;
  // These are expected available even in a state that disables nearly everything: disconnected,
  // with both workers running.
  for (int id : {ID_SQL_EXECUTE, ID_EDIT_COPY, ID_APP_ABOUT, ID_FILE_PRINT}) {
    EXPECT_FALSE(IsAvailabilityCommand(id)) << id;
    EXPECT_TRUE(IsCommandAvailable(id, State(false, false, "", false, true, true))) << id;
  }
}

}  // namespace

namespace {

// The stop depends on a run or a table export in progress only, whatever
// else goes on.
TEST(CommandAvailabilityTest, StopIsAvailableExactlyWhileARunOrAnExportIsInProgress) {
  // Each of the four flag pairs is tried on three bases: a file connection, SQL Server with both
  // workers, and disconnected; only the two flags may change the answer.
  for (bool running : {false, true}) {
    for (bool exporting : {false, true}) {
      for (const CommandAvailabilityInput& base : {State(true, false, "/data/sample.db"),
                                                   State(true, true, "sales", false, true, true),
                                                   State(false, false, "切断")}) {
        CommandAvailabilityInput input = base;
        input.sqlRunning = running;
        input.exportRunning = exporting;
        EXPECT_EQ(IsCommandAvailable(ID_SQL_STOP, input), running || exporting);
      }
    }
  }
  EXPECT_TRUE(IsAvailabilityCommand(ID_SQL_STOP));
}

}  // namespace

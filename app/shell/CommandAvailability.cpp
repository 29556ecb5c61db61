/*
 * Decides, from one snapshot of session and worker state, whether a main-frame command may run
 * now, and names the commands that decision covers. Both functions are plain switches over the
 * command number, so the two lists have to be kept in step by hand.
 */
#include "app/shell/CommandAvailability.h"

#include <array>
#include <string_view>

#include "app/shell/CommandIds.h"

namespace {

// Databases that are never backed up from here.
bool IsSystemTitle(const std::string& title) {
  // A title is matched whole and byte for byte, so a name that differs only in letter case does
  // not count here.
  static constexpr std::array<std::string_view, 5> kTitles = {"切断", "master", "model", "msdb", "tempdb"};
  for (std::string_view name : kTitles) {
    if (title == name) return true;
  }
  return false;
}

}  // namespace

bool IsCommandAvailable(int id, const CommandAvailabilityInput& in) {
  // The commands below that use the session wait for both workers, while connect, disconnect and
  // backup check only the list worker and stay offered during a generator run.
  const bool noWorker = !in.dbListWorker && !in.generatorWorker;
  switch (id) {
    case ID_FILE_CONNECT:
      return !in.dbListWorker && !in.connected;
    case ID_FILE_DISCONNECT:
      return !in.dbListWorker && in.connected;
    case ID_TOOL_BACKUP_DB:
      return !in.dbListWorker && in.sqlServerLike && in.connected && !in.title.empty() && !IsSystemTitle(in.title);
    case ID_TOOL_RESTORE_DB:
    case ID_TOOL_DROP_DB:
    case ID_TOOL_GENERATE_SQL:
    case ID_VIEW_REFRESH_ALL:
      return noWorker && in.sqlServerLike && in.connected;
    case IDC_DBSELECT_LIST:
    case IDC_DBSELECT_SELECT:
    case IDC_DBSELECT_MASTER:
    case IDC_DBSELECT_REFRESH:
      return in.selectionMode && noWorker && in.connected;
    case ID_SQL_STOP:
      // Stop needs no session: it is offered whenever a run or an export can still be stopped,
      // even while a worker holds the session.
      return in.sqlRunning || in.exportRunning;
    case ID_TOOL_SQL_HISTORY:
    default:
      return true;
  }
}

bool IsAvailabilityCommand(int id) {
  switch (id) {
    case ID_FILE_CONNECT:
    case ID_FILE_DISCONNECT:
    case ID_TOOL_BACKUP_DB:
    case ID_TOOL_RESTORE_DB:
    case ID_TOOL_DROP_DB:
    case ID_TOOL_GENERATE_SQL:
    case ID_VIEW_REFRESH_ALL:
    case IDC_DBSELECT_LIST:
    case IDC_DBSELECT_SELECT:
    case IDC_DBSELECT_MASTER:
    case IDC_DBSELECT_REFRESH:
    case ID_TOOL_SQL_HISTORY:
    case ID_SQL_STOP:
      return true;
    default:
      return false;
  }
}

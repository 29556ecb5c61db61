/*
 * Opens a provider session for a connection string. A process-wide registry of prefix and factory
 * pairs, guarded by one mutex, is searched first, and RegisterProvider and UnregisterProvider edit
 * it by token. When no prefix matches, the text is resolved into a SQLite or an ODBC target and
 * the matching opener runs.
 */
#include "db/ado/Provider.h"

#include "db/ado/SchemaFields.h"

#include <mutex>
#include <utility>

#include "db/ado/AsciiCase.h"
#include "db/ado/ConnectionString.h"
#include "db/ado/odbc/OdbcProvider.h"
#include "db/ado/sqlite/SqliteProvider.h"

namespace ado::provider {

namespace {

struct Registration {
  int token;
  std::string prefix;
  Factory factory;
};

struct Registry {
  std::mutex mutex;
  std::vector<Registration> entries;
  int nextToken = 1;
};

// A function-local static is built on first use, so a registration made during another file's
// static initialisation still finds the registry constructed.
Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

std::unique_ptr<Session> OpenSession(const std::string& connectionString, long connectionTimeoutSeconds) {
  std::string_view trimmed = connectionString;
  while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);

  // Copied out under the lock, so an UnregisterProvider on another thread cannot destroy the
  // factory while it runs.
  Factory registered;
  {
    std::lock_guard<std::mutex> lock(GetRegistry().mutex);
    // The latest registration of a matching prefix wins, so a test can
    // shadow an earlier one.
    for (auto it = GetRegistry().entries.rbegin(); it != GetRegistry().entries.rend(); ++it) {
      if (StartsWithIgnoreCase(trimmed, it->prefix)) {
        registered = it->factory;
        break;
      }
    }
  }
  // Called outside the lock: a factory may take its time or register more.
  if (registered) return registered(connectionString, connectionTimeoutSeconds);

  // The installed drivers matter only to the SQL Server and Access forms.
  std::vector<std::string> drivers;
  if (StartsWithIgnoreCase(trimmed, "Provider")) drivers = InstalledOdbcDrivers();
  // Resolution gets the text without leading blanks, whereas a registered factory receives the
  // connection string unchanged.
  ConnectionTarget target = ResolveConnectionString(trimmed, drivers);
  if (target.kind == ConnectionTarget::Kind::Sqlite) {
    return OpenSqliteSession(target.text, connectionTimeoutSeconds);
  }
  return OpenOdbcSession(target.text, connectionTimeoutSeconds);
}

int RegisterProvider(std::string prefix, Factory factory) {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // Tokens count up from 1, so each registration gets its own, and unregistering the same token
  // twice removes nothing the second time.
  int token = registry.nextToken++;
  std::string_view trimmed = prefix;
  while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
  registry.entries.push_back({token, std::string(trimmed), std::move(factory)});
  return token;
}

void UnregisterProvider(int token) {
  Registry& registry = GetRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  std::erase_if(registry.entries, [token](const Registration& entry) { return entry.token == token; });
}

// The default is the procedures fields with no rows, the answer of a provider without such a
// catalog.
Rowset Session::Procedures() {
  Rowset rowset;
  rowset.fields = ProceduresSchemaFields();
  return rowset;
}

}  // namespace ado::provider

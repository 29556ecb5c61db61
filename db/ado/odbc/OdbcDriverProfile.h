#pragma once
// What the layer knows about the driver that a connection string leads to,
// before it connects: which driver family it is (for the settings the layer
// asks of it) and whether it has wide entry points (for how the string itself
// is handed over). Read from odbc.ini, odbcinst.ini and the driver's library.

#include <functional>
#include <string>
#include <string_view>

namespace ado::odbc {

enum class OdbcDriverFamily { Other, PostgreSql, Sqlite, FreeTds, MariaDb };

struct OdbcDriverProfile {
  OdbcDriverFamily family = OdbcDriverFamily::Other;
  std::string library;  // the driver's library as odbcinst.ini or the string names it; empty when unknown
  std::string dsn;      // the data source the string names, or empty
};

class OdbcDriverSettings {
 public:
  // Tells whether the data source itself sets a keyword (odbc.ini).
  using DsnLookup = std::function<bool(std::string_view dsn, std::string_view keyword)>;

  // The driver behind a connection string ("Driver=" by name or path, else
  // "DSN=" through odbc.ini). Never throws; an unknown driver is Other.
  static OdbcDriverProfile Profile(std::string_view connectionString);

  // The family of a driver library by its file name.
  static OdbcDriverFamily FamilyOfLibrary(std::string_view library);

  // The connection string with what the layer asks of the driver family,
  // each setting only where neither the string nor its data source sets it:
  //  - PostgreSQL: booleans as booleans (BoolsAsChar=0), and TCP keep-alive
  //    probes after 30 idle seconds, every 10 seconds (KeepaliveTime,
  //    KeepaliveInterval), so that a dead server is noticed; and results read
  //    from a server-side cursor 10000 rows at a time (UseDeclareFetch=1,
  //    Fetch=10000), so that a huge result neither waits for its last row
  //    nor is held whole in memory, and a cancel stops its transfer;
  //  - SQLite: NoCreat=1, so that a missing file is an error, not a new database.
  // FreeTDS sets keep-alive on its sockets by itself and offers no keyword.
  static std::string Apply(const std::string& connectionString, const OdbcDriverProfile& profile,
                           const DsnLookup& dsnSets);
  // Apply with the data source read from odbc.ini.
  static std::string Apply(const std::string& connectionString, const OdbcDriverProfile& profile);

  // True when Apply turned PostgreSQL's server-side cursors on: settled has
  // UseDeclareFetch and connectionString, the one it was made from, does not.
  // Only then is the mode the layer's to switch off and on per statement.
  static bool AddedServerCursors(const std::string& connectionString, const std::string& settled);

  // The identifier quote of a driver from its SQL_IDENTIFIER_QUOTE_CHAR
  // answer: that one character; '"' for an empty answer, a blank (quoting
  // not supported) or anything longer than one character.
  static char IdentifierQuote(std::string_view reported);

  // False when the driver library exports only ANSI entry points: a string
  // handed to it through the wide calls would reach it narrowed to one byte
  // per character. True when it cannot be told.
  static bool HasWideEntryPoints(const std::string& library);

  // Whether the open library handle exports wideName from its own file, as
  // it does narrowName; dlsym also finds a dependency's symbol (the driver
  // manager's), which does not count. True when narrowName is not there.
  static bool ExportsOwnWideCall(void* handle, const char* narrowName, const char* wideName);
};

}  // namespace ado::odbc

#pragma once
// Connection strings: reading the OLE DB and ODBC attribute forms, quoting
// ODBC values, and translating the forms the session builds into what a
// provider opens. Used by OpenSession; kept apart so that every translation
// can be checked without connecting. Any thread.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ado::provider {

// One key=value pair of a connection string, in the order written; key and
// value without surrounding blanks, quotes or braces.
struct ConnectionAttribute {
  std::string key;
  std::string value;
};

// Where a connection string leads.
struct ConnectionTarget {
  enum class Kind { Odbc, Sqlite };
  Kind kind = Kind::Odbc;
  std::string text;  // an ODBC connection string, or the path of a SQLite file
};

// Splits "key=value;key=value" at top-level semicolons. A value may be
// enclosed in {} (ODBC, "}}" for '}') or in double or single quotes (OLE DB,
// the quote doubled inside). A piece without '=' continues the value before
// it, so an unquoted password or path that holds ';' stays whole.
std::vector<ConnectionAttribute> ParseConnectionAttributes(std::string_view text);

// The value of the first attribute whose key equals one of keys (ASCII
// case-insensitive), or null.
const std::string* FindAttribute(const std::vector<ConnectionAttribute>& attributes,
                                 std::initializer_list<std::string_view> keys);

// A value as it may stand in an ODBC connection string: enclosed in {} (with
// '}' doubled) when it holds ';', '{' or '}', begins with a quote, or begins
// or ends with a blank,
// so that it can never end its attribute early, add attributes of its own or
// lose its blanks.
std::string QuoteOdbcValue(std::string_view value);

// The same for an OLE DB connection string: enclosed in double quotes (each
// one inside doubled) when it holds ';' or a quote, begins with '{' or begins
// or ends with a blank. ParseConnectionAttributes gives the value back exactly.
std::string QuoteOleDbValue(std::string_view value);

// "ODBC;Data Source=X;DSN=Y;UID=U;PWD=P;" -> "DSN=X;DATABASE=Y;UID=U;PWD=P;".
// A data source that holds '=' is a DSN-less connection string: its
// attributes are kept as written and DATABASE, UID and PWD are added when not
// empty and not already named there. Text after "ODBC;" that does not start
// with "Data Source=" is returned as it is.
std::string TranslateOdbcForm(std::string_view text);

// "Provider=SQLOLEDB; Server=S; User Id=U; Password=P; Initial Catalog=D;" ->
// an ODBC string for the driver named "SQL Server" when installedDrivers has
// it, else for FreeTDS.
std::string TranslateSqlOledb(std::string_view text, const std::vector<std::string>& installedDrivers);

// Picks what a connection string opens (registered test prefixes aside):
// "driver={...};..." as it is, "ODBC;..." translated, "Provider=SQLOLEDB;..."
// translated, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source =FILE" by the
// file's first bytes (SQLite, or an Access file through an installed MDB
// Tools driver). Reads the file header but opens no connection. Throws Error
// with a clear description for a missing or unknown file and for any other
// form; the description never repeats the connection string.
ConnectionTarget ResolveConnectionString(std::string_view text, const std::vector<std::string>& installedDrivers);

// Names of the ODBC drivers known to the driver manager (odbcinst.ini).
// Empty when the driver manager cannot tell.
std::vector<std::string> InstalledOdbcDrivers();

// Adds a user and a password, when not empty, to a connection string in the
// attribute names of its form (UID/PWD for ODBC, User ID/Password for OLE DB).
std::string AddCredentials(std::string text, std::string_view user, std::string_view password);

}  // namespace ado::provider

/*
 * Turns a caller's connection string into either an ODBC connection string or the path of a SQLite
 * file, and holds no mutable state between calls. ParseConnectionAttributes splits text into
 * key/value pairs that FindAttribute searches. ResolveConnectionString picks a route by the
 * leading keyword and hands the text to TranslateOdbcForm, TranslateSqlOledb or the file-header
 * check. Each of these rebuilds the string through QuoteOdbcValue, so a user's value cannot end
 * its attribute early. AddCredentials runs before resolution and writes user and password in the
 * attribute names of the string's own form. The installed-driver list comes from
 * InstalledOdbcDrivers and is passed in, so every translation can run without a driver manager.
 */
#include "db/ado/ConnectionString.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "db/ado/AsciiCase.h"
#include "db/ado/Provider.h"

namespace ado::provider {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  text = TrimLeft(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Position of marker (ASCII case-insensitive) at or after from; with
// braceAware, text inside {...} is skipped. npos when absent.
size_t FindMarker(std::string_view text, std::string_view marker, size_t from, bool braceAware) {
  int depth = 0;
  for (size_t i = from; i + marker.size() <= text.size(); ++i) {
    if (braceAware) {
      if (text[i] == '{') {
        ++depth;
        continue;
      }
      if (text[i] == '}' && depth > 0) {
        --depth;
        continue;
      }
      if (depth > 0) continue;
    }
    if (EqualsIgnoreCase(text.substr(i, marker.size()), marker)) return i;
  }
  return std::string_view::npos;
}

// Only one is removed, so "x;;" becomes "x;".
std::string_view DropOneTrailingSemicolon(std::string_view text) {
  if (!text.empty() && text.back() == ';') text.remove_suffix(1);
  return text;
}

// Checks the length first, so a file shorter than offset plus the expected size answers false
// rather than comparing bytes that were never read.
bool StartsWithBytes(const char* data, size_t size, size_t offset, const char* expected, size_t expectedSize) {
  return size >= offset + expectedSize && std::memcmp(data + offset, expected, expectedSize) == 0;
}

// The error_code overload of status is used, so a path that cannot be examined reads as
// non-existent and gives the "missing file" error instead of a filesystem exception.
ConnectionTarget ResolveFileDatabase(const std::vector<ConnectionAttribute>& attributes,
                                     const std::vector<std::string>& installedDrivers) {
  const std::string* source = FindAttribute(attributes, {"Data Source"});
  if (source == nullptr || source->empty()) {
    throw Error("接続文字列にデータベースファイルの指定がありません（Data Source が空です）。");
  }
  const std::string& path = *source;
  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    throw Error("データベースファイル \"" + path + "\" がありません。");
  }
  if (std::filesystem::is_directory(status)) {
    throw Error("\"" + path + "\" はフォルダーです。データベースファイルではありません。");
  }
  char header[32] = {};
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("データベースファイル \"" + path + "\" を読み込めません。");
  file.read(header, sizeof header);
  // gcount is the number of bytes actually read, which can be fewer than 32 for a small file;
  // StartsWithBytes compares against this count.
  size_t size = static_cast<size_t>(file.gcount());

  static const char kSqliteHeader[] = "SQLite format 3";  // with its NUL: 16 bytes
  if (StartsWithBytes(header, size, 0, kSqliteHeader, sizeof kSqliteHeader)) {
    return {ConnectionTarget::Kind::Sqlite, path};
  }
  static const char kJetHeader[] = "Standard Jet DB";
  static const char kAceHeader[] = "Standard ACE DB";
  // Both signatures sit at byte 4 and are compared including their terminating NUL.
  if (StartsWithBytes(header, size, 4, kJetHeader, sizeof kJetHeader) ||
      StartsWithBytes(header, size, 4, kAceHeader, sizeof kAceHeader)) {
    for (const std::string& driver : installedDrivers) {
      // This is a case-insensitive substring test, and the first driver whose name contains the
      // marker is used; the path is quoted, so a ';' in it stays inside DBQ.
      if (FindMarker(driver, "mdbtools", 0, false) != std::string_view::npos) {
        return {ConnectionTarget::Kind::Odbc, "Driver={" + driver + "};DBQ=" + QuoteOdbcValue(path) + ";"};
      }
    }
    throw Error("\"" + path +
                "\" は Access (Jet) のデータベースです。開くには MDB Tools の ODBC ドライバーが必要ですが、"
                "インストールされていません。");
  }
  throw Error("\"" + path + "\" は SQLite のデータベースファイルでも Access のデータベースファイルでもありません。");
}

}  // namespace

// Only the text before a '=' or ';' decides whether a piece starts a new attribute. For example,
// "Pwd=a;b;Uid=x" gives Pwd "a;b" and Uid "x", because "b" reaches ';' before any '='. A piece
// without '=' before the first attribute is dropped.
std::vector<ConnectionAttribute> ParseConnectionAttributes(std::string_view text) {
  std::vector<ConnectionAttribute> result;
  const size_t n = text.size();
  size_t pos = 0;
  while (pos < n) {
    const size_t rawStart = pos;
    size_t start = pos;
    while (start < n && IsBlank(text[start])) ++start;
    if (start >= n) break;
    if (text[start] == ';') {
      pos = start + 1;
      continue;
    }
    size_t equals = start;
    while (equals < n && text[equals] != '=' && text[equals] != ';') ++equals;
    // This also covers a final piece that has no '=' at all.
    if (equals >= n || text[equals] == ';') {
      // No '=': the rest of a value that held a semicolon.
      if (!result.empty()) {
        std::string& value = result.back().value;
        value += ';';
        // This copies from rawStart rather than start, so blanks after the semicolon stay in the
        // value: "Pwd=a; b" gives "a; b". Only trailing blanks are then removed.
        value += text.substr(rawStart, equals - rawStart);
        while (!value.empty() && IsBlank(value.back())) value.pop_back();
      }
      pos = equals < n ? equals + 1 : n;
      continue;
    }
    ConnectionAttribute attribute;
    attribute.key = std::string(Trim(text.substr(start, equals - start)));
    pos = equals + 1;
    while (pos < n && IsBlank(text[pos])) ++pos;
    // Inside the quotes a doubled closing character stands for one, so "{a}}b}" gives "a}b". A
    // missing closing character takes the value to the end of the text.
    if (pos < n && (text[pos] == '{' || text[pos] == '"' || text[pos] == '\'')) {
      const char open = text[pos];
      const char close = open == '{' ? '}' : open;
      ++pos;
      while (pos < n) {
        if (text[pos] == close) {
          if (pos + 1 < n && text[pos + 1] == close) {
            attribute.value += close;
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        attribute.value += text[pos++];
      }
      // Anything between the closing brace or quote and the next ';' is ignored.
      size_t next = text.find(';', pos);
      pos = next == std::string_view::npos ? n : next + 1;
    } else {
      size_t next = text.find(';', pos);
      size_t end = next == std::string_view::npos ? n : next;
      // An unquoted value is trimmed at both ends, and it stops at the first ';'; any continuation
      // is appended by later passes of the loop.
      attribute.value = std::string(Trim(text.substr(pos, end - pos)));
      pos = next == std::string_view::npos ? n : next + 1;
    }
    result.push_back(std::move(attribute));
  }
  return result;
}

// The attributes form the outer loop, so the attribute written first wins, whichever key in the
// list it matches. With "Data Source=A;Server=B", the server lookup in TranslateSqlOledb yields A.
const std::string* FindAttribute(const std::vector<ConnectionAttribute>& attributes,
                                 std::initializer_list<std::string_view> keys) {
  for (const ConnectionAttribute& attribute : attributes) {
    for (std::string_view key : keys) {
      if (EqualsIgnoreCase(attribute.key, key)) return &attribute.value;
    }
  }
  return nullptr;
}

// For example, a"b becomes "a""b". A leading '{' is quoted because ParseConnectionAttributes would
// otherwise read it as an ODBC brace, and leading or trailing blanks are quoted because it trims
// them.
std::string QuoteOleDbValue(std::string_view value) {
  const bool needsQuotes = value.find_first_of(";\"'") != std::string_view::npos ||
                           (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || value.front() == '{'));
  if (!needsQuotes) return std::string(value);
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// For example, "p;w" becomes "{p;w}" and "a}b" becomes "{a}}b}". Only '}' is doubled, and a '{'
// inside braces is kept as it is.
std::string QuoteOdbcValue(std::string_view value) {
  // A leading quote is plain text to ODBC, but a reader of the OLE DB form
  // would take it for an opening quote.
  const bool needsBraces =
      value.find_first_of(";{}") != std::string_view::npos ||
      (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || value.front() == '"' || value.front() == '\''));
  if (!needsBraces) return std::string(value);
  std::string quoted = "{";
  for (char c : value) {
    if (c == '}') quoted += '}';
    quoted += c;
  }
  quoted += '}';
  return quoted;
}

// For example, "ODBC;Data Source=Driver={X};Server=s;DSN=db;UID=u;PWD=p;" keeps
// "Driver={X};Server=s;", because that part holds '='. It then appends DATABASE=db;UID=u;PWD=p;.
std::string TranslateOdbcForm(std::string_view text) {
  std::string_view rest = TrimLeft(text);
  if (StartsWithIgnoreCase(rest, "ODBC;")) rest.remove_prefix(5);

  // The session writes "Data Source=%s;DSN=%s;UID=%s;PWD=%s;" with the values
  // unquoted, so the parts are found by their markers in that order rather
  // than by splitting at every ';'.
  size_t pos = 0;
  while (pos < rest.size() && IsBlank(rest[pos])) ++pos;
  // The text returned here no longer carries its "ODBC;" prefix.
  if (!StartsWithIgnoreCase(rest.substr(pos), "Data Source")) return std::string(rest);
  pos += std::strlen("Data Source");
  while (pos < rest.size() && IsBlank(rest[pos])) ++pos;
  if (pos >= rest.size() || rest[pos] != '=') return std::string(rest);
  const size_t sourceStart = pos + 1;

  constexpr size_t kMarkerLength = 5;  // ";DSN=", ";UID=", ";PWD="
  const size_t npos = std::string_view::npos;
  size_t searchFrom = sourceStart;
  // A DSN-less data source may hold braces; a ';' inside them is not a marker.
  const size_t dsnAt = FindMarker(rest, ";DSN=", searchFrom, true);
  if (dsnAt != npos) searchFrom = dsnAt + kMarkerLength;
  // Each marker is searched only after the one before it, so a later part may contain an earlier
  // marker's text. For example, a password holding ";UID=" stays whole.
  const size_t uidAt = FindMarker(rest, ";UID=", searchFrom, false);
  if (uidAt != npos) searchFrom = uidAt + kMarkerLength;
  const size_t pwdAt = FindMarker(rest, ";PWD=", searchFrom, false);

  // A part ends at the first of its followers that was found, or at the end of the text. Only a
  // part that reaches the end loses its single trailing ';'.
  auto part = [&](size_t begin, std::initializer_list<size_t> followers) {
    size_t end = rest.size();
    for (size_t follower : followers) {
      if (follower != npos) {
        end = follower;
        break;
      }
    }
    std::string_view value = rest.substr(begin, end - begin);
    // The string ends with ';' after its last value.
    return end == rest.size() ? DropOneTrailingSemicolon(value) : value;
  };
  std::string_view dataSource = part(sourceStart, {dsnAt, uidAt, pwdAt});
  std::string_view database = dsnAt == npos ? std::string_view() : part(dsnAt + kMarkerLength, {uidAt, pwdAt});
  std::string_view user = uidAt == npos ? std::string_view() : part(uidAt + kMarkerLength, {pwdAt});
  std::string_view password = pwdAt == npos ? std::string_view() : part(pwdAt + kMarkerLength, {});

  std::string result;
  std::vector<ConnectionAttribute> given;
  // A '=' is what tells a DSN-less attribute string from a plain data source name.
  if (dataSource.find('=') != npos) {
    // A DSN-less connection string: its attributes stay as the user wrote them.
    given = ParseConnectionAttributes(dataSource);
    std::string_view kept = Trim(dataSource);
    while (!kept.empty() && (kept.back() == ';' || IsBlank(kept.back()))) kept.remove_suffix(1);
    result = std::string(kept) + ";";
  } else {
    result = "DSN=" + QuoteOdbcValue(dataSource) + ";";
  }
  if (!database.empty() && FindAttribute(given, {"DATABASE"}) == nullptr) {
    result += "DATABASE=" + QuoteOdbcValue(database) + ";";
  }
  // An empty UID= or PWD= would override what the DSN itself configures.
  if (!user.empty() && FindAttribute(given, {"UID"}) == nullptr) result += "UID=" + QuoteOdbcValue(user) + ";";
  if (!password.empty() && FindAttribute(given, {"PWD"}) == nullptr) {
    result += "PWD=" + QuoteOdbcValue(password) + ";";
  }
  return result;
}

std::string TranslateSqlOledb(std::string_view text, const std::vector<std::string>& installedDrivers) {
  std::vector<ConnectionAttribute> attributes = ParseConnectionAttributes(text);
  auto value = [&](std::initializer_list<std::string_view> keys) {
    const std::string* found = FindAttribute(attributes, keys);
    return found == nullptr ? std::string() : *found;
  };
  // Several aliases are accepted for each setting, and the one written first in the string wins,
  // as FindAttribute searches.
  std::string server = value({"Server", "Data Source", "Address", "Addr", "Network Address"});
  std::string user = value({"User Id", "UID", "User"});
  std::string password = value({"Password", "PWD"});
  std::string database = value({"Initial Catalog", "Database"});

  // The name of the installed "SQL Server" driver is used as the driver manager spells it; without
  // it, FreeTDS is assumed even though installedDrivers is not checked for that name.
  std::string driver = "FreeTDS";
  for (const std::string& installed : installedDrivers) {
    if (EqualsIgnoreCase(installed, "SQL Server")) {
      driver = installed;
      break;
    }
  }
  // FreeTDS takes a host name or a freetds.conf entry; "(local)" and "."
  // name the local server only to the Windows client libraries.
  if (driver == "FreeTDS" && (EqualsIgnoreCase(server, "(local)") || server == ".")) server = "127.0.0.1";

  // Server= is always written, even when the string named no server, so the driver reports the
  // missing server rather than this code.
  std::string result = "Driver={" + driver + "};Server=" + QuoteOdbcValue(server) + ";";
  if (!database.empty()) result += "Database=" + QuoteOdbcValue(database) + ";";
  if (!user.empty()) result += "UID=" + QuoteOdbcValue(user) + ";";
  if (!password.empty()) result += "PWD=" + QuoteOdbcValue(password) + ";";
  return result;
}

// The checks run in order: "driver=", then "ODBC;", then "Provider". Only leading blanks are
// skipped, so "driver =" with a blank before '=' falls through to the format error.
ConnectionTarget ResolveConnectionString(std::string_view text, const std::vector<std::string>& installedDrivers) {
  std::string_view trimmed = TrimLeft(text);
  if (StartsWithIgnoreCase(trimmed, "driver=")) {
    // The SQL Server form names the Windows driver; where no driver of that
    // name is installed it takes the same route as the SQLOLEDB form.
    std::vector<ConnectionAttribute> attributes = ParseConnectionAttributes(trimmed);
    const std::string* driver = FindAttribute(attributes, {"Driver"});
    // ParseConnectionAttributes has already stripped the braces, so "Driver={SQL Server}" compares
    // as "SQL Server".
    if (driver != nullptr && EqualsIgnoreCase(*driver, "sql server")) {
      bool installed = false;
      for (const std::string& name : installedDrivers) installed = installed || EqualsIgnoreCase(name, "SQL Server");
      if (!installed) return {ConnectionTarget::Kind::Odbc, TranslateSqlOledb(trimmed, installedDrivers)};
    }
    return {ConnectionTarget::Kind::Odbc, std::string(trimmed)};
  }
  if (StartsWithIgnoreCase(trimmed, "ODBC;")) return {ConnectionTarget::Kind::Odbc, TranslateOdbcForm(trimmed)};
  if (StartsWithIgnoreCase(trimmed, "Provider")) {
    std::vector<ConnectionAttribute> attributes = ParseConnectionAttributes(trimmed);
    const std::string* provider = FindAttribute(attributes, {"Provider"});
    std::string name = provider == nullptr ? std::string() : *provider;
    // The prefix test accepts versioned names such as "SQLOLEDB.1".
    if (EqualsIgnoreCase(name, "SQLOLEDB") || StartsWithIgnoreCase(name, "SQLOLEDB.")) {
      return {ConnectionTarget::Kind::Odbc, TranslateSqlOledb(trimmed, installedDrivers)};
    }
    if (StartsWithIgnoreCase(name, "Microsoft.Jet.OLEDB.") || StartsWithIgnoreCase(name, "Microsoft.ACE.OLEDB.")) {
      return ResolveFileDatabase(attributes, installedDrivers);
    }
    throw Error("プロバイダー \"" + name +
                "\" はこのシステムでは使えません。ODBC データソースを通して接続してください。");
  }
  throw Error(
      "接続文字列の形式が不明です。\"driver={...};...\"、\"ODBC;...\"、\"Provider=SQLOLEDB;...\" または "
      "\"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=FILE\" の形で指定してください。");
}

std::vector<std::string> InstalledOdbcDrivers() {
  std::vector<std::string> drivers;
  SQLHENV env = SQL_NULL_HENV;
  // If no environment can be allocated, the result is an empty list, which the resolvers treat as
  // no drivers installed.
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return drivers;
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLCHAR name[512];
  SQLCHAR attributes[2048];
  SQLSMALLINT nameLength = 0;
  SQLSMALLINT attributesLength = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  // The cap only guards against a driver manager that never says "no data".
  for (int i = 0; i < 10000; ++i) {
    SQLRETURN rc = SQLDrivers(env, direction, name, sizeof name, &nameLength, attributes, sizeof attributes,
                              &attributesLength);
    // Ends on SQL_NO_DATA after the last driver as well as on an error; the drivers gathered so
    // far are kept.
    if (!SQL_SUCCEEDED(rc)) break;
    drivers.emplace_back(reinterpret_cast<const char*>(name));
    direction = SQL_FETCH_NEXT;
  }
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return drivers;
}

// This runs before ResolveConnectionString. For the "ODBC;" form it translates first and puts the
// prefix back. The translated text no longer begins with "Data Source", so the later
// TranslateOdbcForm returns it unchanged.
std::string AddCredentials(std::string text, std::string_view user, std::string_view password) {
  if (user.empty() && password.empty()) return text;
  std::string_view trimmed = TrimLeft(text);
  if (StartsWithIgnoreCase(trimmed, "Provider")) {
    // Right after the provider, so that they come first; the first attribute
    // of a name counts, as Open's own user and password do in ADO.
    std::string added;
    if (!user.empty()) added += "User ID=" + QuoteOleDbValue(user) + ";";
    if (!password.empty()) added += "Password=" + QuoteOleDbValue(password) + ";";
    // The credentials are inserted after the first ';', so they come before any user or password
    // already in the string and win under FindAttribute. For example, "Provider=SQLOLEDB;Server=s"
    // with user u becomes "Provider=SQLOLEDB;User ID=u;Server=s".
    size_t semicolon = text.find(';');
    if (semicolon == std::string::npos) return text + ";" + added;
    return text.insert(semicolon + 1, added);
  }
  std::string base;
  if (StartsWithIgnoreCase(trimmed, "ODBC;")) {
    base = "ODBC;" + TranslateOdbcForm(trimmed);
  } else {
    base = text;
  }
  // Adds a separator so that UID does not run into the last value; an empty base gets none.
  if (!base.empty() && base.back() != ';') base += ';';
  if (!user.empty()) base += "UID=" + QuoteOdbcValue(user) + ";";
  if (!password.empty()) base += "PWD=" + QuoteOdbcValue(password) + ";";
  return base;
}

}  // namespace ado::provider

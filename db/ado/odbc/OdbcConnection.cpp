#include "db/ado/odbc/OdbcConnection.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "db/ado/ConnectionString.h"
#include "db/ado/Provider.h"
#include "db/ado/odbc/OdbcDiagnostics.h"
#include "db/ado/odbc/OdbcDriverProfile.h"
#include "db/ado/odbc/OdbcStatement.h"
#include "db/ado/odbc/Utf16Codec.h"

namespace ado::odbc {

namespace {

// psqlODBC's connection attribute for its UseDeclareFetch setting (0 or 1).
constexpr SQLINTEGER kPgUseDeclareFetch = 65539;

// Return codes of the optional settings are not checked on purpose: a driver
// without time-outs still connects and runs, only without that limit.
void SetTimeout(SQLHDBC dbc, SQLINTEGER attribute, long seconds) {
  const auto value = static_cast<SQLULEN>(seconds < 0 ? 0 : seconds);
  SQLSetConnectAttrW(dbc, attribute, reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER);
}

// Whether the loaded driver library exports SQLExecDirectW itself. The driver
// manager has loaded the library already: it is the loaded object whose file
// name ends with the name the driver reports (SQL_DRIVER_NAME, sometimes
// without the "lib" prefix). When none matches, the driver is taken as wide.
bool DriverHasWideFunctions(const std::string& driverName) {
  if (driverName.empty() || driverName.find('/') != std::string::npos) return true;
  struct Search {
    std::string suffix;
    std::vector<std::string> paths;
  } search{"/" + driverName, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
        const std::string_view bare = std::string_view(s->suffix).substr(1);
        const auto slash = path.rfind('/');
        const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (file == bare || file == "lib" + std::string(bare)) s->paths.emplace_back(path);
        return 0;
      },
      &search);
  if (search.paths.size() != 1) return true;
  void* library = dlopen(search.paths.front().c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return true;
  const bool wide = OdbcDriverSettings::ExportsOwnWideCall(library, "SQLExecDirect", "SQLExecDirectW");
  dlclose(library);
  return wide;
}

}  // namespace

std::shared_ptr<OdbcConnection> OdbcConnection::Connect(const std::string& connectionString, long timeoutSeconds) {
  std::shared_ptr<OdbcConnection> connection(new OdbcConnection());
  connection->m_env = OdbcHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  SQLHENV env = connection->m_env.Get();
  OdbcDiagnostics::Check(
      SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
      SQL_HANDLE_ENV, env, "SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION)");
  connection->m_dbc = OdbcHandle(SQL_HANDLE_DBC, env);
  SQLHDBC dbc = connection->m_dbc.Get();
  SetTimeout(dbc, SQL_ATTR_LOGIN_TIMEOUT, timeoutSeconds);
  SetTimeout(dbc, SQL_ATTR_CONNECTION_TIMEOUT, timeoutSeconds);

  const OdbcDriverProfile profile = OdbcDriverSettings::Profile(connectionString);
  const std::string settled = OdbcDriverSettings::Apply(connectionString, profile);
  // A driver with only ANSI entry points reads the string's bytes as they
  // are (UTF-8); through the wide call the driver manager would narrow each
  // character to one byte, and a path with Japanese names would lead
  // somewhere else. Only text outside ASCII makes the difference.
  const bool ascii = std::all_of(settled.begin(), settled.end(), [](char c) { return (c & 0x80) == 0; });
  const bool narrow = !ascii && !OdbcDriverSettings::HasWideEntryPoints(profile.library);
  if (settled.size() > 32767) throw Error("接続文字列が長すぎます。");
  SQLRETURN rc;
  if (narrow) {
    std::string text = settled;
    SQLCHAR completed[1024];
    SQLSMALLINT completedLength = 0;
    rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLSMALLINT>(text.size()),
                          completed, sizeof completed, &completedLength, SQL_DRIVER_NOPROMPT);
  } else {
    std::vector<SQLWCHAR> text = Utf16Codec::ToUtf16(settled);
    SQLWCHAR completed[1024];
    SQLSMALLINT completedLength = 0;
    rc = SQLDriverConnectW(dbc, nullptr, text.data(), static_cast<SQLSMALLINT>(text.size() - 1), completed, 1024,
                           &completedLength, SQL_DRIVER_NOPROMPT);
  }
  if (!OdbcDiagnostics::Succeeded(rc) && profile.family == OdbcDriverFamily::Sqlite) {
    // SQLite's driver only says that the connect failed; a missing file is
    // the usual reason, and the one the user can act on.
    const auto attributes = provider::ParseConnectionAttributes(settled);
    const std::string* file = provider::FindAttribute(attributes, {"Database"});
    std::error_code ec;
    if (file != nullptr && !std::filesystem::exists(*file, ec)) {
      throw Error("データベースファイル \"" + *file + "\" がありません。\n" +
                  OdbcDiagnostics::Describe(rc, SQL_HANDLE_DBC, dbc, "SQLDriverConnect", !narrow).text);
    }
  }
  OdbcDiagnostics::Check(rc, SQL_HANDLE_DBC, dbc, "SQLDriverConnect", !narrow);
  connection->m_connected = true;

  const SQLUINTEGER extensions = connection->InfoMask(SQL_GETDATA_EXTENSIONS);
  const SQLUINTEGER needed = SQL_GD_ANY_COLUMN | SQL_GD_BLOCK | SQL_GD_BOUND;
  connection->m_getDataInBlocks = (extensions & needed) == needed;
  const std::string driverName = connection->InfoText(SQL_DRIVER_NAME);
  connection->m_wide = DriverHasWideFunctions(driverName);
  connection->m_family = OdbcDriverSettings::FamilyOfLibrary(driverName);
  connection->m_oneStatementPerCall =
      connection->m_family == OdbcDriverFamily::Sqlite || connection->m_family == OdbcDriverFamily::MariaDb;
  connection->m_identifierQuote = OdbcDriverSettings::IdentifierQuote(connection->InfoText(SQL_IDENTIFIER_QUOTE_CHAR));
  if (connection->m_family == OdbcDriverFamily::PostgreSql &&
      OdbcDriverSettings::AddedServerCursors(connectionString, settled)) {
    // Reading the mode back also tells that this driver knows the attribute.
    SQLULEN mode = 0;
    if (OdbcDiagnostics::Succeeded(SQLGetConnectAttrW(dbc, kPgUseDeclareFetch, &mode, sizeof mode, nullptr))) {
      connection->m_serverCursors = mode != 0;
      connection->m_canSwitchServerCursors = true;
    }
  }
  return connection;
}

OdbcConnection::~OdbcConnection() {
  // Statements hold a shared_ptr to us, so none is left here. A connection
  // whose link failed still needs SQLDisconnect before its handle can go.
  if (m_dbc) SQLDisconnect(m_dbc.Get());
  m_dbc.Reset();
  m_env.Reset();
}

std::unique_ptr<OdbcStatement> OdbcConnection::NewStatement() {
  std::lock_guard lock(m_mutex);
  if (!m_connected) throw Error("[08003] 接続は閉じられています。");
  auto statement = std::make_unique<OdbcStatement>(shared_from_this(), OdbcHandle(SQL_HANDLE_STMT, m_dbc.Get()));
  m_statements.push_back(statement.get());
  return statement;
}

void OdbcConnection::Release(OdbcStatement* statement) noexcept {
  std::lock_guard lock(m_mutex);
  std::erase(m_statements, statement);
  if (m_current == statement) m_current = nullptr;
  statement->m_handle.Reset();
}

std::string OdbcConnection::InfoText(SQLUSMALLINT infoType) {
  SQLWCHAR buffer[512] = {};
  SQLSMALLINT length = 0;
  const SQLRETURN rc = SQLGetInfoW(m_dbc.Get(), infoType, buffer, sizeof(buffer), &length);
  if (!OdbcDiagnostics::Succeeded(rc) || length <= 0) return {};
  const size_t units = std::min(static_cast<size_t>(length) / sizeof(SQLWCHAR), std::size(buffer) - 1);
  return Utf16Codec::ToUtf8(buffer, units);
}

SQLUINTEGER OdbcConnection::InfoMask(SQLUSMALLINT infoType) {
  SQLUINTEGER value = 0;
  const SQLRETURN rc = SQLGetInfoW(m_dbc.Get(), infoType, &value, sizeof(value), nullptr);
  return OdbcDiagnostics::Succeeded(rc) ? value : 0;
}

void OdbcConnection::UseServerCursors(bool on) noexcept {
  if (!m_canSwitchServerCursors || on == m_serverCursors) return;
  const SQLRETURN rc = SQLSetConnectAttrW(m_dbc.Get(), kPgUseDeclareFetch,
                                          reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(on ? 1 : 0)), SQL_IS_INTEGER);
  if (OdbcDiagnostics::Succeeded(rc)) {
    m_serverCursors = on;
  } else {
    m_canSwitchServerCursors = false;
  }
}

void OdbcConnection::SetCurrent(OdbcStatement* statement) {
  std::lock_guard lock(m_mutex);
  m_current = statement;
}

void OdbcConnection::Cancel() noexcept {
  std::lock_guard lock(m_mutex);
  if (m_current == nullptr) return;
  m_current->m_cancelRequested.store(true);
  // SQLCancel only while a call runs: some drivers close an idle cursor on it.
  if (m_current->m_busy.load() && m_current->m_handle) SQLCancel(m_current->m_handle.Get());
}

void OdbcConnection::Disconnect() {
  std::lock_guard lock(m_mutex);
  if (!m_connected) return;
  for (OdbcStatement* statement : m_statements) statement->m_handle.Reset();
  m_current = nullptr;
  SQLHDBC dbc = m_dbc.Get();
  SQLRETURN rc = SQLDisconnect(dbc);
  if (rc == SQL_ERROR) {
    auto records = OdbcDiagnostics::Collect(SQL_HANDLE_DBC, dbc);
    if (!OdbcDiagnostics::MeansConnectionLost(records)) {
      // An open transaction keeps some drivers connected; roll it back once.
      SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
      rc = SQLDisconnect(dbc);
      if (rc == SQL_ERROR) {
        records = OdbcDiagnostics::Collect(SQL_HANDLE_DBC, dbc);
        if (!OdbcDiagnostics::MeansConnectionLost(records)) {
          throw Error(records.empty() ? std::string("SQLDisconnect が失敗しました。") : OdbcDiagnostics::Format(records));
        }
      }
    }
  }
  m_connected = false;
}

bool OdbcConnection::IsConnected() const {
  std::lock_guard lock(m_mutex);
  return m_connected;
}

}  // namespace ado::odbc

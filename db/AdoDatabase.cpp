// The session's connection, its errors and its lifetime. Statements and
// values are in AdoDatabaseStatements.cpp, the catalog in AdoDatabaseCatalog.cpp.

#include "db/AdoDatabase.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <string_view>
#include <utility>

#include "common/log/AppLogWriter.h"
#include "db/AdoDatabaseInternals.h"
#include "db/ReservedWords.h"
#include "db/ado/Command.h"
#include "db/ado/Connection.h"
#include "db/ado/ConnectionString.h"

using kormdb::detail::kCommandTimeoutSeconds;
using kormdb::detail::OrEmpty;

namespace {

std::atomic<CAdoDatabase::ErrorDisplayFn> g_errorDisplay{nullptr};

__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
  }
  va_end(args);
  return text;
}

// kormdb's application log. Its switches start off when the library is
// loaded; the first successful connect turns them on for the rest of the run.
void SwitchAppLogOn() {
  vantrel::applog::Switches& switches = vantrel::applog::LibrarySwitches();
  switches.writer = 1;
  switches.appLog = 1;
}

void WriteAppLog(const char* text) { vantrel::applog::WriteAppLog(text); }

}  // namespace

CAdoDatabase::CAdoDatabase() {
  for (std::string_view word : kormdb::SqlServerReservedWords()) m_mapReserveSqlServer.emplace(word);
  for (std::string_view word : kormdb::OdbcReservedWords()) m_mapReserveOdbc.emplace(word);
}

CAdoDatabase::~CAdoDatabase() {
  try {
    const ado::ConnectionPtr connection = ConnectionObject();
    if (m_bConnect && connection) connection->Close();
  } catch (...) {
    // A failing close at destruction changes nothing for anyone.
  }
  ReleaseObjects();
  FreeTableInfo();
}

int CAdoDatabase::Create() {
  m_eDBType = DB_NONE;
  return 1;
}

int CAdoDatabase::IsConnect() {
  m_strError.clear();
  return m_bConnect;
}

int CAdoDatabase::Connect(const char* lpszConnect, eDBType eType) {
  m_strError.clear();
  m_bConnect = 0;
  try {
    // The previous objects are dropped without an explicit close.
    ado::ConnectionPtr connection = ado::Connection::Create();
    SetObjects(connection, nullptr);
    if (!connection) return 0;
    ado::CommandPtr command = ado::Command::Create();
    SetObjects(connection, command);
    if (!command) {
      ReleaseObjects();
      return 0;
    }
    if (lpszConnect == nullptr) {
      ReleaseObjects();
      return 0;
    }

    connection->SetCommandTimeout(kCommandTimeoutSeconds);
    if (!connection->Open(lpszConnect, "", "", -1)) {
      DispError(connection->ErrorText().c_str());
      if (connection->IsOpen()) connection->Close();
      ReleaseObjects();
      return 0;
    }

    const std::string provider = connection->Provider();
    const std::string version = connection->Version();
    SwitchAppLogOn();
    WriteAppLog(Format("PROVIDER : %s", provider.c_str()).c_str());
    WriteAppLog(Format("VERSION  : %s", version.c_str()).c_str());
    m_eDBType = eType;
    m_dialect = eType == DB_SQLSERVER ? kormdb::SqlDialect::SqlServer : kormdb::DialectOfProvider(provider);
    m_identifierQuote = connection->IdentifierQuote();
    m_bConnect = 1;
    return 1;
  } catch (...) {
    DispCurrentException();
  }
  try {
    const ado::ConnectionPtr connection = ConnectionObject();
    if (connection && connection->IsOpen()) connection->Close();
  } catch (...) {
    // The attempt has already failed; its first error is the one reported.
  }
  ReleaseObjects();
  return 0;
}

int CAdoDatabase::ConnectSqlServer(const char* lpszServer, const char* lpszUser, const char* lpszPassword,
                                   const char* lpszDatabase) {
  m_strError.clear();
  const char* server = lpszServer != nullptr ? lpszServer : "(local)";
  const char* user = OrEmpty(lpszUser);
  const char* password = OrEmpty(lpszPassword);
  const char* database = OrEmpty(lpszDatabase);
  // Each value quoted where it needs it, so that whatever was typed reaches
  // the driver exactly and can never end its attribute or add another.
  using ado::provider::QuoteOdbcValue;
  using ado::provider::QuoteOleDbValue;
  std::string connect;
  if (*user == '\0' && *password == '\0') {
    connect = Format("driver={sql server};SERVER=%s;Database=%s;UID=%s;PWD=%s;", QuoteOdbcValue(server).c_str(),
                     QuoteOdbcValue(database).c_str(), user, password);
  } else {
    connect = Format("Provider=SQLOLEDB; Server=%s; User Id=%s; Password=%s; Initial Catalog=%s;",
                     QuoteOleDbValue(server).c_str(), QuoteOleDbValue(user).c_str(),
                     QuoteOleDbValue(password).c_str(), QuoteOleDbValue(database).c_str());
  }
  return Connect(connect.c_str(), DB_SQLSERVER);
}

int CAdoDatabase::ConnectODBC(const char* lpszDataSource, const char* lpszUser, const char* lpszPassword,
                              const char* lpszDSN) {
  m_strError.clear();
  const std::string connect = Format("ODBC;Data Source=%s;DSN=%s;UID=%s;PWD=%s;", OrEmpty(lpszDataSource),
                                     OrEmpty(lpszDSN), OrEmpty(lpszUser), OrEmpty(lpszPassword));
  return Connect(connect.c_str(), DB_ODBC);
}

int CAdoDatabase::ConnectAccess(const char* lpszDatabase, const char* lpszProvider) {
  const std::string connect = Format("Provider=%s;Data Source =%s", OrEmpty(lpszProvider), OrEmpty(lpszDatabase));
  return Connect(connect.c_str(), DB_ACCESS);
}

int CAdoDatabase::ConnectOracle(const char* lpszDataSource, const char* lpszUser, const char* lpszPassword) {
  m_strError.clear();
  const std::string connect = Format("Provider=MSDAORA;Data Source=%s;User ID=%s;Password=%s;",
                                     OrEmpty(lpszDataSource), OrEmpty(lpszUser), OrEmpty(lpszPassword));
  return Connect(connect.c_str(), DB_ORACLE);
}

int CAdoDatabase::Close() {
  FreeTableInfo();
  const ado::ConnectionPtr connection = ConnectionObject();
  if (!connection) {
    DispError("");
    return 0;
  }
  try {
    // A statement that another thread runs keeps the connection's session
    // open until it ends; the close itself returns at once.
    if (!connection->Close()) {
      DispError(connection->ErrorText().c_str());
      return 0;
    }
  } catch (...) {
    DispCurrentException();
    return 0;
  }
  ReleaseObjects();
  m_bConnect = 0;
  return 1;
}

bool CAdoDatabase::IsConnectionLost() const {
  const ado::ConnectionPtr connection = ConnectionObject();
  return connection && connection->IsConnectionLost();
}

void CAdoDatabase::Cancel() {
  // A copy, so a connection released meanwhile stays alive for the call.
  const ado::ConnectionPtr connection = ConnectionObject();
  if (connection) {
    connection->Cancel();
  }
}

ado::ConnectionPtr CAdoDatabase::ConnectionObject() const {
  std::lock_guard<std::mutex> lock(m_objectMutex);
  return m_pConnection;
}

ado::CommandPtr CAdoDatabase::CommandObject() const {
  std::lock_guard<std::mutex> lock(m_objectMutex);
  return m_pCommand;
}

void CAdoDatabase::SetObjects(ado::ConnectionPtr connection, ado::CommandPtr command) {
  ado::ConnectionPtr oldConnection;
  ado::CommandPtr oldCommand;
  {
    std::lock_guard<std::mutex> lock(m_objectMutex);
    oldConnection = std::exchange(m_pConnection, std::move(connection));
    oldCommand = std::exchange(m_pCommand, std::move(command));
  }
  // Released outside the lock: letting a connection go may close it, which
  // takes its time, and a Cancel meanwhile must not wait for that.
}

eDBType CAdoDatabase::GetDBType() {
  m_strError.clear();
  return m_eDBType;
}

void CAdoDatabase::SetODBCType(eODBCType eType) { m_eODBCType = eType; }

eODBCType CAdoDatabase::GetODBCType() const { return m_eODBCType; }

int CAdoDatabase::SetErrorOut(int bErrorOut) {
  const int previous = m_bErrorOut;
  m_bErrorOut = bErrorOut;
  return previous;
}

const char* CAdoDatabase::GetError() const { return m_strError.c_str(); }

CAdoDatabase::ErrorDisplayFn CAdoDatabase::SetErrorDisplay(ErrorDisplayFn fn) { return g_errorDisplay.exchange(fn); }

void CAdoDatabase::DispCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    DispError(e.what());
  } catch (...) {
    DispError("");
  }
}

void CAdoDatabase::DispError(const char* lpszError) {
  if (m_bErrorOut) {
    if (ErrorDisplayFn display = g_errorDisplay.load()) {
      try {
        display(OrEmpty(lpszError));
      } catch (...) {
        // A display that fails must not turn an error value into an exception.
      }
    }
  }
  m_strError = OrEmpty(lpszError);
}

// ---- lifetime ------------------------------------------------------------

void CAdoDatabase::ReleaseObjects() { SetObjects(nullptr, nullptr); }

void CAdoDatabase::FreeTableInfo() { m_mapTableInfo.clear(); }

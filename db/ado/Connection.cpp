#include "db/ado/Connection.h"

#include <exception>

#include "db/ado/ConnectionString.h"
#include "db/ado/DataTypes.h"
#include "db/ado/Provider.h"
#include "db/ado/Recordset.h"

namespace ado {

ConnectionPtr Connection::Create() { return ConnectionPtr(new Connection()); }

Connection::~Connection() {
  std::shared_ptr<provider::Session> session;
  {
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    session.swap(m_session);
  }
  if (session && session.use_count() == 1) {
    try {
      session->Close();
    } catch (...) {
      // Nothing to report to: the session's destructor releases what is left.
    }
  }
}

bool Connection::Open(std::string_view connectionString, std::string_view user, std::string_view password,
                      long /*options*/) {
  m_error.clear();
  try {
    if (IsOpen()) {
      m_error = "接続はすでに開かれています。";
      return false;
    }
    std::string text = provider::AddCredentials(std::string(connectionString), user, password);
    std::shared_ptr<provider::Session> session = provider::OpenSession(text, m_connectionTimeout);
    if (!session) {
      m_error = "プロバイダーから接続が返されませんでした。";
      return false;
    }
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    m_session = std::move(session);
    m_connectionLost.store(false);
    return true;
  } catch (const std::exception& e) {
    m_error = e.what();
  } catch (...) {
    m_error = "接続を開く途中で予期しないエラーが発生しました。";
  }
  return false;
}

bool Connection::Close() {
  m_error.clear();
  std::shared_ptr<provider::Session> session;
  {
    // Taken out under the lock, so that a Cancel from another thread either
    // reaches the session before this point or does not see it at all.
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    session.swap(m_session);
  }
  if (!session) return true;
  // A record set that still streams holds the session too; it closes when the
  // last of them lets go, and this connection is closed already.
  if (session.use_count() > 1) return true;
  try {
    session->Close();
    return true;
  } catch (const std::exception& e) {
    m_error = e.what();
  } catch (...) {
    m_error = "接続を閉じる途中で予期しないエラーが発生しました。";
  }
  // A failed close leaves the connection as it was.
  std::lock_guard<std::mutex> lock(m_cancelMutex);
  m_session = std::move(session);
  return false;
}

bool Connection::IsOpen() const { return m_session != nullptr; }

std::string Connection::Provider() const {
  try {
    return m_session ? m_session->ProviderName() : std::string();
  } catch (...) {
    return {};
  }
}

char Connection::IdentifierQuote() const {
  try {
    return m_session ? m_session->IdentifierQuote() : '"';
  } catch (...) {
    return '"';
  }
}

std::string Connection::Version() const {
  try {
    return m_session ? m_session->Version() : std::string();
  } catch (...) {
    return {};
  }
}

RecordsetPtr Connection::OpenSchema(int schema) {
  m_error.clear();
  try {
    if (!m_session) {
      m_error = "接続が開かれていません。";
      return nullptr;
    }
    provider::Rowset rowset;
    if (schema == adSchemaTables) {
      rowset = m_session->Tables();
    } else if (schema == adSchemaColumns) {
      rowset = m_session->Columns();
    } else if (schema == adSchemaProcedures) {
      rowset = m_session->Procedures();
    } else {
      m_error = "スキーマ " + std::to_string(schema) + " には対応していません。";
      return nullptr;
    }
    return Recordset::FromRows(std::move(rowset.fields), std::move(rowset.values));
  } catch (const std::exception& e) {
    m_error = e.what();
    if (LostConnection(e)) NoteConnectionLost();
  } catch (...) {
    m_error = "スキーマの読み込み中に予期しないエラーが発生しました。";
  }
  return nullptr;
}

void Connection::Cancel() noexcept {
  std::lock_guard<std::mutex> lock(m_cancelMutex);
  if (m_session) m_session->Cancel();
}

std::shared_ptr<provider::Session> Connection::SharedSession() const {
  // Read on the owning thread only, like every member but Cancel; the lock
  // merely keeps the read consistent with a swap in Close.
  std::lock_guard<std::mutex> lock(m_cancelMutex);
  return m_session;
}

}  // namespace ado

#include "db/ado/Command.h"

#include <exception>
#include <memory>

#include "db/ado/Connection.h"
#include "db/ado/Provider.h"
#include "db/ado/Recordset.h"

namespace ado {

CommandPtr Command::Create() { return CommandPtr(new Command()); }

RecordsetPtr Command::Execute() {
  m_error.clear();
  try {
    if (!m_connection) {
      m_error = "コマンドに接続が設定されていません。";
      return nullptr;
    }
    // Held for the call, so that the session stays valid whatever happens to
    // the connection meanwhile.
    std::shared_ptr<provider::Session> session = m_connection->SharedSession();
    if (!session) {
      m_error = "接続が開かれていません。";
      return nullptr;
    }
    std::unique_ptr<provider::Cursor> cursor = session->Execute(m_text, m_timeout);
    if (!cursor) return Recordset::MakeClosed();
    RecordsetPtr result = Recordset::FromCursor(std::move(cursor), m_connection);
    // A failure while reading the first block is the statement's failure.
    if (!result->ErrorText().empty()) {
      m_error = result->ErrorText();
      return nullptr;
    }
    return result;
  } catch (const std::exception& e) {
    m_error = e.what();
    if (LostConnection(e) && m_connection) m_connection->NoteConnectionLost();
  } catch (...) {
    m_error = "コマンドの実行中に予期しないエラーが発生しました。";
  }
  return nullptr;
}

}  // namespace ado

#pragma once
// The stand-in for ADO's Command: a statement text run on a connection.
// No member throws; failures return null and keep ErrorText().

#include <string>

#include "db/ado/DataTypes.h"
#include "db/ado/Forward.h"

namespace ado {

class Command : public std::enable_shared_from_this<Command> {
 public:
  static CommandPtr Create();

  void SetActiveConnection(ConnectionPtr connection) { m_connection = std::move(connection); }
  const ConnectionPtr& ActiveConnection() const { return m_connection; }
  void SetCommandText(std::string text) { m_text = std::move(text); }
  const std::string& CommandText() const { return m_text; }
  // adCmdText (1) or adCmdUnknown (8); both run the text as it is.
  void SetCommandType(long type) { m_type = type; }
  long CommandType() const { return m_type; }
  void SetCommandTimeout(long seconds) { m_timeout = seconds; }
  long CommandTimeout() const { return m_timeout; }

  // Runs the text. Returns an open record set for a statement with a result,
  // a closed one for a statement without rows, null on failure (no connection,
  // connection not open, or the database's error in ErrorText()).
  RecordsetPtr Execute();

  const std::string& ErrorText() const { return m_error; }

 private:
  Command() = default;

  ConnectionPtr m_connection;
  std::string m_text;
  long m_type = adCmdUnknown;
  long m_timeout = 30;
  std::string m_error;
};

}  // namespace ado

#pragma once
// What a provider (odbc/, sqlite/, or a test's scripted provider) gives the
// data access layer. Inside the layer failures are ado::Error exceptions; the
// public objects (Connection, Command, Recordset) turn them into error texts.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/ado/Field.h"
#include "db/ado/Variant.h"

namespace ado {

// The description of a failure, and whether it means that the connection is
// gone (the server ended it, or the link to the server broke).
struct FailureText {
  std::string text;
  bool connectionLost = false;
  // Where only the text is wanted.
  operator std::string() const { return text; }
};

// A failure inside the layer; what() is the description the user sees.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  explicit Error(const FailureText& failure)
      : std::runtime_error(failure.text), m_connectionLost(failure.connectionLost) {}

  // True when the connection the failing call used is gone for good: every
  // later statement on it fails too.
  bool ConnectionLost() const noexcept { return m_connectionLost; }

 private:
  bool m_connectionLost = false;
};

// True when e is an Error whose connection is gone.
inline bool LostConnection(const std::exception& e) noexcept {
  const auto* error = dynamic_cast<const Error*>(&e);
  return error != nullptr && error->ConnectionLost();
}

namespace provider {

// The rows of one executed statement, fetched in blocks.
class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual const std::vector<FieldInfo>& Fields() const = 0;
  // Appends up to maxRows rows (Fields().size() values each, row-major) to
  // out and returns how many; 0 means the end. Throws Error on failure.
  virtual size_t FetchBlock(std::vector<Variant>& out, size_t maxRows) = 0;
  // The next rows in place of block's values: as FetchBlock into an empty
  // vector, but a provider may write into the values already there, so that
  // a block read again and again keeps their storage. Throws Error.
  virtual size_t RefillBlock(std::vector<Variant>& block, size_t maxRows) {
    block.clear();
    return FetchBlock(block, maxRows);
  }
};

// Rows already in memory, for schema record sets.
struct Rowset {
  std::vector<FieldInfo> fields;
  std::vector<Variant> values;  // row-major
};

// One open connection of a provider.
class Session {
 public:
  virtual ~Session() = default;
  virtual std::string ProviderName() const = 0;
  virtual std::string Version() const = 0;
  // The character that quotes identifiers in this session's SQL.
  virtual char IdentifierQuote() const { return '"'; }
  // Runs every statement of the text, in order. A cursor over the first
  // result set the text produced (also one without rows), null when it
  // produced none. Throws Error, also for a failing statement after the
  // first result set where the provider runs it before answering.
  virtual std::unique_ptr<Cursor> Execute(const std::string& sql, long timeoutSeconds) = 0;
  // Schema rowsets with ADO's column names, every schema's tables (the
  // connection's own schema first where the provider can tell): tables (TABLE_CATALOG,
  // TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE) and columns (TABLE_CATALOG,
  // TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, IS_NULLABLE (Bool),
  // DATA_TYPE (I2, DataTypeEnum), CHARACTER_MAXIMUM_LENGTH (I8 or Null)).
  virtual Rowset Tables() = 0;
  virtual Rowset Columns() = 0;
  // Procedures and functions of every schema as the catalog lists them
  // (PROCEDURE_CATALOG, PROCEDURE_SCHEMA, PROCEDURE_NAME); none where the
  // provider has no such catalog.
  virtual Rowset Procedures();
  // Stops the running statement, if any. Any thread; never throws.
  virtual void Cancel() noexcept = 0;
  // Closes the connection. Throws Error when the close fails.
  virtual void Close() = 0;
};

// Opens a session for a connection string (user and password already merged
// in). Throws Error.
using Factory = std::function<std::unique_ptr<Session>(const std::string& connectionString,
                                                       long connectionTimeoutSeconds)>;

// Picks the provider from the connection string:
//  - a registered prefix (tests) first;
//  - "driver={...};..." and "ODBC;..." -> unixODBC ("Data Source=" names the
//    DSN, a non-empty "DSN=" becomes DATABASE, a data source holding '=' is a
//    DSN-less connection string);
//  - "Provider=SQLOLEDB;..." -> the installed SQL Server ODBC driver;
//  - "Provider=Microsoft.Jet.OLEDB.4.0;Data Source =FILE" -> FILE as an
//    embedded database (SQLite); a missing file is an error;
//  - anything else: Error with a clear description.
std::unique_ptr<Session> OpenSession(const std::string& connectionString, long connectionTimeoutSeconds);

// Connection strings that start with prefix (ASCII case-insensitive, after
// leading blanks) go to factory. Returns a token for UnregisterProvider.
int RegisterProvider(std::string prefix, Factory factory);
void UnregisterProvider(int token);

}  // namespace provider
}  // namespace ado

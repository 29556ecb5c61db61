#pragma once
// CAdoDatabase: one database session over the data access layer (db/ado).
//
// The session owns one connection and one command object, remembers the type
// of database it is connected to, keeps the text of its last error and caches
// the table records of its last GetTables. Errors are values: an operation
// returns 0 or a null handle and leaves the reason in GetError(); nothing
// throws out of this class.
//
// Threads: one thread at a time uses a session, and it need not be the one
// that made it: a worker may take over a session and close or destroy it on
// its own thread. The exceptions: Cancel and IsConnected may be called from
// any thread at any time, and Close from another thread while a statement
// runs is safe (the statement finishes or fails, and the connection closes
// when it ends).

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "db/ColumnInfo.h"
#include "db/SqlDialect.h"
#include "db/TableInfo.h"
#include "db/ado/Forward.h"
#include "db/ado/Variant.h"

// Reference-counted record set handle; null when there is none. A record set
// lives as long as its last holder, also beyond the session's Close.
using RecordsetPtr = ado::RecordsetPtr;

// Database type of a session.
enum eDBType : int {
  DB_NONE = -1,       // no connect has succeeded yet
  DB_SQLSERVER = 0,   // SQL Server
  DB_ODBC = 1,        // an ODBC data source
  DB_ACCESS = 2,      // a database file
  DB_ORACLE = 3,      // Oracle
};

// Back end behind an ODBC data source, as the caller says; the session stores
// it and never interprets it. 1 is not used.
enum eODBCType : int {
  ODBC_OTHER = -1,
  ODBC_MICROSOFT = 0,
  ODBC_DB2 = 2,
  ODBC_ORACLE = 3,
};

class CAdoDatabase {
 public:
  // Shows an error text to the user while the error-out flag is on.
  using ErrorDisplayFn = void (*)(const char* text);

  CAdoDatabase();
  // Closes the connection if connected (a failure is ignored) and frees
  // everything the session owns.
  virtual ~CAdoDatabase();

  CAdoDatabase(const CAdoDatabase&) = delete;
  CAdoDatabase& operator=(const CAdoDatabase&) = delete;

  // Resets the database type to DB_NONE. Called once after construction; returns 1.
  int Create();

  // Empties the error text and returns non-zero while connected.
  int IsConnect();
  // The same without touching the error text, so that the UI may ask while a
  // worker's statement leaves its error there.
  bool IsConnected() const { return m_bConnect.load() != 0; }
  // True once a statement, fetch or catalog call failed because the
  // connection is gone: the server ended it or the link to it broke. The
  // session still counts as connected until it is closed or connects
  // again; every later statement fails. A database file never loses its
  // connection this way. Any thread; never touches the error text.
  bool IsConnectionLost() const;

  // Opens a connection with the connection string and records the type on
  // success. The first success of the process switches this library's
  // application log on and every success writes the provider and version
  // lines. Returns 1, or 0 with the error text set (empty for a null string).
  int Connect(const char* lpszConnect, eDBType eType);
  // A SQL Server connection; a null server means "(local)". 1/0.
  int ConnectSqlServer(const char* lpszServer, const char* lpszUser, const char* lpszPassword,
                       const char* lpszDatabase);
  // An ODBC data source. Note the order: the DSN is the last parameter.
  // A data source holding '=' is taken as a DSN-less connection string. 1/0.
  int ConnectODBC(const char* lpszDataSource, const char* lpszUser, const char* lpszPassword,
                  const char* lpszDSN);
  // A database file opened by the given provider
  // ("Microsoft.Jet.OLEDB.4.0": a SQLite file). A missing file fails. 1/0.
  int ConnectAccess(const char* lpszDatabase, const char* lpszProvider);
  // An Oracle data source. 1/0.
  int ConnectOracle(const char* lpszDataSource, const char* lpszUser, const char* lpszPassword);

  // Frees the table records, closes the connection and releases both objects.
  // 0 when no connection is held (empty error text) or the close fails (the
  // session then stays connected). Keeps the database type.
  int Close();

  // Stops the statement that another thread runs on the session, if any; a
  // later statement is not affected. Any thread, also while the session is
  // being closed; never touches the error text.
  void Cancel();

  // Empties the error text and returns the type of the last successful connect.
  eDBType GetDBType();
  // The same without touching the error text.
  eDBType DBType() const { return m_eDBType; }
  // How the back end of the last successful connect reads SQL text, worked
  // out once from its type and provider; Any before the first connect.
  kormdb::SqlDialect Dialect() const { return m_dialect; }
  // The character that quotes identifiers on the back end of the last
  // successful connect, as its driver reports it: ` on MariaDB, '"' on
  // PostgreSQL and SQLite, and before the first connect.
  char IdentifierQuote() const { return m_identifierQuote; }
  void SetODBCType(eODBCType eType);
  eODBCType GetODBCType() const;

  // Sets the error-out flag and returns its previous value. While it is on,
  // every error text also goes to the error display (see SetErrorDisplay).
  int SetErrorOut(int bErrorOut);
  // Text of the last error; valid until the next operation on the session.
  const char* GetError() const;

  // The process-wide error display; null (the default) shows nothing. A UI
  // sets one that shows a modal message box with an OK button. It runs on the
  // thread of the failing operation. Returns the previous display.
  static ErrorDisplayFn SetErrorDisplay(ErrorDisplayFn fn);

  // ---- statements and values -------------------------------------------

  // Kind of a statement by its first word: 1 returns rows (SELECT), 0 returns
  // none (INSERT, DELETE, UPDATE, DROP, REMOVE, CREATE, TRUNCATE, RESTORE,
  // ALTER), -1 not recognised. A prefix match after leading white space, with
  // no word boundary. Never touches the error text.
  int CheckCommandType(const char* lpszSQL) const;

  // Runs a text unchanged: every statement of it, in order. The record set
  // holds the rows of the first statement that returns rows. For kinds 1 and
  // -1 it is returned also when closed (no statement returned rows); for
  // kind 0 only when open, else null. Null on failure (error text set).
  RecordsetPtr ExecSQL(const char* lpszSQL);
  // A dynamic read-only record set over a query; null on failure.
  RecordsetPtr OpenRecordSet(const char* lpszSQL);
  // A dynamic record set with optimistic locking; null on failure.
  RecordsetPtr OpenEditRecordSet(const char* lpszSQL);
  // The named field of the current row. Null when the record set has no rows,
  // and Null with the error text set on failure (null handle, unknown field,
  // no current row).
  ado::Variant GetFieldValue(const RecordsetPtr& pRecordset, const char* lpszFieldName);
  // GetFieldValue into value, which keeps its text's storage from one read to
  // the next (a reader of millions of values allocates once); false on
  // failure, with the error text set and value Null.
  bool ReadFieldValue(const RecordsetPtr& pRecordset, const char* lpszFieldName, ado::Variant& value);
  // The same by zero-based field position, for readers that show every
  // column: two fields may share a name (or differ only in case), and each
  // keeps its own value. A position outside the fields is an error, as an
  // unknown name is.
  ado::Variant GetFieldValue(const RecordsetPtr& pRecordset, long nFieldIndex);
  bool ReadFieldValue(const RecordsetPtr& pRecordset, long nFieldIndex, ado::Variant& value);

  // Non-zero when the word, upper-cased (ASCII letters only), is reserved for
  // the session's database type: the SQL Server set for DB_SQLSERVER, the ODBC
  // set for DB_ODBC, nothing for any other type. No trimming. Never touches
  // the error text.
  int IsReserve(const char* lpszWord) const;

  // ---- catalog ----------------------------------------------------------

  // The server's databases ("sp_databases"; field DATABASE_NAME); null on failure.
  RecordsetPtr GetDatabases();
  // Refills the table map from the tables schema rowset and returns that
  // rowset read anew (fields TABLE_NAME, TABLE_TYPE); null on failure, when
  // the records read so far stay in the map. The argument is not used.
  RecordsetPtr GetTables(const char* lpszUnused);
  // The record of exactly that table name from the last GetTables, owned by
  // the session until the next GetTables, Close or destruction; null if none.
  tagTABLEINFO* GetTableInfo(const char* lpszTable);
  // The table's columns as sp_columns lists them; null on failure.
  RecordsetPtr GetColumns(const char* lpszTable);
  // One row per stored procedure (field name); null when not connected or on
  // failure. SQL Server-like sessions ask sysobjects; other ODBC back ends
  // give their catalog's procedures and functions, system schemas left out.
  RecordsetPtr GetProcedures();
  // The columns of exactly that table (case-sensitive), in the schema's order,
  // in a new collection that the caller deletes. Where several schemas have
  // a table of that name, the columns of the first one in the columns rowset
  // (the connection's own schema before the others). Null when no connection
  // object is held, when no column matched, or on failure (error text set).
  CColumnInfo* GetColumnInfo(const char* lpszTable);

 private:
  void DispError(const char* lpszError);
  // Reports the exception being handled (its description, or an empty text).
  // Only inside a catch block.
  void DispCurrentException();
  // The command object set up for one statement on the session's connection.
  static void PrepareCommand(const ado::CommandPtr& command, const ado::ConnectionPtr& connection,
                             const char* lpszSQL, long nCommandType);
  // The objects as they are now; copies that stay valid whatever another
  // thread does to the session meanwhile.
  ado::ConnectionPtr ConnectionObject() const;
  ado::CommandPtr CommandObject() const;
  void SetObjects(ado::ConnectionPtr connection, ado::CommandPtr command);
  RecordsetPtr OpenRecordSetWithLock(const char* lpszSQL, int nLockType);
  // The shared part of a field read: the checks of the record set, then the
  // value at the index locate finds (-1 when it reported a failure).
  template <typename Locate>
  bool ReadField(const RecordsetPtr& pRecordset, ado::Variant& value, Locate locate);
  // Moves to the next row; false with the error reported when the fetch failed.
  bool MoveNextRow(const RecordsetPtr& pRecordset);
  void ReleaseObjects();
  void FreeTableInfo();

  std::string m_strError;
  int m_bErrorOut = 0;
  std::atomic<int> m_bConnect{0};
  mutable std::mutex m_objectMutex;  // guards the two object pointers (not the objects)
  ado::ConnectionPtr m_pConnection;
  ado::CommandPtr m_pCommand;
  std::unordered_map<std::string, std::unique_ptr<tagTABLEINFO>> m_mapTableInfo;
  eDBType m_eDBType = DB_NONE;
  eODBCType m_eODBCType = ODBC_OTHER;
  kormdb::SqlDialect m_dialect = kormdb::SqlDialect::Any;
  char m_identifierQuote = '"';
  std::unordered_set<std::string> m_mapReserveSqlServer;
  std::unordered_set<std::string> m_mapReserveOdbc;
};

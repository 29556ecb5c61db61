#pragma once
// A session of the embedded provider: one SQLite connection.
//
// Execute runs the whole text: every statement in order. The rows of the
// first statement with result columns are the answer: they stream when it is
// the last statement, else they are read into memory before the statements
// after it run; other statements' rows are read and dropped. A text without
// such a statement gives no cursor. A failing statement stops the run with
// its error; what ran before it stays done. The command time-out covers the
// run up to the first row of a streamed result; reading further rows has no
// time limit.
//
// One thread at a time, except Cancel, which any thread may call.

#include <memory>
#include <mutex>
#include <string>

#include "db/ado/Provider.h"

namespace ado::provider {

class SqliteDatabase;

class SqliteSession : public Session {
 public:
  explicit SqliteSession(std::shared_ptr<SqliteDatabase> database);
  ~SqliteSession() override;

  std::string ProviderName() const override;
  std::string Version() const override;
  std::unique_ptr<Cursor> Execute(const std::string& sql, long timeoutSeconds) override;
  // Tables and views in the order of sqlite_master; names starting with
  // "sqlite_" are "SYSTEM TABLE".
  Rowset Tables() override;
  // The columns of every table and view of Tables(), table by table, each in
  // its declared order. A view that no longer compiles is left out.
  Rowset Columns() override;
  void Cancel() noexcept override;
  void Close() override;

 private:
  std::shared_ptr<SqliteDatabase> Database() const;

  mutable std::mutex m_mutex;  // guards m_database between Cancel and Close
  std::shared_ptr<SqliteDatabase> m_database;
};

}  // namespace ado::provider

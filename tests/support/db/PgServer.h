#pragma once
// The throw-away PostgreSQL server of the database tests (scripts/pg-test-server).
// FromEnvironment() describes the shared server that scripts/test started;
// StartPrivate() starts one of the test's own, for tests that stop and start
// the server and must not disturb tests running in parallel.

#include <memory>
#include <optional>
#include <string>

namespace vantrel::test {

class PgServer {
 public:
  // The shared server from VANTREL_PG_*; nullopt when VANTREL_PG_ODBC is unset.
  static std::optional<PgServer> FromEnvironment();
  // A new server in its own folder, stopped and removed with the object, from
  // $VANTREL_SOURCE_DIR/scripts/pg-test-server. Null with *error set when it
  // cannot start (no PostgreSQL, no source tree).
  static std::unique_ptr<PgServer> StartPrivate(std::string* error);

  PgServer(PgServer&&) = default;
  PgServer& operator=(PgServer&&) = default;
  ~PgServer();

  // DSN-less ODBC string for the PostgreSQL Unicode driver.
  const std::string& OdbcConnectionString() const { return m_odbc; }
  // The DSN name that ODBCINI defines, or empty.
  const std::string& Dsn() const { return m_dsn; }
  const std::string& Port() const { return m_port; }

  // pg_ctl stop (fast: sessions are cut) and start, as the server's own user
  // (through runuser when running as root). False with *error on failure.
  bool Stop(std::string* error) const;
  bool Start(std::string* error) const;

 private:
  PgServer() = default;
  bool RunPgCtl(const std::string& action, std::string* error) const;

  std::string m_odbc;
  std::string m_dsn;
  std::string m_port;
  std::string m_bin;
  std::string m_data;
  std::string m_privateDir;  // set for a private server: scripts/pg-test-server stop at the end
  std::string m_script;
};

}  // namespace vantrel::test

#pragma once
// The throw-away MariaDB server of the database tests (scripts/mariadb-test-server),
// as scripts/test exports it.

#include <optional>
#include <string>

namespace vantrel::test {

class MariaDbServer {
 public:
  // The shared server from VANTREL_TEST_MARIADB and VANTREL_MARIADB_*;
  // nullopt when VANTREL_TEST_MARIADB is unset.
  static std::optional<MariaDbServer> FromEnvironment();

  // DSN-less ODBC string for the MariaDB driver, with user and password.
  const std::string& OdbcConnectionString() const { return m_odbc; }
  const std::string& Port() const { return m_port; }
  const std::string& User() const { return m_user; }
  const std::string& Password() const { return m_password; }
  const std::string& Database() const { return m_database; }

 private:
  MariaDbServer() = default;

  std::string m_odbc;
  std::string m_port;
  std::string m_user;
  std::string m_password;
  std::string m_database;
};

}  // namespace vantrel::test

/*
 * Builds the MariaDB server description from environment variables: FromEnvironment gives nullopt
 * when VANTREL_TEST_MARIADB is unset or empty, and any other unset variable becomes an empty
 * string.
 */
#include "tests/support/db/MariaDbServer.h"

#include <cstdlib>

namespace vantrel::test {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::optional<MariaDbServer> MariaDbServer::FromEnvironment() {
  MariaDbServer server;
  server.m_odbc = Env("VANTREL_TEST_MARIADB");
  if (server.m_odbc.empty()) return std::nullopt;
  server.m_port = Env("VANTREL_MARIADB_PORT");
  server.m_user = Env("VANTREL_MARIADB_USER");
  server.m_password = Env("VANTREL_MARIADB_PASSWORD");
  server.m_database = Env("VANTREL_MARIADB_DB");
  return server;
}

}  // namespace vantrel::test

/*
 * Describes a PostgreSQL test server and controls it with pg_ctl. The server is either the shared
 * one read from environment variables or a private one started by the pg-test-server script.
 * StartPrivate makes a temporary folder, runs the script's start on it, then reads the exported
 * values from the env file the script leaves there. Only StartPrivate sets m_privateDir, so the
 * destructor runs the script's stop and removes the folder for private servers only. Every child
 * program goes through Run, which waits for the child and turns its status into an exit code.
 */
#include "tests/support/db/PgServer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace vantrel::test {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Runs argv without a shell; output goes to the test's own output. Exit code or -1.
int Run(const std::vector<std::string>& argv) {
  // The argument vector is built before fork, so the child only calls execvp and _exit. execvp
  // searches PATH, so "runuser" needs no full path.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execvp(args[0], args.data());
    // This is reached only if execvp failed. _exit skips the parent's exit handlers and any stdio
    // buffers copied into the child. 127 is the code shells use for a command that could not run.
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal gives -1, as a failed fork or waitpid does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The "export NAME='value'" lines of the env file the script writes.
std::map<std::string, std::string> ReadEnvFile(const std::string& path) {
  std::map<std::string, std::string> values;
  std::ifstream in(path);
  std::string line;
  const std::string prefix = "export ";
  while (std::getline(in, line)) {
    // rfind at position 0 tests for the prefix. For example, "export VANTREL_PG_PORT='5433'" gives
    // the key VANTREL_PG_PORT and, once the outer quotes are removed, the value 5433. Lines
    // without the prefix or without '=' are skipped.
    if (line.rfind(prefix, 0) != 0) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
    values[line.substr(prefix.size(), eq - prefix.size())] = value;
  }
  return values;
}

}  // namespace

std::optional<PgServer> PgServer::FromEnvironment() {
  PgServer server;
  server.m_odbc = Env("VANTREL_PG_ODBC");
  if (server.m_odbc.empty()) return std::nullopt;
  server.m_dsn = Env("VANTREL_PG_DSN");
  server.m_port = Env("VANTREL_PG_PORT");
  server.m_bin = Env("VANTREL_PG_BIN");
  server.m_data = Env("VANTREL_PG_DATA");
  return server;
}

std::unique_ptr<PgServer> PgServer::StartPrivate(std::string* error) {
  const std::string source = Env("VANTREL_SOURCE_DIR");
  if (source.empty()) {
    *error = "VANTREL_SOURCE_DIR is not set";
    return nullptr;
  }
  std::string dir = (std::filesystem::temp_directory_path() / "vantrel-pgtest-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    *error = "mkdtemp failed";
    return nullptr;
  }
  const std::string script = source + "/scripts/pg-test-server";
  std::unique_ptr<PgServer> server(new PgServer());
  // These are set before the script runs, so every early return after this point still leads the
  // destructor to stop the script's server and remove the folder.
  server->m_privateDir = dir;
  server->m_script = script;
  if (Run({script, "start", dir}) != 0) {
    *error = script + " start " + dir + " failed";
    return nullptr;  // the destructor runs the script's stop
  }
  auto values = ReadEnvFile(dir + "/env");
  server->m_odbc = values["VANTREL_PG_ODBC"];
  server->m_port = values["VANTREL_PG_PORT"];
  server->m_bin = values["VANTREL_PG_BIN"];
  server->m_data = values["VANTREL_PG_DATA"];
  // Only the connection string is checked, which matches the check in FromEnvironment.
  if (server->m_odbc.empty()) {
    *error = "no VANTREL_PG_ODBC in " + dir + "/env";
    return nullptr;
  }
  return server;
}

PgServer::~PgServer() {
  if (m_privateDir.empty()) return;
  Run({m_script, "stop", m_privateDir});
  std::error_code ignored;
  std::filesystem::remove_all(m_privateDir, ignored);
}

bool PgServer::RunPgCtl(const std::string& action, std::string* error) const {
  if (m_bin.empty() || m_data.empty()) {
    *error = "VANTREL_PG_BIN / VANTREL_PG_DATA are not known";
    return false;
  }
  std::vector<std::string> argv;
  // The server refuses to run as root; the script made it the postgres user's.
  if (geteuid() == 0) argv = {"runuser", "-u", "postgres", "--"};
  argv.push_back(m_bin + "/pg_ctl");
  argv.insert(argv.end(), {"-D", m_data, "-w", "-t", "60"});
  // Any action other than "stop" is treated as start, and the server's output then goes to
  // server.log in the data folder. -w makes pg_ctl wait for the change, at most 60 seconds given
  // by -t.
  if (action == "stop") {
    argv.insert(argv.end(), {"-m", "fast", "stop"});
  } else {
    argv.insert(argv.end(), {"-l", m_data + "/server.log", "start"});
  }
  const int code = Run(argv);
  if (code != 0) {
    *error = "pg_ctl " + action + " exited with " + std::to_string(code);
    return false;
  }
  return true;
}

bool PgServer::Stop(std::string* error) const { return RunPgCtl("stop", error); }
bool PgServer::Start(std::string* error) const { return RunPgCtl("start", error); }

}  // namespace vantrel::test

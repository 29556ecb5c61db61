#pragma once
// What the export benchmarks share: the load average, waiting on the event
// loop, elapsed time, and `sqlite3 -csv` as the reference.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <QCoreApplication>

#include "bench/BenchRows.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// The 1-, 5- and 15-minute load averages as "[load a b c]".
inline std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return "[load " + one + " " + five + " " + fifteen + "]";
}

// Runs the event loop as the program does, sleeping until the next event,
// until done holds or limit passes (the meter's 1 ms ticks wake it): a loop
// that polled instead would keep a core busy beside the export's worker.
template <typename Done>
bool WaitUntil(Done done, std::chrono::minutes limit) {
  const Clock::time_point end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

inline double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }
inline double Millis(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// `sqlite3 -csv FILE QUERY` with stdout going to output; the seconds it took.
inline double TimeSqlite3Csv(const std::string& file, const char* query, const std::string& output) {
  std::fflush(stdout);
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen(output.c_str(), "w", stdout) == nullptr) _exit(127);
    execlp("sqlite3", "sqlite3", "-csv", file.c_str(), query, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("sqlite3 -csv failed (is the sqlite3 shell installed?)");
  return Seconds(start);
}

}  // namespace bench

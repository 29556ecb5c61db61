// startup_bench [runs]: how long the program takes from process start to its
// main window shown, and its resident memory then, on the offscreen platform.
// Each run is a fresh process (this program started again with --once) on an
// empty base folder, so nothing is cached in the process; the first run also
// pays for cold library loading and is reported separately.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QWindow>

#include "app/shell/MainFrame.h"
#include "bench/ProcStatus.h"
#include "app/shell/TolvaneApp.h"

extern char** environ;

namespace {

// Seconds since boot at which this process started (clock-tick resolution).
double ProcessStartSeconds() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold spaces.
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) rest >> field;  // field 22: starttime
  return std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double BootSecondsNow() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int Once(int argc, char** argv, const std::string& base) {
  const auto mainEntered = std::chrono::steady_clock::now();
  QApplication application(argc, argv);
  CTolvaneApp app(base);
  if (!app.InitInstance()) return 1;
  QWindow* window = app.MainFrame()->windowHandle();
  while (window == nullptr || !window->isExposed()) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    window = app.MainFrame()->windowHandle();
  }
  QApplication::processEvents();
  const double sinceStart = (BootSecondsNow() - ProcessStartSeconds()) * 1000.0;
  const double sinceMain =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainEntered).count();
  std::printf("%.1f %.1f %ld\n", sinceStart, sinceMain, static_cast<long>(bench::StatusBytes("VmRSS") / 1024));
  app.ExitInstance();
  return 0;
}

struct Figures {
  double sinceStart = 0;
  double sinceMain = 0;
  long rssKb = 0;
};

bool RunChild(const std::string& self, const std::string& base, Figures& figures) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> args = {self, "--once", base};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string output;
  char buffer[256];
  ssize_t n = 0;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         std::sscanf(output.c_str(), "%lf %lf %ld", &figures.sinceStart, &figures.sinceMain, &figures.rssKb) == 3;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc >= 3 && std::strcmp(argv[1], "--once") == 0) return Once(argc, argv, argv[2]);

  const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string base = (std::filesystem::temp_directory_path() / "vantrel-startup-bench").string() + "/";
  std::vector<double> sinceStart;
  std::vector<double> sinceMain;
  std::vector<double> rss;
  Figures first;
  for (int i = 0; i <= runs; ++i) {
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    Figures figures;
    if (!RunChild(self, base, figures)) {
      std::fprintf(stderr, "run %d failed\n", i);
      return 1;
    }
    if (i == 0) {
      first = figures;
      continue;
    }
    sinceStart.push_back(figures.sinceStart);
    sinceMain.push_back(figures.sinceMain);
    rss.push_back(static_cast<double>(figures.rssKb));
  }
  std::filesystem::remove_all(base);
  std::printf("first run: %.0f ms from process start to the window shown, RSS %.1f MB\n", first.sinceStart,
              first.rssKb / 1024.0);
  std::printf("median of %d runs: %.0f ms from process start (%.0f ms of it after main), RSS %.1f MB\n", runs,
              Median(sinceStart), Median(sinceMain), Median(rss) / 1024.0);
  std::printf("range: %.0f..%.0f ms\n", *std::min_element(sinceStart.begin(), sinceStart.end()),
              *std::max_element(sinceStart.begin(), sinceStart.end()));
  return 0;
}

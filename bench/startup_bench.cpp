// startup_bench [runs]: how long the program takes from process start to its
// main window's first paint on screen, and its resident memory then. It runs
// on the offscreen platform unless QT_QPA_PLATFORM says otherwise (xcb on an
// X server is the figure that counts). Each run is a fresh process (this
// program started again with --once) on an empty base folder, so nothing is
// cached in the process; the first run also pays for cold library loading and
// is reported separately.
//
// The start is the moment the parent spawns the child, on the monotonic
// clock, so dynamic loading and static constructors count. The end is after
// the event that exposed the window has been handled, a paint event has
// reached the main window's widgets and the display server has taken the
// flushed picture (a round trip), not merely show().

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "app/shell/MainFrame.h"
#include "bench/ProcStatus.h"
#include "app/shell/TolvaneApp.h"

extern char** environ;

namespace {

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Notes the first paint event that reaches a widget of the main window
// while that window is exposed; before the expose nothing reaches the screen.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(const CTolvaneApp& app) : m_app(app) { QApplication::instance()->installEventFilter(this); }
  ~FirstPaint() override { QApplication::instance()->removeEventFilter(this); }
  bool Seen() const { return m_seen; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (m_seen || event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    QWidget* window = static_cast<QWidget*>(watched)->window();
    m_seen = window != nullptr && window == m_app.MainFrame() && window->windowHandle() != nullptr &&
             window->windowHandle()->isExposed();
    return false;
  }

 private:
  const CTolvaneApp& m_app;
  bool m_seen = false;
};

int Once(int argc, char** argv, long long spawnedNs, const std::string& base) {
  const long long mainEnteredNs = MonotonicNs();
  QApplication application(argc, argv);
  CTolvaneApp app(base);
  // Watching starts before the frame is shown, so a paint inside the start-up counts.
  FirstPaint firstPaint(app);
  if (!app.InitInstance()) return 1;
  // The pass that handles the expose paints and flushes the window before it returns.
  while (!firstPaint.Seen()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  QGuiApplication::sync();
  const long long paintedNs = MonotonicNs();
  const double sinceStart = static_cast<double>(paintedNs - spawnedNs) / 1e6;
  const double sinceMain = static_cast<double>(paintedNs - mainEnteredNs) / 1e6;
  // Processor time of every thread so far: less swayed by other work on the
  // machine than the wall-clock figures, so it shows a change under load.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
  std::printf("%.1f %.1f %ld %.1f\n", sinceStart, sinceMain, static_cast<long>(bench::StatusBytes("VmRSS") / 1024),
              cpuMs);
  app.ExitInstance();
  return 0;
}

struct Figures {
  double sinceStart = 0;
  double sinceMain = 0;
  long rssKb = 0;
  double cpuMs = 0;
};

bool RunChild(const std::string& self, const std::string& base, Figures& figures) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  // The spawn time goes to the child, which reports how long ago it was.
  std::vector<std::string> args = {self, std::string(), base};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  args[1] = "--once=" + std::to_string(MonotonicNs());
  argv[1] = args[1].data();  // assigned after the list so its buffer is the one passed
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
         std::sscanf(output.c_str(), "%lf %lf %ld %lf", &figures.sinceStart, &figures.sinceMain, &figures.rssKb,
                     &figures.cpuMs) == 4;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc >= 3 && std::strncmp(argv[1], "--once=", 7) == 0) return Once(argc, argv, std::atoll(argv[1] + 7), argv[2]);

  const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string base = (std::filesystem::temp_directory_path() / "vantrel-startup-bench").string() + "/";
  std::vector<double> sinceStart;
  std::vector<double> sinceMain;
  std::vector<double> cpu;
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
    cpu.push_back(figures.cpuMs);
    rss.push_back(static_cast<double>(figures.rssKb));
  }
  std::filesystem::remove_all(base);
  std::printf("first run: %.0f ms from process start to the window painted, RSS %.1f MB\n", first.sinceStart,
              first.rssKb / 1024.0);
  std::printf("median of %d runs: %.0f ms from process start (%.0f ms of it after main), RSS %.1f MB\n", runs,
              Median(sinceStart), Median(sinceMain), Median(rss) / 1024.0);
  std::printf("range: %.0f..%.0f ms\n", *std::min_element(sinceStart.begin(), sinceStart.end()),
              *std::max_element(sinceStart.begin(), sinceStart.end()));
  std::printf("processor time until painted: median %.0f ms, range %.0f..%.0f ms\n", Median(cpu),
              *std::min_element(cpu.begin(), cpu.end()), *std::max_element(cpu.begin(), cpu.end()));
  return 0;
}

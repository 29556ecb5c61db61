// workspace_bench [log lines] [tabs]: the SQL workspace of the real main
// window on the offscreen platform.
//
// Log: adds the lines one by one through the frame's log operation (as every
// run does), letting the event loop paint after each line, and reports the
// time per line over the first and the last thousand lines. A log whose cost
// per line grows with its length shows a ratio well above 1.
//
// Tabs: opens the SQL tabs (each holding a few hundred lines of SQL) and
// switches between them as a click on a tab does, painting after each
// switch; reports the time per switch.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <QApplication>
#include <QTabBar>
#include <QWindow>

#include "app/shell/Hints.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "app/workspace/FuncTabView.h"
#include "app/workspace/SqlEditCtrl.h"
#include "controls/HwndTabCtrl.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Summary {
  double mean = 0;
  double median = 0;
  double p95 = 0;
  double max = 0;
};

Summary Summarise(std::vector<double> values) {
  Summary s;
  if (values.empty()) return s;
  s.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
  std::sort(values.begin(), values.end());
  s.median = values[values.size() / 2];
  s.p95 = values[std::min(values.size() - 1, values.size() * 95 / 100)];
  s.max = values.back();
  return s;
}

std::string SampleSql(int tab) {
  std::string sql;
  for (int line = 0; line < 300; ++line) {
    sql += "SELECT 得意先.番号, 得意先.名称, '" + std::to_string(tab) + "' AS タブ FROM 得意先 WHERE 番号 = " +
           std::to_string(line) + " -- 注記\n";
  }
  return sql;
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int tabs = argc > 2 ? std::atoi(argv[2]) : 50;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char folderTemplate[] = "/tmp/workspace_bench.XXXXXX";
  const char* folder = mkdtemp(folderTemplate);
  if (folder == nullptr) return 1;
  const std::string base = std::string(folder) + "/";
  setenv("VANTREL_HOME", base.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base + "config").c_str(), 1);
  setenv("VANTREL_RUNTIME_DIR", (base + "run").c_str(), 1);

  QApplication application(argc, argv);
  int status = 0;
  {
    CTolvaneApp app(base);
    if (!app.InitInstance()) return 1;
    CMainFrame& frame = *app.MainFrame();
    frame.resize(1280, 800);
    while (frame.windowHandle() == nullptr || !frame.windowHandle()->isExposed()) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    CFuncTabView& view = *frame.FuncTabView();

    // ---- log ----------------------------------------------------------------
    std::vector<double> perLine;
    perLine.reserve(static_cast<std::size_t>(lines));
    const Clock::time_point logStart = Clock::now();
    for (int i = 0; i < lines; ++i) {
      const std::string line = "SQL > SELECT * FROM 得意先 WHERE 番号 = " + std::to_string(i);
      const Clock::time_point start = Clock::now();
      frame.AddLog(line.c_str());
      QApplication::processEvents();
      perLine.push_back(Milliseconds(Clock::now() - start));
    }
    const double logSeconds = Milliseconds(Clock::now() - logStart) / 1000.0;
    const std::size_t window = std::min<std::size_t>(1000, perLine.size());
    const Summary first = Summarise({perLine.begin(), perLine.begin() + static_cast<long>(window)});
    const Summary last = Summarise({perLine.end() - static_cast<long>(window), perLine.end()});
    std::printf("log: %d lines one by one in %.1f s (log tab in front, painted after each line)\n", lines, logSeconds);
    std::printf("  first %zu lines: mean %.3f ms, median %.3f ms per line\n", window, first.mean, first.median);
    std::printf("  last  %zu lines: mean %.3f ms, median %.3f ms per line\n", window, last.mean, last.median);
    std::printf("  last / first (mean): %.2f, (median): %.2f\n", last.mean / first.mean, last.median / first.median);
    const bool logComplete = view.LogEdit()->document()->blockCount() == lines + 1;
    std::printf("  log holds every line: %s\n", logComplete ? "yes" : "NO");

    // ---- tab switching --------------------------------------------------------
    while (view.TabCount() < CFuncTabView::kFirstSqlTab + tabs) {
      frame.GetDocument()->UpdateAllViews(nullptr, HINT_NEW_SQL, nullptr);
    }
    for (int i = CFuncTabView::kFirstSqlTab; i < view.TabCount(); ++i) {
      view.SqlEdit(i)->setPlainText(QString::fromStdString(SampleSql(i)));
      view.SqlEdit(i)->SetModified(false);
    }
    QTabBar* strip = view.TabCtrl()->TabBar();
    std::vector<double> perSwitch;
    std::vector<double> firstVisits;
    std::vector<bool> visited(static_cast<std::size_t>(view.TabCount()), false);
    const int switches = 20 * tabs;
    for (int k = 0; k < switches; ++k) {
      // A spread of jumps, near and far, each to another tab.
      const int target = CFuncTabView::kFirstSqlTab + (k * 7) % tabs;
      if (target == view.CurTab()) continue;
      const Clock::time_point start = Clock::now();
      strip->setCurrentIndex(target);  // what a click on the tab does
      QApplication::processEvents();
      const double ms = Milliseconds(Clock::now() - start);
      if (visited[static_cast<std::size_t>(target)]) {
        perSwitch.push_back(ms);
      } else {
        visited[static_cast<std::size_t>(target)] = true;
        firstVisits.push_back(ms);
      }
      if (view.CurTab() != target || !view.Page(target)->isVisible()) {
        std::printf("switch to tab %d did not show its page\n", target);
        status = 1;
      }
    }
    const Summary sw = Summarise(perSwitch);
    std::printf("tabs (1280x800): %zu switches among %d SQL tabs of 300 lines, painted after each\n", perSwitch.size(), tabs);
    std::printf("  per switch: mean %.2f ms, median %.2f ms, p95 %.2f ms, max %.2f ms (target <= 50 ms)\n", sw.mean,
                sw.median, sw.p95, sw.max);
    if (!firstVisits.empty()) {
      const Summary first = Summarise(firstVisits);
      std::printf("  first showing of a tab (%zu): median %.2f ms, max %.2f ms (target <= 50 ms)\n", firstVisits.size(),
                  first.median, first.max);
    }
    app.ExitInstance();
  }
  std::filesystem::remove_all(folder);
  return status;
}

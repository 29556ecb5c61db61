// The reproduction generator on a table of 100,000 rows (by default) of six
// columns (the rows of data_access_bench), in-process with the real main
// frame on the offscreen platform: the command's dialog is accepted, the
// worker builds the script, the script's dialog fills its editor, and the
// script is saved. Prints the time of each phase and the longest gap between
// the ticks of a 5 ms timer on the UI thread during it (the UI stall), the
// script's size, and the peak resident memory.
// Usage: generator_bench [rows] (default 100000).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "app/admin/GenerateSqlCommand.h"
#include "app/admin/GenerateSqlDlg.h"
#include "app/admin/GeneratedSqlDlg.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/workspace/SqlEditCtrl.h"
#include "bench/BenchRows.h"
#include "bench/ProcStatus.h"
#include "db/AdoDatabase.h"
#include "platform/ui/FileChooser.h"

namespace {

using Clock = std::chrono::steady_clock;

enum Phase { kGenerate, kShow, kSave, kPhases };
const char* const kPhaseNames[kPhases] = {"generate (worker)", "show (fill the editor)", "save"};

struct Figures {
  Clock::time_point start[kPhases];
  double seconds[kPhases] = {};
  double longestGapMs[kPhases] = {};
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("vantrel_generator_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(base / "run");
  setenv("VANTREL_HOME", base.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
  setenv("VANTREL_RUNTIME_DIR", (base / "run").c_str(), 1);
  const std::string file = (base / "bench.db").string();
  const std::string saved = (base / "script.sql").string();
  std::printf("creating %ld rows...\n", rows);
  bench::CreateSqlite(file, rows);

  int argcQt = 1;
  char name[] = "generator_bench";
  char* argvQt[] = {name, nullptr};
  QApplication qapp(argcQt, argvQt);
  vantrel::ui::SetFileChooserHandler([&saved](const vantrel::ui::FileChooserRequest&) {
    return std::optional<std::string>(saved);
  });
  {
    CTolvaneApp app(base.string() + "/");
    if (!app.InitInstance()) bench::Fail("the main frame could not be created");
    CMainFrame& frame = *app.MainFrame();
    QApplication::processEvents();
    // The command is offered on SQL Server sessions only; the generator
    // itself reads any session, so the bench calls the handler directly.
    if (!frame.GetDatabase()->ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0")) {
      bench::Fail(frame.GetDatabase()->GetError());
    }

    Figures figures;
    int phase = -1;
    Clock::time_point lastTick = Clock::now();
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      if (phase >= 0 && phase < kPhases) figures.longestGapMs[phase] = std::max(figures.longestGapMs[phase], Ms(now - lastTick));
      lastTick = now;
    });
    auto enter = [&](int next) {
      const Clock::time_point now = Clock::now();
      if (phase >= 0) figures.seconds[phase] = std::chrono::duration<double>(now - figures.start[phase]).count();
      phase = next;
      if (next < kPhases) figures.start[next] = now;
      lastTick = now;
    };

    std::size_t scriptBytes = 0;
    bool saveFailed = false;
    bool saveReturned = false;
    QTimer watcher;
    watcher.setInterval(1);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* options = dynamic_cast<CGenerateSqlDlg*>(modal); options != nullptr && phase < kGenerate) {
        enter(kGenerate);
        options->accept();
      } else if (auto* shown = dynamic_cast<CGeneratedSqlDlg*>(modal); shown != nullptr) {
        if (phase == kGenerate) {
          scriptBytes = frame.Generator().m_strGeneratedSql.size();
          enter(kShow);
        } else if (phase == kShow && shown->IsFilled()) {
          enter(kSave);
          // As the button does it: from the event loop, which the ticker shares.
          QTimer::singleShot(0, shown, [&, shown] {
            saveFailed = !shown->OnSave();
            figures.longestGapMs[kSave] = std::max(figures.longestGapMs[kSave], Ms(Clock::now() - lastTick));
            saveReturned = true;
          });
        } else if (phase == kSave && saveReturned) {
          enter(kPhases);
          shown->accept();
        }
      }
    });
    ticker.start();
    watcher.start();
    frame.Generator().OnGenerateSql();
    QEventLoop loop;
    QTimer done;
    done.setInterval(5);
    QObject::connect(&done, &QTimer::timeout, [&] {
      if (phase == kPhases && QApplication::activeModalWidget() == nullptr) loop.quit();
    });
    done.start();
    loop.exec();
    if (saveFailed) bench::Fail("the script could not be saved");

    std::printf("%ld rows, script %.1f MiB, saved file %.1f MiB\n", rows, bench::Mib(static_cast<long long>(scriptBytes)),
                bench::Mib(static_cast<long long>(std::filesystem::file_size(saved))));
    for (int p = 0; p < kPhases; ++p) {
      std::printf("%-24s %8.3f s  longest UI tick gap %6.1f ms (target <= 50 ms)\n", kPhaseNames[p],
                  figures.seconds[p], figures.longestGapMs[p]);
    }
    std::printf("peak RSS (VmHWM) %.1f MiB\n", bench::Mib(bench::StatusBytes("VmHWM")));
    app.ExitInstance();
  }
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  return 0;
}

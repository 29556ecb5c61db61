// Export and find in the result grid of the real main frame (offscreen),
// filled by a run of the 10,000,000-row query of data_access_bench
// (bench_rows, six columns) from a SQLite file:
//   export  CSV and HTML export of every row from the grid's context menu
//           entry, against `sqlite3 -csv FILE "QUERY" > out.csv` on the same
//           file: the time until the export has ended, the peak resident
//           memory above the filled grid, and the longest event-loop gap of
//           the UI thread meanwhile (EventLoopGap.h);
//   stop    a second CSV export over the file just written, stopped with the
//           stop command a third of the way in: the time from the command to
//           the export having ended, and whether the file is unchanged;
//   find    a find for a text no cell holds (every cell visited) and for the
//           text of the last row, with the longest event-loop gap.
// Every figure is followed by the load average when it was taken.
// Usage: result_export_bench [rows] (default 10000000).

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultFindBar.h"
#include "app/execution/ResultView.h"
#include "app/shell/CommandIds.h"
#include "app/shell/Hints.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "bench/BenchRows.h"
#include "bench/EventLoopGap.h"
#include "bench/ExportBenchSupport.h"
#include "bench/ProcStatus.h"
#include "db/AdoDatabase.h"
#include "platform/docview/CommandRouter.h"
#include "platform/ui/FileChooser.h"

namespace {

using bench::Clock;
using bench::LoadAverage;
using bench::Millis;
using bench::Seconds;
using bench::WaitUntil;
using bench::Mib;
using bench::StatusBytes;

const char* const kQuery = "SELECT a, b, c, d, e, f FROM bench_rows";

// Triggers the context menu entry with text, as a right click and a choice do.
void ChooseEntry(CResultView& view, const char* text) {
  const std::unique_ptr<QMenu> menu = view.CreateContextMenu();
  for (QAction* action : menu->actions()) {
    if (action->text() == QString::fromUtf8(text)) {
      if (!action->isEnabled()) bench::Fail(std::string(text) + " is disabled");
      action->trigger();
      return;
    }
  }
  bench::Fail(std::string("no entry ") + text);
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 10000000;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("vantrel_result_export_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(base / "run");
  setenv("VANTREL_HOME", base.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
  setenv("VANTREL_RUNTIME_DIR", (base / "run").c_str(), 1);

  const std::string rowsFile = (base / "rows.db").string();
  std::printf("creating %ld rows...\n", rows);
  bench::CreateSqlite(rowsFile, rows);

  const std::string peerCsv = (base / "peer.csv").string();
  bench::TimeSqlite3Csv(rowsFile, kQuery, peerCsv);  // the file in the page cache for both
  const double peerSeconds = bench::TimeSqlite3Csv(rowsFile, kQuery, peerCsv);
  std::printf("sqlite3 -csv > out.csv          %8.3f s   %.1f MiB %s\n", peerSeconds,
              Mib(static_cast<long long>(std::filesystem::file_size(peerCsv))), LoadAverage().c_str());
  std::filesystem::remove(peerCsv);

  int argcQt = 1;
  char name[] = "result_export_bench";
  char* argvQt[] = {name, nullptr};
  QApplication qapp(argcQt, argvQt);
  {
    CTolvaneApp app(base.string() + "/");
    if (!app.InitInstance()) bench::Fail("the main frame could not be created");
    CMainFrame& frame = *app.MainFrame();
    CResultView& view = *frame.ResultView();
    CAdoDatabase& db = *frame.GetDatabase();
    if (!db.ConnectAccess(rowsFile.c_str(), "Microsoft.Jet.OLEDB.4.0")) bench::Fail(db.GetError());
    QApplication::processEvents();

    const Clock::time_point runStart = Clock::now();
    const std::string query = kQuery;
    frame.GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &query);
    if (!WaitUntil([&view] { return !view.IsExecThreadHeld(); }, std::chrono::minutes(20))) {
      bench::Fail("the run never ended");
    }
    if (view.List()->GetItemCount() != rows) bench::Fail("the grid does not hold every row");
    std::printf("run into the grid               %8.3f s   RSS %.1f MiB %s\n", Seconds(runStart),
                Mib(StatusBytes("VmRSS")), LoadAverage().c_str());

    std::string target;
    vantrel::ui::SetFileChooserHandler([&](const vantrel::ui::FileChooserRequest&) { return target; });
    const auto exportEnded = [&view] { return !view.IsExportRunning(); };
    bench::EventLoopGap gap;

    // ---- export ----------------------------------------------------------
    double csvSeconds = 0;
    for (const auto& [entry, file, label] :
         {std::tuple{CResultView::kExportCsvText, "own.csv", "CSV export of the grid        "},
          std::tuple{CResultView::kExportHtmlText, "own.html", "HTML export of the grid       "}}) {
      target = (base / file).string();
      std::ofstream("/proc/self/clear_refs") << "5";  // peak RSS from here on
      const long long before = StatusBytes("VmRSS");
      gap.Start();
      const Clock::time_point start = Clock::now();
      ChooseEntry(view, entry);
      if (!view.IsExportRunning()) bench::Fail("the export did not start");
      if (!WaitUntil(exportEnded, std::chrono::minutes(20))) bench::Fail("the export never ended");
      const double seconds = Seconds(start);
      gap.Stop();
      if (csvSeconds == 0) csvSeconds = seconds;
      const long long peak = StatusBytes("VmHWM");
      if (!std::filesystem::exists(target)) bench::Fail("the export wrote nothing");
      std::printf("%s %8.3f s   %.1f MiB   %.2fx sqlite3 -csv %s\n", label, seconds,
                  Mib(static_cast<long long>(std::filesystem::file_size(target))), seconds / peerSeconds,
                  LoadAverage().c_str());
      std::printf("  peak RSS above the filled grid %.1f MiB; longest event-loop gap %.1f ms\n", Mib(peak - before),
                  gap.LongestMs());
    }

    // ---- stop --------------------------------------------------------------
    target = (base / "own.csv").string();
    const auto keptSize = std::filesystem::file_size(target);
    const auto keptTime = std::filesystem::last_write_time(target);
    Clock::time_point stopAt{};
    QTimer::singleShot(static_cast<int>(csvSeconds * 1000 / 3), [&] {
      stopAt = Clock::now();
      frame.Router()->Execute(ID_SQL_STOP);
    });
    gap.Start();
    ChooseEntry(view, CResultView::kExportCsvText);
    if (!WaitUntil(exportEnded, std::chrono::minutes(20))) bench::Fail("the export never ended");
    gap.Stop();
    if (stopAt == Clock::time_point{}) bench::Fail("the stop command never came");
    const double stopMs = Millis(stopAt);
    const bool untouched =
        std::filesystem::file_size(target) == keptSize && std::filesystem::last_write_time(target) == keptTime;
    std::printf("stop command to export ended    %8.1f ms   existing file %s; longest event-loop gap %.1f ms %s\n",
                stopMs, untouched ? "untouched" : "REPLACED", gap.LongestMs(), LoadAverage().c_str());

    // ---- find ----------------------------------------------------------------
    CResultFindBar& bar = *view.FindBar();
    view.List()->setCurrentIndex(view.List()->Model()->index(0, 0));
    bar.Open();
    using Search = std::pair<std::string, const char*>;
    for (const auto& [text, label] : {Search{"見つからない", "find, no match (every cell)   "},
                                      Search{"row " + std::to_string(rows) + " ", "find, the last row            "}}) {
      bar.TextEdit()->setText(QString::fromStdString(text));
      view.List()->setCurrentIndex(view.List()->Model()->index(0, 0));
      gap.Start();
      const Clock::time_point start = Clock::now();
      bar.FindNext();
      if (!WaitUntil([&bar] { return !bar.IsSearching(); }, std::chrono::minutes(20))) bench::Fail("no end");
      const double seconds = Seconds(start);
      gap.Stop();
      std::printf("%s %8.3f s   longest event-loop gap %.1f ms; row %d, note \"%s\" %s\n", label, seconds,
                  gap.LongestMs(), view.List()->currentIndex().row(), bar.Note().c_str(), LoadAverage().c_str());
    }
    app.ExitInstance();
  }
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  return 0;
}

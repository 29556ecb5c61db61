// The object browser with the real main frame on the offscreen platform:
//   export  CSV export of the 10,000,000-row table of data_access_bench
//           (bench_rows) from a SQLite file through the tree's export command,
//           against `sqlite3 -csv FILE "SELECT * FROM bench_rows" > out.csv`
//           on the same file: the time until the export has ended, the peak
//           resident memory above the idle program and the longest event-loop
//           gap of the UI thread meanwhile (EventLoopGap.h);
//   stop    a second export over an existing file, stopped with the stop
//           command a third of the way in: the time from the command to the
//           export having ended, and whether the existing file is unchanged;
//   tree    filling the tree for a database of 10,000 tables, and the time
//           of each key of an incremental search in it.
// Every figure is followed by the load average when it was taken.
// Usage: tree_export_bench [rows] [tables] (defaults 10000000 and 10000); with
// TREE_BENCH_GAPS=1 every event-loop gap over 50 ms of the exports is printed.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>

#include "app/browser/TolvaneView.h"
#include "app/shell/Hints.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "app/shell/CommandIds.h"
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

void CreateManyTables(const std::string& path, int tables) {
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) bench::Fail("cannot create " + path);
  std::string sql = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;";
  for (int i = 0; i < tables; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "t%05d", i);
    sql += std::string("CREATE TABLE ") + name + " (id integer, name text);";
  }
  sql += "COMMIT;";
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) bench::Fail(sqlite3_errmsg(db));
  sqlite3_close(db);
}

void Connect(CTolvaneApp& app, CMainFrame& frame, const std::string& file) {
  CAdoDatabase& db = *frame.GetDatabase();
  if (db.IsConnected()) db.Close();
  if (!db.ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0")) bench::Fail(db.GetError());
  app.Settings().m_database = file;
}

QTreeWidgetItem* FindChild(QTreeWidgetItem* parent, const QString& text) {
  for (int i = 0; i < parent->childCount(); ++i) {
    if (parent->child(i)->text(0) == text) return parent->child(i);
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 10000000;
  const int tables = argc > 2 ? std::atoi(argv[2]) : 10000;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("vantrel_tree_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(base / "run");
  setenv("VANTREL_HOME", base.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
  setenv("VANTREL_RUNTIME_DIR", (base / "run").c_str(), 1);

  const std::string rowsFile = (base / "rows.db").string();
  const std::string tablesFile = (base / "tables.db").string();
  std::printf("creating %ld rows and %d tables...\n", rows, tables);
  bench::CreateSqlite(rowsFile, rows);
  CreateManyTables(tablesFile, tables);

  const std::string peerCsv = (base / "peer.csv").string();
  bench::TimeSqlite3Csv(rowsFile, "SELECT * FROM bench_rows", peerCsv);  // the file in the page cache for both
  const double peerSeconds = bench::TimeSqlite3Csv(rowsFile, "SELECT * FROM bench_rows", peerCsv);
  std::printf("sqlite3 -csv > out.csv        %8.3f s   %.1f MiB %s\n", peerSeconds,
              Mib(static_cast<long long>(std::filesystem::file_size(peerCsv))), LoadAverage().c_str());

  int argcQt = 1;
  char name[] = "tree_export_bench";
  char* argvQt[] = {name, nullptr};
  QApplication qapp(argcQt, argvQt);
  {
    CTolvaneApp app(base.string() + "/");
    if (!app.InitInstance()) bench::Fail("the main frame could not be created");
    CMainFrame& frame = *app.MainFrame();
    CTolvaneView& view = *frame.TreeView();
    QTreeWidget& tree = *view.Tree();
    QApplication::processEvents();

    // ---- export ----------------------------------------------------------
    Connect(app, frame, rowsFile);
    frame.GetDocument()->UpdateAllViews(nullptr, HINT_CONNECT);
    QTreeWidgetItem* table = FindChild(view.TablesRoot(), "bench_rows");
    if (table == nullptr) bench::Fail("bench_rows is not in the tree");
    tree.setCurrentItem(table);
    const std::string ownCsv = (base / "own.csv").string();
    vantrel::ui::SetFileChooserHandler([&](const vantrel::ui::FileChooserRequest&) { return ownCsv; });
    QApplication::processEvents();

    std::ofstream("/proc/self/clear_refs") << "5";  // peak RSS from here on
    const long long idle = StatusBytes("VmRSS");
    bench::EventLoopGap gap;
    // Where the long gaps fall, on request.
    Clock::time_point exportStart = Clock::now();
    Clock::time_point lastTick = exportStart;
    QTimer gapPrinter;
    gapPrinter.setTimerType(Qt::PreciseTimer);
    QObject::connect(&gapPrinter, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      const double ms = std::chrono::duration<double, std::milli>(now - lastTick).count();
      if (ms > 50) std::printf("  gap %.0f ms ending at %.0f ms\n", ms, Millis(exportStart));
      lastTick = now;
    });
    if (std::getenv("TREE_BENCH_GAPS") != nullptr) gapPrinter.start(1);
    // The export ends when the frame is no longer busy with it (at once
    // where the command itself waits until the file is written).
    const auto exportEnded = [&frame] { return !frame.IsBusy(); };
    gap.Start();
    const Clock::time_point start = Clock::now();
    exportStart = lastTick = start;
    view.ExportTable(ExportFormat::Csv);
    if (!WaitUntil(exportEnded, std::chrono::minutes(10))) bench::Fail("the export never ended");
    const double ownSeconds = Seconds(start);
    gap.Stop();
    const long long peak = StatusBytes("VmHWM");
    if (!std::filesystem::exists(ownCsv)) bench::Fail("the export wrote nothing");
    std::printf("CSV export through the tree   %8.3f s   %.1f MiB   %.2fx sqlite3 -csv %s\n", ownSeconds,
                Mib(static_cast<long long>(std::filesystem::file_size(ownCsv))), ownSeconds / peerSeconds,
                LoadAverage().c_str());
    std::printf("  peak RSS above idle %.1f MiB; longest event-loop gap %.1f ms %s\n", Mib(peak - idle),
                gap.LongestMs(), LoadAverage().c_str());

    // ---- stop --------------------------------------------------------------
    // The stop command a third of the way in, over the file just written.
    const auto keptSize = std::filesystem::file_size(ownCsv);
    const auto keptTime = std::filesystem::last_write_time(ownCsv);
    Clock::time_point stopAt{};
    QTimer::singleShot(static_cast<int>(ownSeconds * 1000 / 3), [&] {
      stopAt = Clock::now();
      frame.Router()->Execute(ID_SQL_STOP);
    });
    gap.Start();
    exportStart = lastTick = Clock::now();
    view.ExportTable(ExportFormat::Csv);
    if (!WaitUntil(exportEnded, std::chrono::minutes(10))) bench::Fail("the export never ended");
    const double stopMs = Millis(stopAt);
    gap.Stop();
    if (stopAt == Clock::time_point{}) bench::Fail("the stop command never came");
    const bool untouched =
        std::filesystem::file_size(ownCsv) == keptSize && std::filesystem::last_write_time(ownCsv) == keptTime;
    std::printf("stop command to export ended  %8.1f ms   existing file %s; longest event-loop gap %.1f ms %s\n",
                stopMs, untouched ? "untouched" : "REPLACED", gap.LongestMs(), LoadAverage().c_str());

    // ---- tree of many tables ---------------------------------------------
    Connect(app, frame, tablesFile);
    const Clock::time_point fillStart = Clock::now();
    frame.GetDocument()->UpdateAllViews(nullptr, HINT_REFRESH_ALL);
    view.TablesRoot()->setExpanded(true);
    QApplication::processEvents();  // the expanded group painted
    const double fillMs = Millis(fillStart);
    std::printf("tree fill, %d tables          %8.1f ms (target <= 1000 ms)\n", view.TablesRoot()->childCount(),
                fillMs);

    tree.setFocus();
    std::vector<double> keyMs;
    const auto type = [&](const char* text) {
      tree.setCurrentItem(view.TablesRoot());
      for (const char* c = text; *c != '\0'; ++c) {
        const int key = *c >= 'a' && *c <= 'z' ? Qt::Key_A + (*c - 'a') : Qt::Key_0 + (*c - '0');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(*c)));
        const Clock::time_point keyStart = Clock::now();
        QApplication::sendEvent(&tree, &press);
        QApplication::processEvents();  // the moved selection painted
        keyMs.push_back(Millis(keyStart));
      }
    };
    type("t09999");  // walks most of the group
    type("zzz");     // matches nothing: walks every item
    double worst = 0;
    double sum = 0;
    for (double ms : keyMs) {
      worst = std::max(worst, ms);
      sum += ms;
    }
    std::printf("incremental search, %zu keys   mean %.2f ms, worst %.2f ms a key (target <= 16 ms)\n", keyMs.size(),
                sum / static_cast<double>(keyMs.size()), worst);
    app.ExitInstance();
  }
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  return 0;
}

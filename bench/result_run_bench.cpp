// A run of a query over 1,000,000 rows of six columns (the rows of
// data_access_bench) into the result grid, in-process with the real main
// frame on the offscreen platform: from the HINT_EXECUTE_SQL update to the
// completion line in the log. Prints the time, the longest gap between the
// ticks of a 5 ms timer on the UI thread during the run (the UI stall), the
// peak resident memory (VmHWM), the memory the filled grid keeps against the
// size of the same rows as CSV text, and the time of
// `sqlite3 -csv FILE "QUERY" > /dev/null` on the same file and query.
// Usage: result_run_bench [rows] (default 1000000). PostgreSQL from
// VANTREL_PG_ODBC (scripts/pg-test-server start DIR; source DIR/env); without
// it only the SQLite run is made.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/shell/Hints.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "app/workspace/FuncTabView.h"
#include "bench/BenchRows.h"
#include "bench/ProcStatus.h"
#include "db/AdoDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kQuery = "SELECT a, b, c, d, e, f FROM bench_rows ORDER BY a";

using bench::Mib;
using bench::StatusBytes;

// Runs sqlite3 -csv on the file and query with stdout going to path;
// returns the seconds it took.
double TimeSqlite3Csv(const std::string& file, const std::string& output) {
  // Unwritten output would otherwise be written twice, by both processes.
  std::fflush(stdout);
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    std::FILE* out = std::freopen(output.c_str(), "w", stdout);
    if (out == nullptr) _exit(127);
    execlp("sqlite3", "sqlite3", "-csv", file.c_str(), kQuery, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    bench::Fail("sqlite3 -csv failed (is the sqlite3 shell installed?)");
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct RunFigures {
  double seconds = 0;
  double longestTickGapMs = 0;
  int rows = 0;
};

// One run as the editor starts it; returns when the completion line is in
// the log (fails on anything else).
RunFigures Run(CMainFrame& frame) {
  CResultView* view = frame.ResultView();
  QPlainTextEdit* log = frame.FuncTabView()->LogEdit();
  const QString completion = QString::fromUtf8("SQLの実行が完了しました");
  bool completed = false;
  Clock::time_point end;
  QMetaObject::Connection watch = QObject::connect(log, &QPlainTextEdit::textChanged, [&] {
    if (!completed && log->toPlainText().contains(completion)) {
      completed = true;
      end = Clock::now();
    }
  });
  log->clear();

  Clock::time_point lastTick = Clock::now();
  double longestGap = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    longestGap = std::max(longestGap, std::chrono::duration<double, std::milli>(now - lastTick).count());
    lastTick = now;
  });
  ticker.start(5);

  const std::string sql = kQuery;
  const Clock::time_point start = Clock::now();
  lastTick = start;
  frame.GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &sql);
  // The run shows up in the log; it has failed when the worker is collected
  // without the completion line.
  while (!completed && view->IsExecThreadHeld()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  ticker.stop();
  QObject::disconnect(watch);
  if (!completed) bench::Fail("the run did not complete: " + log->toPlainText().toStdString());
  while (view->IsExecThreadHeld()) QApplication::processEvents(QEventLoop::AllEvents, 5);

  RunFigures figures;
  figures.seconds = std::chrono::duration<double>(end - start).count();
  figures.longestTickGapMs = longestGap;
  figures.rows = view->List()->GetItemCount();
  return figures;
}

void Print(const char* name, const RunFigures& figures) {
  std::printf("%-28s %8d rows %8.3f s  longest UI tick gap %6.1f ms (target <= 100 ms)\n", name, figures.rows,
              figures.seconds, figures.longestTickGapMs);
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  const std::filesystem::path base = std::filesystem::temp_directory_path() / ("vantrel_result_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(base / "run");
  setenv("VANTREL_HOME", base.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
  setenv("VANTREL_RUNTIME_DIR", (base / "run").c_str(), 1);
  const std::string file = (base / "bench.db").string();
  std::printf("creating %ld rows...\n", rows);
  bench::CreateSqlite(file, rows);

  const std::string csv = (base / "out.csv").string();
  TimeSqlite3Csv(file, csv);  // the file in the page cache for both readers
  const double sqlite3Seconds = TimeSqlite3Csv(file, "/dev/null");
  TimeSqlite3Csv(file, csv);
  const long long csvBytes = static_cast<long long>(std::filesystem::file_size(csv));
  std::printf("sqlite3 -csv > /dev/null      %8.3f s   CSV text %.1f MiB\n", sqlite3Seconds, Mib(csvBytes));

  int argcQt = 1;
  char name[] = "result_run_bench";
  char* argvQt[] = {name, nullptr};
  QApplication qapp(argcQt, argvQt);
  {
    CTolvaneApp app(base.string() + "/");
    if (!app.InitInstance()) bench::Fail("the main frame could not be created");
    CMainFrame& frame = *app.MainFrame();
    QApplication::processEvents();

    CAdoDatabase& db = *frame.GetDatabase();
    if (!db.ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0")) bench::Fail(db.GetError());
    const long long before = StatusBytes("VmRSS");
    const RunFigures first = Run(frame);
    const long long filled = StatusBytes("VmRSS");
    Print("SQLite, empty grid", first);
    std::printf("  run : sqlite3 -csv = %.2fx (target <= 2x)\n", first.seconds / sqlite3Seconds);
    std::printf("  grid memory %.1f MiB = %.2fx the CSV text (target <= 2.5x)\n", Mib(filled - before),
                static_cast<double>(filled - before) / static_cast<double>(csvBytes));
    // Again over a full grid, as a refresh does: the old rows go first.
    const RunFigures second = Run(frame);
    Print("SQLite, over a full grid", second);
    std::printf("  run : sqlite3 -csv = %.2fx (target <= 2x)\n", second.seconds / sqlite3Seconds);
    db.Close();

    const char* pg = std::getenv("VANTREL_PG_ODBC");
    if (pg == nullptr || *pg == '\0') {
      std::printf("VANTREL_PG_ODBC not set: PostgreSQL run skipped\n");
    } else {
      {
        bench::PlainOdbc odbc(pg);
        bench::CreatePg(odbc, rows);
      }
      if (!db.ConnectODBC(pg, "", "", "")) bench::Fail(db.GetError());
      const RunFigures pgRun = Run(frame);
      Print("PostgreSQL/ODBC", pgRun);
      std::printf("  run : sqlite3 -csv on the SQLite file = %.2fx\n", pgRun.seconds / sqlite3Seconds);
    }
    std::printf("peak RSS (VmHWM) %.1f MiB\n", Mib(StatusBytes("VmHWM")));
    app.ExitInstance();
  }
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  return 0;
}

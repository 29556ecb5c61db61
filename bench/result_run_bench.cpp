// A run of the plain query over 1,000,000 rows (or as many as asked) of six
// columns (the rows of data_access_bench) into the result grid, in-process
// with the real main frame on the offscreen platform: from the
// HINT_EXECUTE_SQL update to the completion line in the log. Prints the
// time, the time until the first rows are in the grid, the longest gap
// between the ticks of a 5 ms timer on the UI thread during the run (the UI
// stall), the pages the run touched for the first time, the memory the filled grid keeps against the size of the same rows
// as CSV text, select all with copy (its stall and its extra memory), the
// steps of scrolling to the last row and back, and the peak resident memory
// of a PostgreSQL run. The references, from the same run: a plain loop over
// sqlite3_step that keeps every value as text in memory, and
// `sqlite3 -csv FILE "QUERY" > /dev/null` on the same file and query.
// Usage: result_run_bench [rows] (default 1000000). PostgreSQL from
// VANTREL_PG_ODBC (scripts/pg-test-server start DIR; source DIR/env); without
// it only the SQLite run is made. With VANTREL_BENCH_GAPS=MS, every gap of a
// run over MS (default 30) ms is printed with its start and end on the
// monotonic clock.

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sqlite3.h>

#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/shell/CommandIds.h"
#include "app/shell/Hints.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "app/workspace/FuncTabView.h"
#include "app/workspace/SqlEditCtrl.h"
#include "bench/BenchRows.h"
#include "bench/ProcStatus.h"
#include "db/AdoDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;

// No ORDER BY: a sort would hide the cost of reading on both sides.
const char* const kQuery = "SELECT a, b, c, d, e, f FROM bench_rows";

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

// The reference: every value of the query as text in one block of memory,
// with the end of each value. Returns the seconds it took.
double TimePlainLoop(const std::string& file) {
  const Clock::time_point start = Clock::now();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) bench::Fail("cannot open " + file);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, kQuery, -1, &statement, nullptr) != SQLITE_OK) bench::Fail(sqlite3_errmsg(db));
  std::string text;
  std::vector<std::size_t> ends;
  const int columns = sqlite3_column_count(statement);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      const unsigned char* value = sqlite3_column_text(statement, c);
      if (value != nullptr) text.append(reinterpret_cast<const char*>(value), sqlite3_column_bytes(statement, c));
      ends.push_back(text.size());
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (ends.empty()) bench::Fail("the plain loop read nothing");
  return seconds;
}

// Sets the peak resident memory (VmHWM) back to the current one.
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

struct RunFigures {
  double seconds = 0;
  double firstRowsSeconds = -1;
  double longestTickGapMs = 0;
  // The most processor time the UI thread used between two ticks: the gap
  // as an idle machine would show it, since on a busy one the gaps also hold
  // the time the thread waited for a processor.
  double longestTickCpuMs = 0;
  int rows = 0;
  // Pages touched for the first time during the run, by every thread: each
  // costs a trip to the kernel, which on a virtual machine is dear enough to
  // make the run's time depend on how much fresh memory it gets.
  long long pageFaults = 0;
};

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

long long MinorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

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
  double lastTickCpu = ThreadCpuMs();
  double longestCpu = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  const char* const traceSetting = std::getenv("VANTREL_BENCH_GAPS");
  const bool traceGaps = traceSetting != nullptr;
  const double traceFromMs = traceGaps && std::atof(traceSetting) > 0 ? std::atof(traceSetting) : 30;
  Clock::time_point firstRows{};
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    const double cpu = ThreadCpuMs();
    if (firstRows == Clock::time_point{} && view->List()->GetItemCount() > 0) firstRows = now;
    const double gapMs = std::chrono::duration<double, std::milli>(now - lastTick).count();
    longestGap = std::max(longestGap, gapMs);
    longestCpu = std::max(longestCpu, cpu - lastTickCpu);
    // The monotonic clock perf can stamp its samples with (perf record -k
    // CLOCK_MONOTONIC), to match them to a gap.
    if (traceGaps && gapMs > traceFromMs) {
      std::printf("  gap %.1f ms (%.1f ms processor) from %.6f to %.6f s\n", gapMs, cpu - lastTickCpu,
                  std::chrono::duration<double>(lastTick.time_since_epoch()).count(),
                  std::chrono::duration<double>(now.time_since_epoch()).count());
    }
    lastTick = now;
    lastTickCpu = cpu;
  });
  ticker.start(5);

  const std::string sql = kQuery;
  const long long faultsBefore = MinorPageFaults();
  const Clock::time_point start = Clock::now();
  lastTick = start;
  lastTickCpu = ThreadCpuMs();
  frame.GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &sql);
  // The run shows up in the log; it has failed when the worker is collected
  // without the completion line.
  while (!completed && view->IsExecThreadHeld()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  ticker.stop();
  QObject::disconnect(watch);
  if (!completed) bench::Fail("the run did not complete: " + log->toPlainText().toStdString());
  while (view->IsExecThreadHeld()) QApplication::processEvents(QEventLoop::AllEvents, 5);

  if (traceGaps) {
    std::printf("  run from %.6f to %.6f s\n", std::chrono::duration<double>(start.time_since_epoch()).count(),
                std::chrono::duration<double>(end.time_since_epoch()).count());
  }
  RunFigures figures;
  figures.pageFaults = MinorPageFaults() - faultsBefore;
  figures.seconds = std::chrono::duration<double>(end - start).count();
  figures.longestTickGapMs = longestGap;
  figures.longestTickCpuMs = longestCpu;
  if (firstRows != Clock::time_point{}) figures.firstRowsSeconds = std::chrono::duration<double>(firstRows - start).count();
  figures.rows = view->List()->GetItemCount();
  return figures;
}

void Print(const char* name, const RunFigures& figures) {
  std::printf("%-28s %8d rows %8.3f s  first rows after %.3f s  longest UI tick gap %6.1f ms (target <= 50 ms)\n",
              name, figures.rows, figures.seconds, figures.firstRowsSeconds, figures.longestTickGapMs);
  std::printf("  longest UI thread processor time between ticks %.1f ms (the gap on an idle machine)\n",
              figures.longestTickCpuMs);
  std::printf("  page faults during the run %lld (%.1f MiB of fresh pages)\n", figures.pageFaults,
              Mib(figures.pageFaults * sysconf(_SC_PAGESIZE)));
}

// A stop while the rows still stream: after `longest`, or a third of the time
// a whole run took where that is sooner, so that a small row count still
// stops a run in progress.
std::chrono::milliseconds StopAfter(std::chrono::seconds longest, const RunFigures& wholeRun) {
  const auto third = std::chrono::milliseconds(static_cast<long long>(wholeRun.seconds * 1000 / 3));
  return std::min<std::chrono::milliseconds>(longest, third);
}

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The plain query stopped by the stop command after `after` of streaming:
// the time from the command until the stop line is in the log and the worker
// has gone, which is when the session takes the next statement.
void MeasureStop(CMainFrame& frame, const char* name, std::chrono::milliseconds after) {
  CResultView* view = frame.ResultView();
  QPlainTextEdit* log = frame.FuncTabView()->LogEdit();
  const QString stopped = QString::fromUtf8("SQLの実行を中止しました。");
  log->clear();
  const std::string sql = kQuery;
  frame.GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &sql);
  const Clock::time_point started = Clock::now();
  while (Clock::now() - started < after && view->IsExecThreadHeld()) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  if (!view->IsExecThreadHeld()) bench::Fail(std::string(name) + ": the run ended before the stop");
  const int rowsAtStop = view->List()->GetItemCount();
  const Clock::time_point command = Clock::now();
  frame.OnCommand(ID_SQL_STOP);
  while (view->IsExecThreadHeld() || !log->toPlainText().contains(stopped)) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (Clock::now() - command > std::chrono::seconds(60)) bench::Fail(std::string(name) + ": no stop in 60 s");
  }
  std::printf("  stop %.1f s into the run (%d rows shown): stopped after %.1f ms (target <= 1000 ms)\n",
              std::chrono::duration<double>(command - started).count(), rowsAtStop, Milliseconds(command));
}

// Select all and copy as the user does it, until the text is on the
// clipboard: the longest gap between ticks of a 1 ms timer is the stall the
// user feels. Extra memory: the peak over the memory before, against the
// copied text.
void MeasureCopy(CMainFrame& frame) {
  CResultView* view = frame.ResultView();
  view->List()->SelectAllRows();
  QGuiApplication::clipboard()->clear();
  QApplication::processEvents();
  ResetPeak();
  const long long before = StatusBytes("VmRSS");
  Clock::time_point lastTick = Clock::now();
  double longestGap = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  const bool traceGaps = std::getenv("VANTREL_BENCH_GAPS") != nullptr;
  double lastTickCpu = ThreadCpuMs();
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    const double gapMs = std::chrono::duration<double, std::milli>(now - lastTick).count();
    const double cpu = ThreadCpuMs();
    longestGap = std::max(longestGap, gapMs);
    if (traceGaps && gapMs > 30) {
      std::printf("  copy gap %.1f ms (%.1f ms processor) from %.6f to %.6f s\n", gapMs, cpu - lastTickCpu,
                  std::chrono::duration<double>(lastTick.time_since_epoch()).count(),
                  std::chrono::duration<double>(now.time_since_epoch()).count());
    }
    lastTick = now;
    lastTickCpu = cpu;
  });
  ticker.start(1);
  const Clock::time_point start = Clock::now();
  lastTick = start;
  view->OnCommand(ID_EDIT_COPY);
  const auto placed = [] {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
  };
  while (!placed()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  const double ms = Milliseconds(start);
  ticker.stop();
  longestGap = std::max(longestGap, Milliseconds(lastTick));
  const long long peak = StatusBytes("VmHWM");
  const long long textBytes = static_cast<long long>(view->List()->GetCopyText().size());
  std::printf("  select all + copy: %.1f ms until on the clipboard, longest UI tick gap %.1f ms (target <= 50 ms); "
              "extra memory %.1f MiB = %.2fx the %.1f MiB text (target <= 1.5x)\n",
              ms, longestGap, Mib(peak - before),
              static_cast<double>(peak - before) / static_cast<double>(std::max(textBytes, 1LL)), Mib(textBytes));
  QGuiApplication::clipboard()->clear();
  view->List()->clearSelection();
}

// Scrolling to the last row and back, each step painted at once.
void MeasureScroll(CMainFrame& frame) {
  CMarkListCtrl* list = frame.ResultView()->List();
  double longest = 0;
  for (int round = 0; round < 3; ++round) {
    for (bool bottom : {true, false}) {
      const Clock::time_point start = Clock::now();
      if (bottom) {
        list->scrollToBottom();
      } else {
        list->scrollToTop();
      }
      list->viewport()->repaint();
      longest = std::max(longest, Milliseconds(start));
    }
  }
  std::printf("  scroll to the last row and back: longest step %.2f ms (target <= 16 ms)\n", longest);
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
  std::filesystem::remove(csv);
  std::printf("sqlite3 -csv > /dev/null      %8.3f s   CSV text %.1f MiB\n", sqlite3Seconds, Mib(csvBytes));
  const double loopSeconds = TimePlainLoop(file);
  std::printf("plain sqlite3_step loop       %8.3f s   (every value kept as text)\n", loopSeconds);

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
    std::printf("  run : plain loop = %.2fx (target <= 1.2x); run : sqlite3 -csv = %.2fx (target <= 1.5x)\n",
                first.seconds / loopSeconds, first.seconds / sqlite3Seconds);
    const long long gridBytes = filled - before;
    std::printf("  grid memory %.1f MiB = %.2fx the CSV text (target <= 1.3x)\n", Mib(gridBytes),
                static_cast<double>(gridBytes) / static_cast<double>(csvBytes));
    MeasureScroll(frame);
    MeasureCopy(frame);
    MeasureStop(frame, "SQLite", StopAfter(std::chrono::seconds(2), first));
    // Again over a full grid, as a refresh does: the old rows go first.
    const RunFigures second = Run(frame);
    Print("SQLite, over a full grid", second);
    std::printf("  run : plain loop = %.2fx; run : sqlite3 -csv = %.2fx\n", second.seconds / loopSeconds,
                second.seconds / sqlite3Seconds);
    db.Close();

    if (const char* pg = bench::PgConnectionString("PostgreSQL run")) {
      bench::CreatePg(pg, rows);
      if (!db.ConnectODBC(pg, "", "", "")) bench::Fail(db.GetError());
      // The grid of the last run goes first, so that the peak is this run's.
      frame.GetDocument()->UpdateAllViews(nullptr, HINT_DISCONNECT, nullptr);
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::seconds(3));  // the old rows are freed on a thread of their own
      malloc_trim(0);  // and given back, so that this run's memory shows
      const long long pgBefore = StatusBytes("VmRSS");
      ResetPeak();
      const RunFigures pgRun = Run(frame);
      const long long pgGrid = StatusBytes("VmRSS") - pgBefore;
      const long long pgPeak = StatusBytes("VmHWM") - pgBefore;
      Print("PostgreSQL/ODBC", pgRun);
      std::printf("  run : sqlite3 -csv on the SQLite file = %.2fx\n", pgRun.seconds / sqlite3Seconds);
      std::printf("  peak memory of the run %.1f MiB = grid %.1f MiB + %.1f MiB (target <= grid + 100 MiB)\n",
                  Mib(pgPeak), Mib(pgGrid), Mib(pgPeak - pgGrid));
      MeasureStop(frame, "PostgreSQL", StopAfter(std::chrono::seconds(12), pgRun));
    }
    std::printf("peak RSS (VmHWM) %.1f MiB\n", Mib(StatusBytes("VmHWM")));
    app.ExitInstance();
  }
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  return 0;
}

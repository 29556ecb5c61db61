// column_page_bench [rows]: what the window costs at the end of a run, when
// the property tab's column page describes the result, in the real main frame
// (offscreen, 1280x800). For each run: the time from the command to the
// completion line, the longest UI event-loop gap over the whole run, and the
// longest gap from the completion line until the column page shows the
// fields and the window is idle. The runs: an ORDER BY over the rows on a
// SQLite file (1,000,000 by default), a plain PostgreSQL query over the same
// rows, and `SELECT pg_sleep(60)` stopped after one second: the time from the
// stop command until the next statement has run (the session is free again).
// PostgreSQL from VANTREL_PG_ODBC (scripts/pg-test-server start DIR; source
// DIR/env); without it only the SQLite run is made.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QPlainTextEdit>

#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/shell/CommandIds.h"
#include "app/shell/Hints.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "app/workspace/ColumnPage.h"
#include "app/workspace/FuncTabView.h"
#include "app/workspace/PropertyTab.h"
#include "bench/BenchRows.h"
#include "bench/EventLoopGap.h"
#include "db/AdoDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Ms(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

struct RunEnd {
  double runMs = 0;
  double runGapMs = 0;
  double tailGapMs = 0;
  int rows = 0;
  int fields = 0;
};

bool LogHas(CMainFrame& frame, const char* text) {
  return frame.FuncTabView()->LogEdit()->toPlainText().contains(QString::fromUtf8(text));
}

// Starts the statement as the editor does and waits for `line` in the log.
RunEnd Run(CMainFrame& frame, const std::string& sql, const char* line) {
  CResultView* view = frame.ResultView();
  CColumnPage* page = frame.FuncTabView()->PropertyTab()->ColumnPage();
  frame.FuncTabView()->LogEdit()->clear();
  bench::EventLoopGap gap;
  gap.Start();
  const Clock::time_point start = Clock::now();
  frame.GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &sql);
  if (!bench::EventLoopGap::ProcessUntil([&] { return LogHas(frame, line); }, 600s)) {
    bench::Fail("no \"" + std::string(line) + "\" for " + sql + ": " +
                frame.FuncTabView()->LogEdit()->toPlainText().toStdString());
  }
  RunEnd figures;
  figures.runMs = Ms(Clock::now() - start);
  gap.Stop();
  figures.runGapMs = gap.LongestMs();
  // From the completion line on: the worker is collected and the column page
  // filled; then the window must be idle.
  gap.Start();
  bench::EventLoopGap::ProcessUntil([&] { return !view->IsExecThreadHeld(); }, 600s);
  bench::EventLoopGap::ProcessFor(200ms);
  gap.Stop();
  figures.tailGapMs = gap.LongestMs();
  figures.rows = view->List()->GetItemCount();
  figures.fields = page->GetColumnCount() - 1;
  return figures;
}

void Print(const char* name, const RunEnd& figures) {
  std::printf("%-30s %8d rows, %d fields on the column page: run %.0f ms, longest UI gap %.1f ms; "
              "after the completion line %.1f ms (target <= 50 ms)\n",
              name, figures.rows, figures.fields, figures.runMs, figures.runGapMs, figures.tailGapMs);
}

// `SELECT pg_sleep(60)` stopped after a second: the time from the stop
// command until the next statement has completed, and the longest gap then.
void MeasureStoppedSleep(CMainFrame& frame) {
  CResultView* view = frame.ResultView();
  frame.FuncTabView()->LogEdit()->clear();
  const std::string sleep = "SELECT pg_sleep(60)";
  frame.GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &sleep);
  bench::EventLoopGap::ProcessFor(1000ms);
  if (!view->IsExecThreadHeld()) bench::Fail("pg_sleep ended before the stop");
  bench::EventLoopGap gap;
  gap.Start();
  const Clock::time_point command = Clock::now();
  frame.OnCommand(ID_SQL_STOP);
  if (!bench::EventLoopGap::ProcessUntil([&] { return !view->IsExecThreadHeld(); }, 120s)) {
    bench::Fail("the stopped pg_sleep still holds the session after 120 s");
  }
  const double stoppedMs = Ms(Clock::now() - command);
  gap.Stop();
  const double stopGap = gap.LongestMs();
  const RunEnd next = Run(frame, "SELECT 1 AS one", "SQLの実行が完了しました");
  std::printf("%-30s stop to session free %.1f ms (longest UI gap %.1f ms), next statement %.0f ms, "
              "after its completion line %.1f ms (target <= 50 ms)\n",
              "pg_sleep(60) stopped at 1 s", stoppedMs, stopGap, next.runMs, next.tailGapMs);
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("vantrel_column_page_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(base / "run");
  setenv("VANTREL_HOME", base.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
  setenv("VANTREL_RUNTIME_DIR", (base / "run").c_str(), 1);
  const std::string file = (base / "bench.db").string();
  std::printf("creating %ld rows...\n", rows);
  bench::CreateSqlite(file, rows);

  int argcQt = 1;
  char name[] = "column_page_bench";
  char* argvQt[] = {name, nullptr};
  QApplication qapp(argcQt, argvQt);
  {
    CTolvaneApp app(base.string() + "/");
    if (!app.InitInstance()) bench::Fail("the main frame could not be created");
    CMainFrame& frame = *app.MainFrame();
    frame.resize(1280, 800);
    bench::EventLoopGap::ProcessFor(100ms);
    const char* done = "SQLの実行が完了しました";

    CAdoDatabase& db = *frame.GetDatabase();
    if (!db.ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0")) bench::Fail(db.GetError());
    Print("SQLite ORDER BY", Run(frame, "SELECT a, b, c, d, e, f FROM bench_rows ORDER BY e DESC", done));
    Print("SQLite one row", Run(frame, "SELECT a, b, c, d, e, f FROM bench_rows WHERE a = 1", done));
    db.Close();

    if (const char* pg = bench::PgConnectionString("PostgreSQL runs")) {
      bench::CreatePg(pg, rows);
      if (!db.ConnectODBC(pg, "", "", "")) bench::Fail(db.GetError());
      Print("PostgreSQL plain", Run(frame, "SELECT a, b, c, d, e, f FROM bench_rows", done));
      Print("PostgreSQL one row", Run(frame, "SELECT a, b, c, d, e, f FROM bench_rows WHERE a = 1", done));
      MeasureStoppedSleep(frame);
      db.Close();
    }
    app.ExitInstance();
  }
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  return 0;
}

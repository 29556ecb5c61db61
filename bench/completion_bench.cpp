// completion_bench [tables] [columns per table] [runs]: the SQL editor's
// completion list on a database of 10,000 tables and 100,000 columns (a
// SQLite file), in the real main window on the offscreen platform. Measured
// as the user feels it, as the longest time the event loop went without
// taking its next event: while the names are read on the worker, when the
// list opens after FROM, elsewhere (templates and tables) and after an
// alias's dot, and for each key that narrows it or widens it again. The
// largest figure over the runs is shown with the median, in milliseconds;
// the read's own duration too. A key should stay under 16 ms.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <stdlib.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/workspace/CompletionNames.h"
#include "app/workspace/FuncTabView.h"
#include "app/workspace/SqlEditCtrl.h"
#include "app/workspace/TemplateListCtrl.h"
#include "bench/EventLoopGap.h"
#include "db/AdoDatabase.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool MakeDatabase(const std::string& path, int tables, int columns) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  std::string sql = "BEGIN;";
  for (int t = 0; t < tables; ++t) {
    char name[32];
    std::snprintf(name, sizeof name, "t%05d", t);
    sql += "CREATE TABLE ";
    sql += name;
    sql += " (";
    for (int c = 0; c < columns; ++c) sql += (c == 0 ? "c" : ", c") + std::to_string(c) + " integer";
    sql += ");";
  }
  sql += "COMMIT;";
  const bool made = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return made;
}

struct Figures {
  std::map<std::string, std::vector<double>> gaps;
  std::vector<std::string> order;
  void Add(const std::string& action, double ms) {
    if (gaps.find(action) == gaps.end()) order.push_back(action);
    gaps[action].push_back(ms);
  }
};

// The longest event-loop gap from action until the loop has been free a while.
double Measure(const std::function<void()>& action) {
  bench::EventLoopGap gap;
  gap.Start();
  action();
  bench::EventLoopGap::ProcessFor(40ms);
  gap.Stop();
  return gap.LongestMs();
}

}  // namespace

int main(int argc, char** argv) {
  const int tables = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int columns = argc > 2 ? std::atoi(argv[2]) : 10;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char folderTemplate[] = "/tmp/completion_bench.XXXXXX";
  const char* folder = mkdtemp(folderTemplate);
  if (folder == nullptr) return 1;
  const std::string base = std::string(folder) + "/";
  setenv("VANTREL_HOME", base.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (base + "config").c_str(), 1);
  setenv("VANTREL_RUNTIME_DIR", (base + "run").c_str(), 1);
  const std::string file = base + "names.db";
  if (!MakeDatabase(file, tables, columns)) {
    std::fprintf(stderr, "could not make %s\n", file.c_str());
    return 1;
  }

  QApplication application(argc, argv);
  Figures figures;
  std::vector<double> readMs;
  {
    CTolvaneApp app(base);
    if (!app.InitInstance()) return 1;
    CMainFrame& frame = *app.MainFrame();
    frame.resize(1280, 800);
    frame.show();
    while (frame.windowHandle() == nullptr || !frame.windowHandle()->isExposed()) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    app.Settings().m_database = file;
    if (!frame.GetDatabase()->ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0")) {
      std::fprintf(stderr, "%s\n", frame.GetDatabase()->GetError());
      return 1;
    }
    CSqlEditCtrl* editor = nullptr;
    for (int tab = 0; tab < frame.FuncTabView()->TabCount() && editor == nullptr; ++tab) {
      editor = frame.FuncTabView()->SqlEdit(tab);
      if (editor != nullptr) frame.FuncTabView()->SelectTab(tab);
    }
    if (editor == nullptr) return 1;
    CTemplateListCtrl* list = editor->TemplateList();
    frame.activateWindow();
    if (!QTest::qWaitForWindowActive(&frame)) std::fprintf(stderr, "the window did not become active\n");
    editor->setFocus();
    QApplication::processEvents();
    if (!editor->hasFocus()) {
      std::fprintf(stderr, "the editor has no focus: keys would not reach the list\n");
      return 1;
    }
    const auto key = [editor](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(editor, k, m); };
    const auto setText = [editor](const char* text) {
      editor->setPlainText(QString::fromUtf8(text));
      editor->moveCursor(QTextCursor::End);
    };

    int arrived = 0;
    QObject::connect(&CCompletionNames::Instance(), &CCompletionNames::NamesArrived, [&arrived] { ++arrived; });
    for (int run = 0; run < runs; ++run) {
      // The read: asked for by Ctrl+Space, a fresh one each run (as after a
      // refresh of the tree), while the list is open.
      CCompletionNames::Instance().Reread(frame);
      setText("SELECT * FROM ");
      const int before = arrived;
      const Clock::time_point start = Clock::now();
      const double readGap = Measure([&] {
        key(Qt::Key_Space, Qt::ControlModifier);
        bench::EventLoopGap::ProcessUntil([&] { return arrived > before && list->count() >= tables; });
      });
      readMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      figures.Add("names read (longest gap while reading)", readGap);
      key(Qt::Key_Escape);

      setText("SELECT x. FROM t04321 x");
      QTextCursor cursor = editor->textCursor();
      cursor.setPosition(9);
      editor->setTextCursor(cursor);
      figures.Add("open after alias dot (columns)", Measure([&] { key(Qt::Key_Space, Qt::ControlModifier); }));
      figures.Add("key narrowing the columns", Measure([&] { key(Qt::Key_C); }));
      key(Qt::Key_Escape);

      // The list holds the columns now: opening after FROM fills it anew.
      setText("SELECT * FROM ");
      figures.Add("open after FROM (" + std::to_string(tables) + " tables)",
                  Measure([&] { key(Qt::Key_Space, Qt::ControlModifier); }));
      // Each key narrows (t, 0, 1, 2, 3) and backspace widens again.
      for (Qt::Key k : {Qt::Key_T, Qt::Key_0, Qt::Key_1, Qt::Key_2, Qt::Key_3}) {
        figures.Add("key narrowing the tables", Measure([&] { key(k); }));
      }
      for (int i = 0; i < 5; ++i) figures.Add("backspace widening the tables", Measure([&] { key(Qt::Key_Backspace); }));
      key(Qt::Key_Escape);

      setText("SELECT * FROM t00001 WHERE ");
      figures.Add("open elsewhere (templates and tables)", Measure([&] { key(Qt::Key_Space, Qt::ControlModifier); }));
      figures.Add("key narrowing templates and tables", Measure([&] { key(Qt::Key_C); }));
      key(Qt::Key_Escape);
    }
    editor->SetModified(false);
    app.ExitInstance();
  }

  const auto show = [](const char* label, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("%-46s max %7.2f ms  median %7.2f ms  (%zu)\n", label, values.back(), values[values.size() / 2],
                values.size());
  };
  std::printf("completion list, %d tables x %d columns, %d runs (offscreen)\n", tables, columns, runs);
  show("names read, Ctrl+Space to names arrived", readMs);
  for (const std::string& action : figures.order) show(action.c_str(), figures.gaps[action]);
  double load[3] = {};
  if (getloadavg(load, 3) > 0) std::printf("load average %.2f\n", load[0]);
  std::filesystem::remove_all(folder);
  return 0;
}

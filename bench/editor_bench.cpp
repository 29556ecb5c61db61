// editor_bench [lines] [runs]: the SQL editor on a large file as a user feels
// it, on the offscreen platform in a 1280x800 window. A generated SQL file of
// about 10 MB (200,000 lines by default) is opened, typed in, formatted,
// the format undone and the text saved; for each action the figure is the
// longest time the event loop went without taking its next event, from the
// action until the loop has been idle a while (so colouring, layout and
// repaint done later from the loop count too). Keys are real key events
// posted to the visible editor. The largest figure over the runs is shown,
// with the median, in milliseconds, and the load average when measured. The
// allocation settings of the program are made first, as its main does.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QWindow>

#include "app/workspace/SqlEditCtrl.h"
#include "bench/EventLoopGap.h"
#include "bench/ProcStatus.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/LargeAllocations.h"

namespace {

using namespace std::chrono_literals;

// A mixed SQL text: queries with literals, comments, bracketed names,
// numbers and a multi-line comment every so often; ~50 bytes per line.
std::string MakeSql(int lines) {
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * 52);
  for (int i = 0; i < lines; ++i) {
    switch (i % 8) {
      case 0:
        text += "SELECT id, name, [order], price, quantity, created_at FROM items i\r\n";
        break;
      case 1:
        text += "WHERE name = 'a, b' AND price > " + std::to_string(i) + " AND quantity < 100.25\r\n";
        break;
      case 2:
        text += "  -- a comment with, commas and 'quotes' that runs on for a while\r\n";
        break;
      case 3:
        text += "GROUP BY id, name ORDER BY id DESC, name ASC;\r\n";
        break;
      case 4:
        text += "/* block comment\r\n";
        break;
      case 5:
        text += "   spanning lines */ UPDATE t SET v = 1.5, w = 'text' WHERE k = 7\r\n";
        break;
      case 6:
        text += "INSERT INTO \"quoted name\" (a, b, c) VALUES (1, 'x', NULL);\r\n";
        break;
      default:
        text += "\r\n";
        break;
    }
  }
  return text;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

using bench::EventLoopGap;

// A key as the window system hands it over: press and release posted.
void PostKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

void PlaceCaret(CSqlEditCtrl& editor, int block, bool atEnd) {
  QTextCursor cursor(editor.document()->findBlockByNumber(block));
  if (atEnd) cursor.movePosition(QTextCursor::EndOfBlock);
  editor.setTextCursor(cursor);
  editor.centerCursor();
  EventLoopGap::Settle();
}

struct Figures {
  std::map<std::string, std::vector<double>> values;
  std::map<std::string, std::string> load;
  std::vector<std::string> order;
  void Add(const std::string& name, double ms) {
    if (!values.count(name)) order.push_back(name);
    values[name].push_back(ms);
    load[name] = LoadAverage();
  }
};

}  // namespace

int main(int argc, char** argv) {
  vantrel::platform::KeepLargeAllocationsMapped();
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string path = (folder / "vantrel_editor_bench.sql").string();
  const std::string savePath = (folder / "vantrel_editor_bench_saved.sql").string();
  const std::string sql = MakeSql(lines);
  if (!vantrel::files::WriteFileAtomic(path, sql)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("file: %.1f MB, %d lines, %d runs, window 1280x800\n", static_cast<double>(sql.size()) / 1e6, lines,
              runs);

  Figures figures;
  for (int run = 0; run < runs; ++run) {
    CSqlEditCtrl editor;
    editor.resize(1280, 800);
    editor.SetLineShow(1);
    editor.show();
    editor.activateWindow();
    editor.setFocus();
    EventLoopGap::WaitExposed(editor);
    EventLoopGap::Settle();

    figures.Add("open 10 MB file", EventLoopGap::ActionGap([&] {
                  if (!editor.LoadFile(path)) std::fprintf(stderr, "load failed\n");
                }));

    // Plain keys at the end and in the middle.
    PlaceCaret(editor, editor.blockCount() - 1, true);
    for (int i = 0; i < 5; ++i) {
      figures.Add("key at the end",
                  EventLoopGap::ActionGap([&] { PostKey(&editor, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }));
    }
    PlaceCaret(editor, editor.blockCount() / 2, true);
    for (int i = 0; i < 5; ++i) {
      figures.Add("key in the middle",
                  EventLoopGap::ActionGap([&] { PostKey(&editor, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }));
    }

    // The worst keys for colouring: an unclosed "/*" or "'" near the top
    // changes how every later line starts.
    PlaceCaret(editor, 2, false);
    figures.Add("'/' near the top",
                EventLoopGap::ActionGap([&] { PostKey(&editor, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/")); }));
    figures.Add("'*' after it (opens /*)", EventLoopGap::ActionGap([&] {
                  PostKey(&editor, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
                }));
    figures.Add("key inside the open comment",
                EventLoopGap::ActionGap([&] { PostKey(&editor, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }));
    figures.Add("'*' '/' closing it", EventLoopGap::ActionGap([&] {
                  PostKey(&editor, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
                  PostKey(&editor, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));
                }));
    PlaceCaret(editor, 4, false);
    figures.Add("quote near the top (opens ')", EventLoopGap::ActionGap([&] {
                  PostKey(&editor, Qt::Key_Apostrophe, Qt::NoModifier, QStringLiteral("'"));
                }));
    figures.Add("backspace removing it",
                EventLoopGap::ActionGap([&] { PostKey(&editor, Qt::Key_Backspace, Qt::NoModifier, QString()); }));

    // Format with Ctrl+Q until its result is in, then its undo.
    const int before = editor.blockCount();
    figures.Add("format (Ctrl+Q)", EventLoopGap::ActionGap([&] {
                  PostKey(&editor, Qt::Key_Q, Qt::ControlModifier, QString());
                  if (!bench::EventLoopGap::ProcessUntil([&] { return editor.blockCount() != before; }, 60s)) {
                    std::fprintf(stderr, "format gave no result\n");
                  }
                }));
    const int formatted = editor.blockCount();
    figures.Add("undo of the format (Ctrl+Z)", EventLoopGap::ActionGap([&] {
                  PostKey(&editor, Qt::Key_Z, Qt::ControlModifier, QString());
                  bench::EventLoopGap::ProcessUntil([&] { return editor.blockCount() != formatted; }, 60s);
                }));
    if (editor.blockCount() != before) std::fprintf(stderr, "undo did not restore the text\n");

    // Save to a new file: the path is the loaded file's, so it is copied.
    std::filesystem::remove(savePath);
    std::filesystem::copy_file(path, savePath);
    editor.LoadFile(savePath);
    EventLoopGap::Settle();
    PostKey(&editor, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EventLoopGap::Settle();
    figures.Add("save", EventLoopGap::ActionGap([&] {
                  if (!editor.SaveFile(false)) std::fprintf(stderr, "save failed\n");
                }));
    editor.SetModified(false);
  }

  for (const std::string& name : figures.order) {
    std::vector<double> values = figures.values[name];
    std::sort(values.begin(), values.end());
    std::printf("%-30s longest gap %8.1f ms  median %8.1f ms  (load %s)\n", name.c_str(), values.back(),
                values[values.size() / 2], figures.load[name].c_str());
  }
  std::printf("peak resident memory %.1f MB\n", static_cast<double>(bench::StatusBytes("VmHWM")) / 1e6);
  std::filesystem::remove(path);
  std::filesystem::remove(savePath);
  return 0;
}

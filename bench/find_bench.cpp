// find_bench [lines] [runs]: find and replace in the SQL editor on a 10 MB
// text (200,000 lines by default), on the offscreen platform in a 1280x800
// window. The bar is opened with Ctrl+F, a search text typed key by key,
// F3 and Shift+F3 pressed, a key typed in the text with the bar open, and
// every match replaced (Ctrl+H, 「すべて置換」), undone and redone, three
// times over in the same document.
// For each action the figure is the longest time the event loop went without
// taking its next event, from the action until the loop has been idle a
// while; the time until the count of matches is complete and until replace
// all is done are shown as well. Milliseconds; the largest over the runs,
// with the median.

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

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QWindow>

#include "app/workspace/SqlEditCtrl.h"
#include "bench/EventLoopGap.h"
#include "bench/ProcStatus.h"
#include "controls/EditorFind.h"
#include "controls/FindBar.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/LargeAllocations.h"

namespace {

using namespace std::chrono_literals;

// Mixed SQL of about 50 bytes a line, as a user's script.
std::string MakeSql(int lines) {
  static const char* const kLines[] = {
      "SELECT id, name, [order], price, quantity, created_at FROM items i\r\n",
      "WHERE name = 'a, b' AND price > 10 AND quantity < 100.25\r\n",
      "  -- a comment with, commas and 'quotes' that runs on for a while\r\n",
      "GROUP BY id, name ORDER BY id DESC, name ASC;\r\n",
      "   UPDATE t SET v = 1.5, w = 'text' WHERE k = 7\r\n",
      "INSERT INTO \"quoted name\" (a, b, c) VALUES (1, 'x', NULL);\r\n",
      "\r\n",
      "SELECT 得意先.名称 FROM 得意先 WHERE 番号 = 1;\r\n",
  };
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * 56);
  for (int i = 0; i < lines; ++i) text += kLines[i % 8];
  return text;
}

using bench::EventLoopGap;

// A key as the window system hands it over, to the widget with the focus.
void PostKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) return;
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::ShortcutOverride, key, modifiers, text));
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

// Milliseconds until done holds, the events processed meanwhile.
double Until(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  if (!bench::EventLoopGap::ProcessUntil(done, 300s)) std::fprintf(stderr, "gave up waiting\n");
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

struct Figures {
  std::map<std::string, std::vector<double>> values;
  std::vector<std::string> order;
  void Add(const std::string& name, double ms) {
    if (!values.count(name)) order.push_back(name);
    values[name].push_back(ms);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // As the program does at its start.
  vantrel::platform::KeepLargeAllocationsMapped();
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

  const std::string path = (std::filesystem::temp_directory_path() / "vantrel_find_bench.sql").string();
  const std::string sql = MakeSql(lines);
  if (!vantrel::files::WriteFileAtomic(path, sql)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("text: %.1f MB, %d lines, %d runs, window 1280x800\n", static_cast<double>(sql.size()) / 1e6, lines,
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
    if (!editor.LoadFile(path)) {
      std::fprintf(stderr, "load failed\n");
      return 1;
    }
    EventLoopGap::Settle();
    EditorFind& find = *editor.Find();
    FindBar& bar = *find.Bar();

    // The caret in the middle, so the search wraps.
    editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(editor.blockCount() / 2)));
    editor.centerCursor();
    EventLoopGap::Settle();
    figures.Add("open the bar (Ctrl+F)",
                EventLoopGap::ActionGap([&] { PostKey(Qt::Key_F, Qt::ControlModifier, QString()); }));
    for (const QChar c : QStringLiteral("quantity")) {
      figures.Add("type a key of the search",
                  EventLoopGap::ActionGap([&] { PostKey(c.unicode(), Qt::NoModifier, QString(c)); }));
    }
    // A search text with a match on every other line, counted from scratch.
    bar.FindEdit()->clear();
    EventLoopGap::Settle();
    double total = 0;
    figures.Add("type 'n' (a match on most lines)", EventLoopGap::ActionGap([&] {
                  PostKey(Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
                  total = Until([&] { return find.IsComplete() && !bar.FindText().isEmpty(); });
                }));
    figures.Add("  until every 'n' is counted", total);
    bar.FindEdit()->setText(QStringLiteral("得意先"));
    Until([&] { return find.IsComplete(); });
    EventLoopGap::Settle();
    for (int i = 0; i < 5; ++i) {
      figures.Add("F3", EventLoopGap::ActionGap([&] { PostKey(Qt::Key_F3, Qt::NoModifier, QString()); }));
      figures.Add("Shift+F3", EventLoopGap::ActionGap([&] { PostKey(Qt::Key_F3, Qt::ShiftModifier, QString()); }));
    }
    // A key in the text with the bar open: the matches follow it.
    editor.setFocus();
    editor.moveCursor(QTextCursor::EndOfLine);
    for (int i = 0; i < 5; ++i) {
      figures.Add("key in the text, bar open",
                  EventLoopGap::ActionGap([&] { PostKey(Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }));
    }

    // Replace every "name" (three of every eight lines, twice or thrice),
    // then every "名前" back and again forward in the same document, each
    // undone and redone: a document that has been through a replace all
    // holds more pieces and undo steps than a fresh one.
    PostKey(Qt::Key_H, Qt::ControlModifier, QString());
    EventLoopGap::Settle();
    const QKeyCombination redoKey = QKeySequence(QKeySequence::Redo)[0];
    const QString passes[][2] = {{QStringLiteral("name"), QStringLiteral("名前")},
                                 {QStringLiteral("名前"), QStringLiteral("name")},
                                 {QStringLiteral("name"), QStringLiteral("名前")}};
    const char* const ordinals[] = {"1st", "2nd", "3rd"};
    for (int pass = 0; pass < 3; ++pass) {
      const std::string ordinal = ordinals[pass];
      bar.FindEdit()->setFocus();
      bar.FindEdit()->setText(passes[pass][0]);
      bar.ReplaceEdit()->setText(passes[pass][1]);
      Until([&] { return find.IsComplete(); });
      EventLoopGap::Settle();
      const std::size_t count = find.Matches().size();
      const QString before = editor.RawText();
      double replaceTotal = 0;
      figures.Add(ordinal + " replace all (" + std::to_string(count) + " matches)", EventLoopGap::ActionGap([&] {
                    bar.ReplaceAllButton()->click();
                    replaceTotal = Until([&] { return !find.IsReplacingAll(); });
                  }));
      figures.Add("  " + ordinal + ": until it is done", replaceTotal);
      const QString after = editor.RawText();
      QString expected = before;
      expected.replace(passes[pass][0], passes[pass][1]);
      if (after != expected) std::fprintf(stderr, "%s replace all gave a wrong text\n", ordinal.c_str());
      editor.setFocus();
      figures.Add("  " + ordinal + ": its undo (Ctrl+Z)", EventLoopGap::ActionGap([&] {
                    PostKey(Qt::Key_Z, Qt::ControlModifier, QString());
                    Until([&] { return !editor.IsFormatting(); });
                  }));
      if (editor.RawText() != before) std::fprintf(stderr, "%s undo did not restore the text\n", ordinal.c_str());
      figures.Add("  " + ordinal + ": its redo", EventLoopGap::ActionGap([&] {
                    PostKey(redoKey.key(), redoKey.keyboardModifiers(), QString());
                    Until([&] { return !editor.IsFormatting(); });
                  }));
      if (editor.RawText() != after) std::fprintf(stderr, "%s redo did not restore the text\n", ordinal.c_str());
    }
    editor.SetModified(false);
  }

  for (const std::string& name : figures.order) {
    std::vector<double> values = figures.values[name];
    std::sort(values.begin(), values.end());
    std::printf("%-40s longest %9.1f ms  median %9.1f ms\n", name.c_str(), values.back(), values[values.size() / 2]);
  }
  std::printf("peak resident memory %.1f MB\n", static_cast<double>(bench::StatusBytes("VmHWM")) / 1e6);
  std::filesystem::remove(path);
  return 0;
}

// editor_bench [lines] [runs]: the SQL editor on a large file, on the
// offscreen platform. Loads a generated SQL file of about 10 MB (200,000
// lines by default) into the editor with colouring and gutter on and paints it
// once, and does the same with a bare QPlainTextEdit for reference; then
// formats the text, times single keystrokes (key, re-colouring, gutter and
// repaint) at the end and in the middle of the file, and opening the
// completion list. Figures are medians over the runs, in milliseconds.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QWindow>

#include "app/workspace/SqlEditCtrl.h"
#include "app/workspace/SqlFormatter.h"
#include "app/workspace/TemplateListCtrl.h"
#include "bench/ProcStatus.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/TextCodec.h"

namespace {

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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double TimeMs(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Until the window is on the (offscreen) screen, so that painting happens.
void WaitExposed(QWidget& widget) {
  for (int i = 0; i < 1000 && (widget.windowHandle() == nullptr || !widget.windowHandle()->isExposed()); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// One keystroke as a user types it: press and release, then the paint.
void TypeKey(QWidget* target, QWidget* paint) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  paint->repaint();
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

  const std::string path = (std::filesystem::temp_directory_path() / "vantrel_editor_bench.sql").string();
  const std::string sql = MakeSql(lines);
  if (!vantrel::files::WriteFileAtomic(path, sql)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("file: %s, %.1f MB, %d lines, %d runs\n", path.c_str(), static_cast<double>(sql.size()) / 1e6, lines,
              runs);

  std::vector<double> openComment, closeComment, plainReplace, formatText, plainLoad, editorLoad, format, keyEnd, keyMiddle, completion;
  for (int run = 0; run < runs; ++run) {
    {
      // Reference: the same file read, decoded and shown by the bare widget.
      QPlainTextEdit plain;
      plain.resize(900, 700);
      plain.setLineWrapMode(QPlainTextEdit::NoWrap);
      plain.show();
      WaitExposed(plain);
      plainLoad.push_back(TimeMs([&] {
        std::string bytes;
        vantrel::files::ReadWholeFile(path, bytes);
        plain.setPlainText(QString::fromStdString(vantrel::codec::ToLf(vantrel::codec::DecodeFileText(bytes))));
        plain.repaint();
      }));
      // The same replacement of the whole text as one undo step that Format
      // makes, without formatter or colouring.
      const QString formatted = FormatSql(plain.toPlainText());
      plainReplace.push_back(TimeMs([&] {
        QTextCursor cursor(plain.document());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(formatted);
        cursor.endEditBlock();
        plain.repaint();
      }));
    }
    CSqlEditCtrl editor;
    editor.resize(900, 700);
    editor.SetLineShow(1);
    editor.show();
    WaitExposed(editor);
    editorLoad.push_back(TimeMs([&] {
      editor.LoadFile(path);
      editor.repaint();
    }));

    // Keystrokes: a few at the end, a few in the middle; the first of each
    // series pays for laying out the place, so the median is what typing feels.
    std::vector<double> ends, middles;
    const int before = editor.document()->characterCount();
    editor.moveCursor(QTextCursor::End);
    for (int i = 0; i < 15; ++i) ends.push_back(TimeMs([&] { TypeKey(&editor, &editor); }));
    QTextCursor middle(editor.document()->findBlockByNumber(editor.blockCount() / 2));
    middle.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(middle);
    editor.centerCursor();
    for (int i = 0; i < 15; ++i) middles.push_back(TimeMs([&] { TypeKey(&editor, &editor); }));
    if (editor.document()->characterCount() != before + 30) std::fprintf(stderr, "keystrokes were not typed\n");
    keyEnd.push_back(Median(ends));
    keyMiddle.push_back(Median(middles));

    // The worst keystroke for colouring: "/*" typed at the top turns every
    // later line into comment, so every block's state is worked out anew.
    editor.moveCursor(QTextCursor::Start);
    const auto typeText = [&](const QString& text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
      QApplication::sendEvent(&editor, &press);
      editor.repaint();
    };
    typeText(QStringLiteral("/"));
    openComment.push_back(TimeMs([&] { typeText(QStringLiteral("*")); }));
    closeComment.push_back(TimeMs([&] { typeText(QStringLiteral("/")); }));
    editor.undo();
    editor.undo();
    editor.undo();

    completion.push_back(TimeMs([&] {
      editor.ShowTemplateList();
      editor.TemplateList()->repaint();
    }));
    editor.TemplateList()->hide();

    const QString whole = editor.toPlainText();
    formatText.push_back(TimeMs([&] { FormatSql(whole); }));
    format.push_back(TimeMs([&] {
      editor.Format();
      editor.repaint();
    }));
    editor.SetModified(false);
  }
  const double plain = Median(plainLoad);
  const double loaded = Median(editorLoad);
  std::printf("load+first paint, bare QPlainTextEdit   : %8.1f ms\n", plain);
  std::printf("load+first paint, SQL editor            : %8.1f ms  (%.2f x bare)\n", loaded, loaded / plain);
  std::printf("format, the formatter on the text alone : %8.1f ms\n", Median(formatText));
  std::printf("format, whole command (undo step, paint): %8.1f ms\n", Median(format));
  std::printf("format, bare QPlainTextEdit replace all : %8.1f ms\n", Median(plainReplace));
  std::printf("keystroke at the end                    : %8.2f ms\n", Median(keyEnd));
  std::printf("keystroke in the middle                 : %8.2f ms\n", Median(keyMiddle));
  std::printf("keystroke typing /* at the top          : %8.2f ms\n", Median(openComment));
  std::printf("next keystroke there (/*/)              : %8.2f ms\n", Median(closeComment));
  std::printf("open completion list                    : %8.2f ms\n", Median(completion));
  std::printf("peak resident memory                    : %8.1f MB\n",
              static_cast<double>(bench::StatusBytes("VmHWM")) / 1e6);
  std::filesystem::remove(path);
  return 0;
}

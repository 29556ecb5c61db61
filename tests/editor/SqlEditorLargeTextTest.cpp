// The SQL editor on texts large enough that it works in the background:
// colouring worked out in slices, formatting on a worker, files read and
// written beside the event loop. Each test waits for that work to finish and
// then checks the result the user sees.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMoveEvent>
#include <QMenu>
#include <QTest>
#include <QTextBlock>

#include "app/shell/CommandIds.h"
#include "app/workspace/SqlEditCtrl.h"
#include "app/workspace/SqlFormatter.h"
#include "app/workspace/SqlHighlighter.h"
#include "controls/EditorText.h"
#include "platform/core/TextCodec.h"
#include "platform/docview/CommandState.h"
#include "tests/editor/EditorTest.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/FolderFiles.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RuntimeFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

namespace {

using vantrel::test::QtTestApp;

class SqlEditorLargeTextTest : public vantrel::test::EditorTest {
 protected:
  // Processes events until done holds; false after a minute without.
  static bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > 60000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }
  bool WaitColoured() { return WaitFor([&] { return m_editor->Highlighter()->IsUpToDate(); }); }

  void SetText(const std::string& text) {
    m_editor->setPlainText(QString::fromStdString(text));
    ASSERT_TRUE(WaitColoured());
    m_editor->SetModified(false);
  }
  // Inserts text at column of line (both from 0) without moving the view.
  void InsertAt(int line, int column, const char* text) {
    QTextCursor cursor(m_editor->document()->findBlockByNumber(line));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    cursor.insertText(QString::fromUtf8(text));
  }
  // The colour role of line's first character once the line is on screen;
  // -1 for no colour.
  int RoleOnScreen(int line) {
    QTextCursor cursor(m_editor->document()->findBlockByNumber(line));
    m_editor->setTextCursor(cursor);
    m_editor->centerCursor();
    QCoreApplication::processEvents();
    const auto formats = m_editor->document()->findBlockByNumber(line).layout()->formats();
    for (const auto& range : formats) {
      if (range.start != 0) continue;
      for (int role = 0; role < SqlHighlighter::kRoleCount; ++role) {
        if (range.format == m_editor->Highlighter()->Format(static_cast<SqlHighlighter::Role>(role))) return role;
      }
    }
    return -1;
  }
  bool Enabled(int id) {
    vantrel::docview::CommandState state(id);
    EXPECT_TRUE(m_editor->OnUpdateCommand(state));
    return state.IsEnabled();
  }

};

// The line counts of an editor's text each time the gutter's width changed
// while the log lived, seen as moves of the text area's left edge. The
// narrower or wider text area lays every line out again, which on a large
// text takes longer than a frame: it may come before a large text goes in
// or after it is in, never while it goes in.
class GutterLog : public QObject {
 public:
  explicit GutterLog(CSqlEditCtrl& editor) : m_editor(editor) { editor.viewport()->installEventFilter(this); }
  const std::vector<int>& LineCounts() const { return m_lineCounts; }
  void Clear() { m_lineCounts.clear(); }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::Move) return false;
    const auto* move = static_cast<const QMoveEvent*>(event);
    if (move->oldPos().x() != move->pos().x()) m_lineCounts.push_back(m_editor.blockCount());
    return false;
  }

 private:
  CSqlEditCtrl& m_editor;
  std::vector<int> m_lineCounts;
};

// The gutter width for a text of lines lines.
int GutterWidthFor(const CSqlEditCtrl& editor, int lines) {
  return QFontMetrics(editor.EditorFont()).horizontalAdvance(LineNumberedEdit::NumberText(lines + 1, 4)) + 2;
}

std::string RepeatLines(const std::string& line, int count) {
  std::string text;
  text.reserve(line.size() * static_cast<std::size_t>(count) + count);
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

// ---- colouring --------------------------------------------------------------

TEST_F(SqlEditorLargeTextTest, LaterLinesFollowACommentOpenedAndClosedAboveOnceTheSlicesAreDone) {
  constexpr int kLines = 20000;
  SetText(RepeatLines("SELECT 1", kLines));
  constexpr int kComment = SqlHighlighter::kComment;
  constexpr int kKeyword = SqlHighlighter::kKeyword;

  // Opened at the top: every later line is comment, on screen and off it.
  m_editor->setTextCursor(QTextCursor(m_editor->document()->findBlockByNumber(5000)));
  m_editor->centerCursor();
  InsertAt(0, 0, "/*");
  ASSERT_TRUE(WaitColoured());
  EXPECT_EQ(RoleOnScreen(5000), kComment);
  EXPECT_EQ(RoleOnScreen(kLines - 1), kComment);

  // Closed again: keywords again.
  InsertAt(0, 2, "*/");
  ASSERT_TRUE(WaitColoured());
  EXPECT_EQ(RoleOnScreen(5000), kKeyword);
  EXPECT_EQ(RoleOnScreen(kLines - 1), kKeyword);

  // Edits made while the slices still run, before and after the point they
  // reached: each is taken into account. Comments nest here, so the new
  // "/*" in front of "/**/" leaves one open.
  InsertAt(0, 0, "/*");
  InsertAt(12000, 0, "*/");
  InsertAt(3000, 0, "'");
  ASSERT_TRUE(WaitColoured());
  EXPECT_EQ(RoleOnScreen(1), kComment);
  EXPECT_EQ(RoleOnScreen(3000), kComment);
  EXPECT_EQ(RoleOnScreen(11999), kComment);
  EXPECT_EQ(RoleOnScreen(12000), kComment);
  EXPECT_EQ(RoleOnScreen(12001), kKeyword);
  EXPECT_EQ(RoleOnScreen(kLines - 1), kKeyword);

  // The closing mark removed: the rest is comment again, also when an edit
  // above that changes no state follows while the slices run.
  QTextCursor close(m_editor->document()->findBlockByNumber(12000));
  close.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 2);
  close.removeSelectedText();
  InsertAt(10, 0, "x");
  ASSERT_TRUE(WaitColoured());
  EXPECT_EQ(RoleOnScreen(12001), kComment);
  EXPECT_EQ(RoleOnScreen(kLines - 1), kComment);
}

// ---- formatting ---------------------------------------------------------------

TEST_F(SqlEditorLargeTextTest, FormattingALargeTextIsOneUndoStepAndTypingMeanwhileWins) {
  const std::string original = RepeatLines("SELECT a, b FROM t WHERE x = 'p, q' AND y = 2", 2000);
  SetText(original);
  const QString expected = FormatSql(QString::fromStdString(original));

  m_editor->moveCursor(QTextCursor::End);
  QTest::keyClick(m_editor.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(m_editor->IsFormatting());
  EXPECT_FALSE(Enabled(ID_SQL_FORMAT));
  ASSERT_TRUE(WaitFor([&] { return !m_editor->IsFormatting(); }));
  EXPECT_EQ(m_editor->Text(), expected.toStdString());
  EXPECT_TRUE(Enabled(ID_SQL_FORMAT));

  // One undo takes the whole format back, exactly, and one redo does it again.
  QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return !m_editor->IsFormatting(); }));
  EXPECT_EQ(m_editor->Text(), original);
  EXPECT_FALSE(m_editor->document()->isUndoAvailable());
  QTest::keyClick(m_editor.get(), Qt::Key_Y, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return !m_editor->IsFormatting(); }));
  EXPECT_EQ(m_editor->Text(), expected.toStdString());
  // Typing after the format and undoing it leaves the format one step.
  QTest::keyClicks(m_editor.get(), "x");
  QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(m_editor->Text(), expected.toStdString());
  QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return !m_editor->IsFormatting(); }));
  EXPECT_EQ(m_editor->Text(), original);

  // The right-click menu's undo and redo also take the format as one change.
  QTest::keyClick(m_editor.get(), Qt::Key_Q, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return !m_editor->IsFormatting(); }));
  ASSERT_EQ(m_editor->Text(), expected.toStdString());
  // As the user opens it: a new menu each time, its entries enabled as the
  // document stands then.
  const auto choose = [this](const char* name) {
    const std::unique_ptr<QMenu> menu(m_editor->CreateContextMenu(QPoint(5, 5)));
    for (QAction* action : menu->actions()) {
      if (action->objectName() == QLatin1String(name) && action->isEnabled()) {
        action->trigger();
        return WaitFor([&] { return !m_editor->IsFormatting(); });
      }
    }
    return false;
  };
  ASSERT_TRUE(choose("edit-undo"));
  EXPECT_EQ(m_editor->Text(), original);
  ASSERT_TRUE(choose("edit-redo"));
  EXPECT_EQ(m_editor->Text(), expected.toStdString());
  ASSERT_TRUE(choose("edit-undo"));
  ASSERT_EQ(m_editor->Text(), original);

  // A key typed while the worker formats stays; the stale result is dropped.
  m_editor->moveCursor(QTextCursor::End);
  QTest::keyClick(m_editor.get(), Qt::Key_Q, Qt::ControlModifier);
  ASSERT_TRUE(m_editor->IsFormatting());
  QTest::keyClicks(m_editor.get(), "x");
  ASSERT_TRUE(WaitFor([&] { return !m_editor->IsFormatting(); }));
  EXPECT_EQ(m_editor->Text(), original + "x");
}

// ---- files ------------------------------------------------------------------------

TEST_F(SqlEditorLargeTextTest, LargeFilesRoundTripExactlyInEitherEncoding) {
  // Many slices of loading, with multi-byte characters and a lone CR
  // wherever the slices happen to end.
  struct Case {
    const char* name;
    const char* line;
    bool cp932;
  } cases[] = {
      {"cp932", "SELECT '日本語', \"名前\" FROM t\r-- 表", true},
      {"UTF-8", "SELECT 'Grüße 😀', 1 FROM t\r-- ✓", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = RepeatLines(c.line, 20000);
    const std::string bytes = vantrel::codec::EncodeFileText(EditorText::ToCrLf(text));
    ASSERT_EQ(bytes.rfind("\xEF\xBB\xBF", 0) != 0, c.cp932);
    const std::string in = m_temp / "in.sql";
    vantrel::test::WriteBytes(in, bytes);

    // A key that arrives while the file loads changes nothing.
    QCoreApplication::postEvent(m_editor.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")));
    ASSERT_TRUE(m_editor->LoadFile(in));
    EXPECT_FALSE(m_editor->IsLoading());
    EXPECT_FALSE(m_editor->isReadOnly());
    EXPECT_FALSE(m_editor->IsModified());
    EXPECT_EQ(m_editor->Text(), text);
    EXPECT_FALSE(m_editor->document()->isUndoAvailable());

    const std::string out = m_temp / "out.sql";
    m_dialogs.AnswerFile(out);
    QTest::keyClicks(m_editor.get(), "-");
    EXPECT_TRUE(m_editor->IsModified());
    ASSERT_TRUE(m_editor->SaveFile(true));
    EXPECT_FALSE(m_editor->IsModified());
    const std::string expected = vantrel::codec::EncodeFileText(EditorText::ToCrLf("-" + text));
    EXPECT_EQ(vantrel::test::ReadFile(out), expected);
    CSqlEditCtrl reread;
    ASSERT_TRUE(reread.LoadFile(out));
    EXPECT_EQ(reread.Text(), "-" + text);
  }
}

TEST_F(SqlEditorLargeTextTest, AFileOfMoreLinesThanTheGutterShowsGoesInUnderAGutterWidenedOnce) {
  // From four digits to five: the gutter widens once, while the text is empty.
  constexpr int kLines = 12000;
  const std::string text = RepeatLines("SELECT name, 'a, b' FROM t -- note", kLines);
  const std::string path = m_temp / "long.sql";
  vantrel::test::WriteBytes(path, vantrel::codec::EncodeFileText(EditorText::ToCrLf(text)));
  m_editor->setPlainText(QStringLiteral("SELECT 1"));
  const int fourDigits = m_editor->GutterWidth();
  GutterLog widths(*m_editor);

  ASSERT_TRUE(m_editor->LoadFile(path));
  ASSERT_EQ(m_editor->Text(), text);
  for (int lines : widths.LineCounts()) EXPECT_LE(lines, 1);
  EXPECT_EQ(m_editor->GutterWidth(), GutterWidthFor(*m_editor, kLines + 1));
  EXPECT_GT(m_editor->GutterWidth(), fourDigits);
  EXPECT_FALSE(m_editor->IsModified());
  ASSERT_TRUE(WaitColoured());
  EXPECT_EQ(RoleOnScreen(kLines - 10), SqlHighlighter::kKeyword);

  // Then it edits as any text: a key is one undo step, the load none.
  m_editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(m_editor.get(), "x");
  EXPECT_TRUE(m_editor->IsModified());
  EXPECT_EQ(m_editor->Text(), text + "x");
  QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(m_editor->Text(), text);
  EXPECT_FALSE(m_editor->document()->isUndoAvailable());
  QTest::keyClicks(m_editor.get(), "y");
  const std::string saved = m_temp / "saved.sql";
  m_dialogs.AnswerFile(saved);
  ASSERT_TRUE(m_editor->SaveFile(true));
  EXPECT_EQ(vantrel::test::ReadFile(saved), vantrel::codec::EncodeFileText(EditorText::ToCrLf(text + "y")));
  EXPECT_FALSE(m_editor->IsModified());
}

TEST_F(SqlEditorLargeTextTest, AFormatThatAddsAGutterDigitWidensTheGutterOnlyBeforeOrAfterIt) {
  // Each line becomes two: 6,000 lines (four digits) become 12,000 (five).
  const std::string original = RepeatLines("SELECT a FROM t", 6000);
  SetText(original);
  const std::string formatted = FormatSql(QString::fromStdString(original)).toStdString();
  const int before = m_editor->blockCount();
  ASSERT_LT(before, 9999);
  const int fourDigits = m_editor->GutterWidth();
  GutterLog widths(*m_editor);
  const auto expectWhole = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(WaitFor([&] { return !m_editor->IsFormatting(); }));
    for (int lines : widths.LineCounts()) EXPECT_TRUE(lines == before || lines == m_editor->blockCount()) << lines;
    widths.Clear();
  };

  m_editor->moveCursor(QTextCursor::End);
  QTest::keyClick(m_editor.get(), Qt::Key_Q, Qt::ControlModifier);
  expectWhole("format");
  ASSERT_EQ(m_editor->Text(), formatted);
  const int after = m_editor->blockCount();
  ASSERT_GT(after, 10000);
  EXPECT_EQ(m_editor->GutterWidth(), GutterWidthFor(*m_editor, after));

  // Undo narrows the gutter again once the whole text is back.
  QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
  expectWhole("undo");
  EXPECT_EQ(m_editor->Text(), original);
  EXPECT_EQ(m_editor->GutterWidth(), fourDigits);
  QTest::keyClick(m_editor.get(), Qt::Key_Y, Qt::ControlModifier);
  expectWhole("redo");
  EXPECT_EQ(m_editor->Text(), formatted);
  EXPECT_EQ(m_editor->GutterWidth(), GutterWidthFor(*m_editor, after));

  // Typing after it is an ordinary step of its own.
  m_editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(m_editor.get(), "x");
  EXPECT_EQ(m_editor->Text(), formatted + "x");
  EXPECT_TRUE(m_editor->IsModified());
  QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(m_editor->Text(), formatted);
  QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
  expectWhole("undo after typing");
  EXPECT_EQ(m_editor->Text(), original);
}

TEST_F(SqlEditorLargeTextTest, AKeyTypedWhileTheFileIsWrittenKeepsTheTextModified) {
  const std::string path = m_temp / "typed.sql";
  SetText("SELECT 1");
  m_editor->moveCursor(QTextCursor::End);
  m_dialogs.AnswerFile(path);
  ASSERT_TRUE(m_editor->SaveFile(false));
  EXPECT_FALSE(m_editor->IsModified());

  // The key waits in the queue and arrives while the writer runs.
  QCoreApplication::postEvent(m_editor.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
  ASSERT_TRUE(m_editor->SaveFile(false));
  EXPECT_EQ(m_editor->Text(), "SELECT 1x");
  EXPECT_EQ(vantrel::test::ReadFile(path), "SELECT 1");
  EXPECT_TRUE(m_editor->IsModified());
}

}  // namespace

// Line breaks of every kind in the line-numbered editor: each is a line of
// its own and comes back as the character it was, through edits, undo, and
// the widget's own copy, paste and drop.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>

#include "controls/EditorText.h"
#include "controls/RichEditCtrlEx.h"
#include "tests/support/QtTestApp.h"

namespace {

TEST(EditorTextLineEnds, CrLfPairsAreOrdinaryBreaksAndLoneCrsStay) {
  struct Case {
    const char* file;
    const char* editor;
  } cases[] = {
      {"a\r\nb", "a\nb"},   {"a\nb", "a\nb"},         {"a\rb", "a\rb"},         {"a\r\r\nb", "a\r\nb"},
      {"a\r\n\rb", "a\n\rb"}, {"\r\r\r\n", "\r\r\n"}, {"a\xE2\x80\xA8" "b", "a\xE2\x80\xA8" "b"}, {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditorText::FromCrLf(c.file), c.editor) << c.file;
    // Written back, every break is as it was read, with "\n" as CR LF.
    EXPECT_EQ(EditorText::FromCrLf(EditorText::ToCrLf(c.editor)), c.editor) << c.file;
  }
  EXPECT_EQ(EditorText::ToCrLf("a\nb\rc\r\nd"), "a\r\nb\rc\r\r\nd");
}

class EditorTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantrel::test::QtTestApp::Create();
    m_editor = std::make_unique<CRichEditCtrlEx>();
    m_editor->resize(400, 300);
    m_editor->SetLineShow(1);
    m_editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_editor.get()));
  }

  std::string Text() const { return m_editor->RawText().toStdString(); }
  void PlaceCaret(int position, int anchor = -1) {
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(anchor < 0 ? position : anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(m_editor.get(), key, modifiers);
  }

  std::unique_ptr<CRichEditCtrlEx> m_editor;
};

// "a" CR "b" LS "c" PS "d" LF "" : five lines, one per break.
const char* const kMixed = "a\rb\xE2\x80\xA8" "c\xE2\x80\xA9" "d\n";

TEST_F(EditorTextTest, EachBreakIsALineAndEditsKeepTheOthers) {
  m_editor->SetRawText(QString::fromUtf8(kMixed));
  EXPECT_EQ(Text(), kMixed);
  EXPECT_EQ(m_editor->blockCount(), 5);
  EXPECT_EQ(m_editor->GutterRows().size(), 5u);
  EXPECT_EQ(m_editor->toPlainText().size(), m_editor->RawText().size());

  struct Case {
    const char* name;
    const char* before;
    int position;
    int anchor;  // -1: no selection
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* after;
  } cases[] = {
      // A break typed after a line that follows a CR is an ordinary one.
      {"Enter at the end of b", kMixed, 3, -1, Qt::Key_Return, Qt::NoModifier,
       "a\rb\n\xE2\x80\xA8" "c\xE2\x80\xA9" "d\n"},
      {"Shift+Enter before c", kMixed, 4, -1, Qt::Key_Return, Qt::ShiftModifier,
       "a\rb\xE2\x80\xA8\n" "c\xE2\x80\xA9" "d\n"},
      // Joining two lines removes exactly the break between them.
      {"Backspace at the start of c", kMixed, 4, -1, Qt::Key_Backspace, Qt::NoModifier,
       "a\rbc\xE2\x80\xA9" "d\n"},
      {"Delete at the end of a", kMixed, 1, -1, Qt::Key_Delete, Qt::NoModifier,
       "ab\xE2\x80\xA8" "c\xE2\x80\xA9" "d\n"},
      // The document drops an emptied line's own record here.
      {"Delete of b to c", kMixed, 5, 2, Qt::Key_Delete, Qt::NoModifier, "a\r\xE2\x80\xA9" "d\n"},
      {"Backspace after an empty line", "a\r\xE2\x80\xA8" "b", 3, -1, Qt::Key_Backspace, Qt::NoModifier, "a\rb"},
      {"Delete on an empty line", "a\r\xE2\x80\xA8" "b", 2, -1, Qt::Key_Delete, Qt::NoModifier, "a\rb"},
  };
  for (const Case& c : cases) {
    m_editor->SetRawText(QString::fromUtf8(c.before));
    PlaceCaret(c.position, c.anchor);
    Key(c.key, c.modifiers);
    EXPECT_EQ(Text(), c.after) << c.name;
    EXPECT_EQ(m_editor->GutterRows().size(), static_cast<std::size_t>(m_editor->blockCount())) << c.name;
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), c.before) << c.name << ", undone";
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(), c.after) << c.name << ", redone";
  }
}

TEST_F(EditorTextTest, TypedBreakCharactersStartLinesOfTheirOwn) {
  for (const char* typed : {"\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    m_editor->SetRawText(QStringLiteral("ab"));
    PlaceCaret(1);
    QTest::sendKeyEvent(QTest::Click, m_editor.get(), Qt::Key_unknown, QString::fromUtf8(typed), Qt::NoModifier);
    EXPECT_EQ(Text(), std::string("a") + typed + "b");
    EXPECT_EQ(m_editor->blockCount(), 2);
  }
}

TEST_F(EditorTextTest, TheWidgetsOwnCopyPasteAndDropKeepEveryCharacter) {
  // No-break space, a lone CR and a line separator inside the selection.
  const QString text = QString::fromUtf8("x\xC2\xA0y\rz\xE2\x80\xA8w");
  m_editor->SetRawText(text);
  m_editor->selectAll();
  m_editor->copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
  m_editor->moveCursor(QTextCursor::End);
  m_editor->paste();
  EXPECT_EQ(m_editor->RawText(), text + text);
  EXPECT_EQ(m_editor->blockCount(), 5);

  // Text from elsewhere: a CR LF pair is one ordinary line break.
  m_editor->SetRawText(QString());
  QGuiApplication::clipboard()->setText(QString::fromUtf8("p\r\nq\rr\xC2\xA0"));
  m_editor->paste();
  EXPECT_EQ(Text(), "p\nq\rr\xC2\xA0");

  // A drop goes the same way as a paste.
  m_editor->SetRawText(QString());
  QMimeData dropped;
  dropped.setText(QString::fromUtf8("s\xE2\x80\xA9t"));
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(m_editor->viewport(), &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(m_editor->viewport(), &drop);
  EXPECT_EQ(Text(), "s\xE2\x80\xA9t");
  EXPECT_EQ(m_editor->blockCount(), 2);
}

}  // namespace

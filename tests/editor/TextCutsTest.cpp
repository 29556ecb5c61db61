// A large change put in an editor's document a piece at a time: the pieces
// give exactly the changed text, whatever stands next to the changes, and
// the document's undo and redo give back each text exactly.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QTest>
#include <QTextDocument>

#include "controls/EditorText.h"
#include "controls/RichEditCtrlEx.h"
#include "controls/TextCuts.h"
#include "tests/support/QtTestApp.h"

namespace {

class TextCutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantrel::test::QtTestApp::Create();
    m_editor = std::make_unique<CRichEditCtrlEx>();
    m_editor->resize(400, 300);
    m_editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_editor.get()));
  }

  std::unique_ptr<CRichEditCtrlEx> m_editor;
};

TEST_F(TextCutsTest, PiecesGiveTheChangedTextAndUndoAndRedoGiveBackEachExactly) {
  struct Case {
    const char* name;
    QString text;
    std::vector<TextChange> changes;
    qsizetype join;
    QString expected;
  } cases[] = {
      {"at the start and the end of the text", "name x\nname", {{0, 4, "名前"}, {7, 4, "名前"}}, 1024, "名前 x\n名前"},
      {"right before and after a line break", "ab\ncd\n", {{1, 1, "B"}, {3, 1, "CC"}}, 1024, "aB\nCCd\n"},
      {"a line emptied, and the last line", "x\nname\ny\nz", {{2, 4, ""}, {9, 1, ""}}, 1024, "x\n\ny\n"},
      {"replacements holding line breaks", "a=1;b=2\n", {{1, 1, "\n=\n"}, {5, 1, "\r"}}, 1024,
       "a\n=\n1;b\r2\n"},
      {"other line breaks next to the changes", QStringLiteral("a\rb\u2028c\n"),
       {{0, 1, "1"}, {2, 1, "22"}, {4, 1, ""}}, 1024, QStringLiteral("1\r22\u2028\n")},
      {"changes on a line as pieces of their own", "one two three\nfour", {{0, 3, "1"}, {4, 3, "2"}, {8, 5, "3"}},
       0, "1 2 3\nfour"},
      {"an insertion at the very end", "abc", {{3, 0, "\nd"}}, 1024, "abc\nd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_editor->SetRawText(c.text);
    QTextDocument* doc = m_editor->document();
    const QString changed = ChangedText(c.text, c.changes);
    EXPECT_EQ(changed, c.expected);
    const std::vector<TextCut> cuts = ChangeCuts(c.text, c.changes, c.join);
    ASSERT_FALSE(cuts.empty());
    EXPECT_EQ(cuts.back().from, c.text.size());
    EXPECT_EQ(cuts.back().to, changed.size());
    // A piece never reaches across a line break of the old text, so the
    // lines around the changes stay the document's own.
    qsizetype from = 0;
    for (const TextCut& cut : cuts) {
      if (!cut.same) {
        for (qsizetype i = from; i < cut.from; ++i) EXPECT_FALSE(EditorText::IsLineBreak(c.text[i])) << i;
      }
      from = cut.from;
    }
    // One piece per slice, so every piece is put after earlier ones.
    const int bottom = doc->availableUndoSteps();
    std::size_t next = 0;
    while (!PutPieces(doc, changed, cuts, next, 0)) {
    }
    EXPECT_EQ(m_editor->RawText(), c.expected);
    while (doc->availableUndoSteps() > bottom) doc->undo();
    EXPECT_EQ(m_editor->RawText(), c.text);
    while (doc->isRedoAvailable()) doc->redo();
    EXPECT_EQ(m_editor->RawText(), c.expected);
  }
}

TEST(TextCuts, APositionKeepsItsTextAndOneInAChangeGoesAfterIt) {
  // "abcdefgh": "cd" becomes "XYZ", "g" goes.
  const std::vector<TextChange> changes = {{2, 2, "XYZ"}, {6, 1, ""}};
  ASSERT_EQ(ChangedText(u"abcdefgh", changes), "abXYZefh");
  struct Case {
    qsizetype old;
    qsizetype now;
  } cases[] = {{0, 0}, {2, 2}, {3, 5}, {4, 5}, {5, 6}, {6, 7}, {7, 7}, {8, 8}};
  for (const Case& c : cases) EXPECT_EQ(ChangedPosition(changes, c.old), c.now) << c.old;
}

}  // namespace

// Find and replace in the SQL editor through its real widgets: the bar's
// field, check boxes and buttons, and the keys Ctrl+F, Ctrl+H, F3,
// Shift+F3, Enter, Escape and Ctrl+Z, on the offscreen platform.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include "app/workspace/SqlFile.h"
#include "controls/EditorFind.h"
#include "controls/FindBar.h"
#include "controls/TextSearch.h"
#include "tests/editor/EditorTest.h"

namespace {

using Options = TextSearch::Options;

// Collects only the start offsets of the hits FindAll reports for one line, in the order reported,
// so each case can state its expectation as a plain list of offsets.
std::vector<int> Starts(const TextSearch& search, const QString& line) {
  std::vector<TextSearch::Hit> hits;
  search.FindAll(line, hits);
  std::vector<int> starts;
  for (const TextSearch::Hit& hit : hits) starts.push_back(hit.start);
  return starts;
}

// The three Options flags are, in order, match case, whole word and regular expression, as the
// case names show. Traces: "aa" in "aaaaa" hits at 0, the next search begins after that hit at 2,
// and the single "a" left at 4 cannot match. For whole word "id", "uid" and "id_x" fail because a
// letter or an underscore touches the hit. "(ID)" at 16 passes, since parentheses are not word
// characters.
TEST(TextSearchTest, FindsWhatEachOptionAsksFor) {
  struct Case {
    const char* name;
    QString text;
    Options options;
    QString line;
    std::vector<int> starts;
  };
  // "名前" counts at 0 and 7 but not at 4 inside "氏名前", where a letter stands before it. Regex "a\w"
  // with whole word finds "ab" at 0 and "ac" at 11, but not the "ab" in "abc" or in "xab". The
  // emoji is a surrogate pair, so the "b" after it starts at UTF-16 offset 2.
  const Case cases[] = {
      {"literal ignores case", "select", {}, "SELECT a; select b; Select", {0, 10, 20}},
      {"literal with case", "select", {true, false, false}, "SELECT a; select b; Select", {10}},
      {"literal matches do not overlap", "aa", {}, "aaaaa", {0, 2}},
      {"regex metacharacters are literal", "a.b(", {}, "axb( a.b(", {5}},
      {"whole word", "id", {false, true, false}, "id, uid, id_x, (ID)", {0, 16}},
      {"whole word next to Japanese letters", "名前", {false, true, false}, "名前 氏名前 名前。", {0, 7}},
      {"regex", "t[0-9]+", {false, false, true}, "t1, T22, tx", {0, 4}},
      {"regex with case", "t[0-9]+", {true, false, true}, "t1, T22, tx", {0}},
      {"regex and whole word", "a\\w", {false, true, true}, "ab abc xab ac", {0, 11}},
      {"empty matches are none", "x*", {false, false, true}, "ab", {}},
      {"surrogate pairs count as two units", "b", {}, "\U0001F600b", {2}},
  };
  // ASSERT stops the test at the first invalid search instead of comparing its empty hit list.
  for (const Case& c : cases) {
    const TextSearch search(c.text, c.options);
    ASSERT_TRUE(search.IsValid()) << c.name;
    EXPECT_EQ(Starts(search, c.line), c.starts) << c.name;
  }
}

// The replacement is read for backslash references only when the regex flag is on: the literal
// case puts "\1x" verbatim into each of the three "a"s of banana. With a regex, "\0" is the whole
// match and "\\" is one backslash, so "abba" becomes "a[bb\]a". Group 5 of a one-group pattern
// gives nothing. A backslash before a letter, or at the end, is kept as typed.
TEST(TextSearchTest, ReplacesWithCapturesOnlyInRegularExpressions) {
  struct Case {
    const char* name;
    QString text;
    Options options;
    QString with;
    QString line;
    QString expected;
    int count;
  };
  const Case cases[] = {
      {"literal", "a", {}, "\\1x", "banana", "b\\1xn\\1xn\\1x", 3},
      {"captures swapped", "(\\w+)=(\\w+)", {false, false, true}, "\\2=\\1", "a=1, bb=22", "1=a, 22=bb", 2},
      {"whole match and backslash", "b+", {false, false, true}, "[\\0\\\\]", "abba", "a[bb\\]a", 1},
      {"a missing group is empty", "(a)", {false, false, true}, "<\\1\\5>", "xa", "x<a>", 1},
      {"a backslash before anything else stays", "a", {false, false, true}, "\\n\\", "a", "\\n\\", 1},
      {"nothing to replace", "zz", {}, "y", "abc", "abc", 0},
  };
  for (const Case& c : cases) {
    const TextSearch search(c.text, c.options);
    // count starts at -1, so the zero of the last case proves that ReplaceAll wrote it.
    int count = -1;
    EXPECT_EQ(search.ReplaceAll(c.line, c.with, &count), c.expected) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
  }
}

// An unbalanced parenthesis makes the regex invalid. The search then holds an error text, and
// FindAll reports no hit even on a line that holds the pattern's own characters.
TEST(TextSearchTest, AnInvalidExpressionSaysWhyAndFindsNothing) {
  const TextSearch search("a(b", {false, false, true});
  EXPECT_FALSE(search.IsValid());
  EXPECT_FALSE(search.ErrorText().isEmpty());
  EXPECT_TRUE(Starts(search, "a(b").empty());
  // The same text as a literal is fine.
  EXPECT_EQ(Starts(TextSearch("a(b", {}), "xa(b"), std::vector<int>{1});
}

// MatchAt is given a line, a start, a length and a replacement, and fills the hit's replacement
// only when a match has exactly that start and length. In "a12", swapping the groups turns "12"
// into "21". In "a123", the two-digit pattern matches "12" at 1, which is two units long, so a
// claimed length of 3 is refused.
TEST(TextSearchTest, MatchAtAcceptsOnlyTheMatchThatStartsThere) {
  const TextSearch word("ab", {false, true, false});
  TextSearch::Hit hit;
  EXPECT_TRUE(word.MatchAt(QStringLiteral("x ab"), 2, 2, "Z", hit));
  EXPECT_EQ(hit.replacement, "Z");
  // Inside a longer word it is no whole-word match, though the letters are.
  EXPECT_FALSE(word.MatchAt(QStringLiteral("xab"), 1, 2, "Z", hit));
  const TextSearch regex("(\\d)(\\d)", {false, false, true});
  EXPECT_TRUE(regex.MatchAt(QStringLiteral("a12"), 1, 2, "\\2\\1", hit));
  EXPECT_EQ(hit.replacement, "21");
  EXPECT_FALSE(regex.MatchAt(QStringLiteral("a123"), 1, 3, "", hit));
}

// The helpers below reach the editor's find part and its bar through the editor's own accessors.
// They drive both only by keys, clicks and waits on the event loop.
class FindBarTest : public vantrel::test::EditorTest {
 protected:
  EditorFind& Find() { return *m_editor->Find(); }
  FindBar& Bar() { return *Find().Bar(); }

  // Replaces the whole text and leaves a collapsed caret at the given offset, so a search that
  // starts from the caret has a known origin.
  void SetText(const QString& text, int caret = 0) {
    m_editor->SetRawText(text);
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(caret);
    m_editor->setTextCursor(cursor);
  }

  // Processes events until done holds or a generous limit passes.
  static bool WaitFor(const std::function<bool()>& done) {
    // The 60-second limit only keeps a hung wait from blocking the suite. Each round lets Qt
    // process events for up to 20 ms, so timers and queued work can run.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > 60000) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }

  // A key to the widget with the focus, the way the keyboard sends it
  // (shortcut override first).
  static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Sending the key to the focus widget lets one helper reach the find field, the replace field
    // or the editor, whichever holds the focus. A failed ASSERT ends only this helper.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(key), modifiers);
  }

  // Ctrl+F (or Ctrl+H), then text typed into the field.
  void Search(const QString& text, bool replace = false) {
    // The field is cleared after the shortcut because the bar may still hold an earlier search, or
    // text taken from a selection. The characters are then typed one key at a time, and the wait
    // lasts until the find reports its matches complete.
    Press(replace ? Qt::Key_H : Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Bar().isVisible());
    ASSERT_TRUE(Bar().FindEdit()->hasFocus());
    Bar().FindEdit()->clear();
    QTest::keyClicks(Bar().FindEdit(), text);
    ASSERT_TRUE(WaitFor([&] { return Find().IsComplete(); }));
  }

  // Returns the start and end in document order, whichever end holds the anchor.
  std::pair<int, int> Selection() const {
    const QTextCursor cursor = m_editor->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd()};
  }
  QString Selected() const { return m_editor->textCursor().selectedText(); }
  QString Status() { return Bar().StatusText(); }

  // One Ctrl+Z takes a whole replace all back (before) and one redo puts all
  // of it again (after), each a slice at a time beside the events.
  void ExpectUndoAndRedo(const QString& before, const QString& after) {
    // After each key the test waits for the editor to leave read-only, which is what it takes as
    // the end of the work spread over events, before it compares the text.
    QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return !m_editor->isReadOnly(); }));
    EXPECT_EQ(m_editor->RawText(), before);
    QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([&] { return !m_editor->isReadOnly(); }));
    EXPECT_EQ(m_editor->RawText(), after);
  }
};

// The caret at 10 stands at the start of "SELECT b;", so that match, 10 to 16, is selected first.
// Because the search ignores case, the status reads as the second of three, and each of the three
// matches is one extra selection.
TEST_F(FindBarTest, CtrlFFindsFromTheCaretCountsAndMarksEveryMatchOnScreen) {
  SetText("select a;\nSELECT b;\nselect c;\n", 10);
  Search("select");
  EXPECT_EQ(Selection(), std::make_pair(10, 16));
  EXPECT_EQ(Status(), "2 / 3");
  EXPECT_EQ(Find().MarkCount(), 3);
  EXPECT_EQ(m_editor->extraSelections().size(), 3);
  // The editor still has its text; the field has the focus.
  EXPECT_EQ(m_editor->Text(), "select a;\nSELECT b;\nselect c;\n");
  EXPECT_TRUE(Bar().FindEdit()->hasFocus());
}

// In any case the text holds "name" four times: "name", "Name", inside "names" and inside
// "nickname_x". Match case keeps only "Name". Whole word keeps the first two, since "s" and "_"
// are word characters. "n[a-z]+e" matches four times, the one in "nickname" taken from its first
// "n". "N\w+" with case and whole word finds only "Name".
TEST_F(FindBarTest, EachOptionNarrowsTheMatches) {
  struct Case {
    const char* name;
    QString text;
    bool matchCase, word, regex;
    QString status;
  };
  const Case cases[] = {
      {"any case", "name", false, false, false, "1 / 4"},
      {"case", "Name", true, false, false, "1 / 1"},
      {"whole word", "name", false, true, false, "1 / 2"},
      {"regex", "n[a-z]+e", false, false, true, "1 / 4"},
      {"regex, case, word", "N\\w+", true, true, true, "1 / 1"},
      {"no match", "zzz", false, false, false, "見つかりません"},
  };
  SetText("name, Name, names, tbl.nickname_x\n");
  for (const Case& c : cases) {
    // Each case searches from the start of the text.
    Bar().FindEdit()->clear();
    // Moving the caret back to the start makes every case's status begin at the first of its
    // matches.
    m_editor->setTextCursor(QTextCursor(m_editor->document()));
    Press(Qt::Key_F, Qt::ControlModifier);
    // The boxes are clicked as the user clicks them.
    const std::pair<QCheckBox*, bool> boxes[] = {
        {Bar().CaseBox(), c.matchCase}, {Bar().WordBox(), c.word}, {Bar().RegexBox(), c.regex}};
    for (auto [box, on] : boxes) {
      // A box is clicked only when its state differs, at a point 4 pixels in and half its height
      // down, and its state is then checked. Each case therefore sets all three boxes itself.
      if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
      EXPECT_EQ(box->isChecked(), on) << c.name;
    }
    Bar().FindEdit()->setText(c.text);
    ASSERT_TRUE(WaitFor([&] { return Find().IsComplete(); })) << c.name;
    EXPECT_EQ(Status(), c.status) << c.name;
    EXPECT_FALSE(Bar().IsErrorShown()) << c.name;
  }
}

// In "x1 x2 x3" the matches start at 0, 3 and 6. From 6, F3 comes round to 0 and the status says
// it wrapped. Shift+F3 from 0 goes round back to 6 and says so too. Steps that stay inside the
// text carry no such notice, and keypad Enter counts as Enter.
TEST_F(FindBarTest, NextAndPreviousWrapRoundAndSaySo) {
  SetText("x1 x2 x3", 0);
  Search("x");
  EXPECT_EQ(Status(), "1 / 3");
  struct Step {
    int key;
    Qt::KeyboardModifiers modifiers;
    int start;
    bool wrapped;
  };
  // F3 and Enter go on, Shift+F3 and Shift+Enter go back, from the field.
  const Step steps[] = {
      {Qt::Key_F3, Qt::NoModifier, 3, false},       {Qt::Key_Return, Qt::NoModifier, 6, false},
      {Qt::Key_F3, Qt::NoModifier, 0, true},        {Qt::Key_F3, Qt::ShiftModifier, 6, true},
      {Qt::Key_Return, Qt::ShiftModifier, 3, false}, {Qt::Key_Enter, Qt::KeypadModifier, 6, false},
  };
  for (const Step& step : steps) {
    Press(step.key, step.modifiers);
    EXPECT_EQ(Selection().first, step.start) << step.key;
    EXPECT_EQ(Status().contains("戻りました"), step.wrapped) << Status().toStdString();
  }
  // Enter in the field never reached the editor.
  EXPECT_EQ(m_editor->Text(), "x1 x2 x3");
  // The buttons do the same.
  QTest::mouseClick(Bar().NextButton(), Qt::LeftButton);
  // The last step left 6 selected, so the next button wraps to 0 and the previous button goes back
  // to 6.
  EXPECT_EQ(Selection().first, 0);
  QTest::mouseClick(Bar().PreviousButton(), Qt::LeftButton);
  EXPECT_EQ(Selection().first, 6);
}

// The clear button is put in when the bar is first shown; it is there and
// empties the field, which ends the search, like typing it empty.
TEST_F(FindBarTest, TheFirstOpenedBarHasAClearButtonThatEndsTheSearch) {
  SetText("ab ab ab", 0);
  Search("ab");
  ASSERT_EQ(Find().MarkCount(), 3);
  ASSERT_TRUE(Bar().FindEdit()->isClearButtonEnabled());
  // The button inside the field, with its picture.
  QToolButton* clear = nullptr;
  // The clear button is taken to be the tool button inside the field that has a default action.
  for (QToolButton* button : Bar().FindEdit()->findChildren<QToolButton*>()) {
    if (button->defaultAction() != nullptr) clear = button;
  }
  ASSERT_NE(clear, nullptr);
  EXPECT_FALSE(clear->icon().isNull());
  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_TRUE(Bar().FindEdit()->text().isEmpty());
  ASSERT_TRUE(WaitFor([&] { return Find().IsComplete(); }));
  EXPECT_EQ(Find().MarkCount(), 0);
}

TEST_F(FindBarTest, EscapeClosesTheBarRemovesTheMarksAndF3KeepsTheLastSearch) {
  SetText("ab ab ab", 0);
  // Another part's highlight outlives the find's marks.
  QTextEdit::ExtraSelection other;
  // A wave underline over the first character stands for a highlight from elsewhere. After Search
  // there are four extra selections: three marks and this one.
  other.cursor = QTextCursor(m_editor->document());
  other.cursor.setPosition(1, QTextCursor::KeepAnchor);
  other.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  m_editor->setExtraSelections({other});
  Search("ab");
  ASSERT_EQ(Find().MarkCount(), 3);
  EXPECT_EQ(m_editor->extraSelections().size(), 4);
  // Escape hides the bar and returns the focus to the editor, yet leaves the last match, 0 to 2,
  // selected.
  Press(Qt::Key_Escape);
  EXPECT_FALSE(Bar().isVisible());
  EXPECT_TRUE(m_editor->hasFocus());
  ASSERT_EQ(m_editor->extraSelections().size(), 1);
  EXPECT_EQ(m_editor->extraSelections().front().format.underlineStyle(), QTextCharFormat::WaveUnderline);
  m_editor->setExtraSelections({});
  EXPECT_EQ(Selection(), std::make_pair(0, 2));
  // F3 and Shift+F3 go on with the last search text while the bar stays hidden, and they draw no
  // marks.
  Press(Qt::Key_F3);
  EXPECT_EQ(Selection(), std::make_pair(3, 5));
  Press(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(Selection(), std::make_pair(0, 2));
  EXPECT_FALSE(Bar().isVisible());
  EXPECT_TRUE(m_editor->extraSelections().isEmpty());
  // Edits with the bar closed are seen by the next F3.
  QTextCursor start(m_editor->document());
  m_editor->setTextCursor(start);
  // Inserting "ab " at the start makes "ab ab ab ab". With the caret back at 0, F3 selects the new
  // first match, and there are now four matches.
  m_editor->InsertRawText("ab ");
  m_editor->setTextCursor(QTextCursor(m_editor->document()));
  Press(Qt::Key_F3);
  ASSERT_TRUE(WaitFor([&] { return Find().IsComplete(); }));
  EXPECT_EQ(Selection(), std::make_pair(0, 2));
  EXPECT_EQ(Find().Matches().size(), 4u);
}

// With no search made yet, F3 acts as Ctrl+F does.
TEST_F(FindBarTest, F3WithNothingSearchedOpensTheBar) {
  SetText("abc");
  Press(Qt::Key_F3);
  EXPECT_TRUE(Bar().isVisible());
  EXPECT_TRUE(Bar().FindEdit()->hasFocus());
}

// Offsets 7 to 10 hold the three characters after "SELECT ", one UTF-16 unit each. Ctrl+F takes
// them as the search text and keeps them selected as the first of two matches; the other is on the
// second line.
TEST_F(FindBarTest, TheSelectionOnOneLineIsTheTextToFind) {
  SetText("SELECT 得意先 FROM t;\n得意先\n");
  QTextCursor cursor(m_editor->document());
  cursor.setPosition(7);
  cursor.setPosition(10, QTextCursor::KeepAnchor);
  m_editor->setTextCursor(cursor);
  Press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(Bar().FindText(), "得意先");
  ASSERT_TRUE(WaitFor([&] { return Find().IsComplete(); }));
  EXPECT_EQ(Selection(), std::make_pair(7, 10));
  EXPECT_EQ(Status(), "1 / 2");
  // A selection over two lines leaves the field as it was.
  Press(Qt::Key_Escape);
  // The whole text spans several lines, so Ctrl+F keeps the earlier field text and selects it
  // inside the field.
  m_editor->selectAll();
  Press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(Bar().FindText(), "得意先");
  EXPECT_TRUE(Bar().FindEdit()->selectedText() == "得意先");
}

// With the regex box on, "a(b" cannot be parsed. The bar shows the error, the status begins with
// the regex error message, and no mark is drawn. After that, F3, Replace and Replace all change
// nothing and start no replace.
TEST_F(FindBarTest, AnInvalidExpressionShowsAnErrorAndDoesNothing) {
  SetText("a(b a(b", 0);
  Press(Qt::Key_H, Qt::ControlModifier);
  QTest::mouseClick(Bar().RegexBox(), Qt::LeftButton, {}, QPoint(4, Bar().RegexBox()->height() / 2));
  QTest::keyClicks(Bar().FindEdit(), "a(b");
  EXPECT_TRUE(Bar().IsErrorShown());
  EXPECT_TRUE(Status().startsWith("正規表現の誤り")) << Status().toStdString();
  EXPECT_TRUE(m_editor->extraSelections().isEmpty());
  Bar().ReplaceEdit()->setText("x");
  Press(Qt::Key_F3);
  QTest::mouseClick(Bar().ReplaceButton(), Qt::LeftButton);
  QTest::mouseClick(Bar().ReplaceAllButton(), Qt::LeftButton);
  EXPECT_FALSE(Find().IsReplacingAll());
  EXPECT_EQ(m_editor->Text(), "a(b a(b");
  // Put right, the error goes.
  Bar().FindEdit()->setText("a\\(b");
  ASSERT_TRUE(WaitFor([&] { return Find().IsComplete(); }));
  EXPECT_FALSE(Bar().IsErrorShown());
  EXPECT_EQ(Status(), "1 / 2");
}

// "ふー" is two units in place of three, so the text shrinks by one. The second "foo" therefore
// moves from 8 to 7; it is then selected, and the status counts the two matches left.
TEST_F(FindBarTest, ReplaceChangesTheSelectedMatchAndMovesOn) {
  SetText("foo bar foo bar foo", 0);
  Search("foo", true);
  ASSERT_TRUE(Bar().IsReplaceShown());
  Bar().ReplaceEdit()->setText("ふー");
  // The first press replaces the selected first match and selects the next.
  QTest::mouseClick(Bar().ReplaceButton(), Qt::LeftButton);
  EXPECT_EQ(m_editor->Text(), "ふー bar foo bar foo");
  ASSERT_TRUE(WaitFor([&] { return Find().IsComplete(); }));
  EXPECT_EQ(Selection(), std::make_pair(7, 10));
  EXPECT_EQ(Status(), "1 / 2");
  // Enter in the replace field replaces too.
  Bar().ReplaceEdit()->setFocus();
  Press(Qt::Key_Return);
  EXPECT_EQ(m_editor->Text(), "ふー bar ふー bar foo");
  // A selection that is no match is not replaced: the press finds instead.
  QTextCursor cursor(m_editor->document());
  // Offsets 3 to 6 select "bar", which is no match, so the press selects the next match, the last
  // "foo".
  cursor.setPosition(3);
  cursor.setPosition(6, QTextCursor::KeepAnchor);
  m_editor->setTextCursor(cursor);
  QTest::mouseClick(Bar().ReplaceButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return Find().IsComplete(); }));
  EXPECT_EQ(m_editor->Text(), "ふー bar ふー bar foo");
  EXPECT_EQ(Selected(), "foo");
  // Each replace is one undo step.
  QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(m_editor->Text(), "ふー bar foo bar foo");
}

// "select" is found four times in any case, the one on the "--" line included. After the wait the
// editor is writable, and a single undo and a single redo each cover all four changes.
TEST_F(FindBarTest, ReplaceAllIsOneUndoStep) {
  const QString text = "select a from t;\nSELECT b from u;\n-- select\nselect\n";
  SetText(text);
  Search("select", true);
  Bar().ReplaceEdit()->setText("SELECT DISTINCT");
  QTest::mouseClick(Bar().ReplaceAllButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return !Find().IsReplacingAll(); }));
  EXPECT_EQ(m_editor->Text(),
            "SELECT DISTINCT a from t;\nSELECT DISTINCT b from u;\n-- SELECT DISTINCT\nSELECT DISTINCT\n");
  EXPECT_TRUE(Status().contains("4 件を置換しました")) << Status().toStdString();
  EXPECT_FALSE(m_editor->isReadOnly());
  QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(m_editor->RawText(), text);
  QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(m_editor->Text(),
            "SELECT DISTINCT a from t;\nSELECT DISTINCT b from u;\n-- SELECT DISTINCT\nSELECT DISTINCT\n");
}

// The regex swaps the two sides of each "=". The result and its undo are compared as raw text, so
// any change to the kind of a break would fail the test.
TEST_F(FindBarTest, ReplaceAllWithCapturesKeepsOtherLineBreaksAsTheyWere) {
  // A lone CR and U+2028 are line breaks of their own that must survive.
  const QString text = QStringLiteral("a=1\rbb=22\u2028c=3\n");
  SetText(text);
  Press(Qt::Key_H, Qt::ControlModifier);
  QTest::mouseClick(Bar().RegexBox(), Qt::LeftButton, {}, QPoint(4, Bar().RegexBox()->height() / 2));
  QTest::keyClicks(Bar().FindEdit(), "(\\w+)=(\\d+)");
  Bar().ReplaceEdit()->setText("\\2=\\1");
  QTest::mouseClick(Bar().ReplaceAllButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return !Find().IsReplacingAll(); }));
  EXPECT_EQ(m_editor->RawText(), QStringLiteral("1=a\r22=bb\u20283=c\n"));
  QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(m_editor->RawText(), text);
}

// Forty thousand lines with "id" twice each give 80000 matches, and the replace is still running
// right after the click. The Ctrl+Z sent meanwhile does not take back part of it, as the full
// result checked later shows. SaveFile, with the scripted dialog answering the path, leaves no
// replace running, and the file read back holds the whole replaced text.
TEST_F(FindBarTest, ReplaceAllOnALargeTextRunsBesideTheEventsAndIsStillOneStep) {
  // Large enough to be worked out on the worker and put in place in slices.
  QString text;
  for (int i = 0; i < 40000; ++i) text += QStringLiteral("SELECT name, id FROM items WHERE id = %1;\n").arg(i);
  SetText(text);
  Search("id", true);
  EXPECT_EQ(Find().Matches().size(), 80000u);
  Bar().ReplaceEdit()->setText("番号");
  QTest::mouseClick(Bar().ReplaceAllButton(), Qt::LeftButton);
  EXPECT_TRUE(Find().IsReplacingAll());
  // Keys that would take back half of it are held back meanwhile.
  QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
  // A save meanwhile waits for the whole of it.
  const std::string path = m_temp / "置換.sql";
  m_dialogs.AnswerFile(path);
  EXPECT_TRUE(m_editor->SaveFile(false));
  EXPECT_FALSE(Find().IsReplacingAll());
  QString expected = text;
  expected.replace("id", "番号");
  EXPECT_EQ(m_editor->RawText(), expected);
  EXPECT_EQ(ReadSqlFile(path).text, expected);
  EXPECT_FALSE(m_editor->isReadOnly());
  ASSERT_NO_FATAL_FAILURE(ExpectUndoAndRedo(text, expected));
  // After one undo and one redo, a further Ctrl+Z restores the original, again waited for until
  // read-only ends.
  QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return !m_editor->isReadOnly(); }));
  EXPECT_EQ(m_editor->RawText(), text);
}

// Each repetition holds "name" five times, and its last "name" meets the first one of the next
// repetition, so matches also stand side by side. Trace for the small text: a repetition is 29
// characters, 87 in all. The first "x" from 43 on is at 63, with 11 matches before it. "名前" is two
// shorter than "name", so the anchor lands at 63 - 22 = 41 and the selection's end at 41 + 2 + 2 =
// 45.
TEST_F(FindBarTest, ReplaceAllBesideLineBreaksAndAtBothEndsIsExactThroughUndoAndRedoAndKeepsTheCaret) {
  // Matches open and close the text and stand next to breaks of every kind;
  // the large text goes through the worker and many slices.
  const QString unit = QStringLiteral("name\nx name\rname\u2028-name-\n\nname");
  struct Case {
    const char* name;
    int units;
    QString with;
  } cases[] = {
      {"a small text", 3, "名前"},
      {"a large text", 12000, "名前"},
      {"a replacement holding a line break", 12000, "n\na"},
      {"matches removed", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString text;
    for (int i = 0; i < c.units; ++i) text += unit;
    SetText(text);
    Search("name", true);
    Bar().ReplaceEdit()->setText(c.with);
    ASSERT_EQ(Bar().ReplaceText(), c.with);
    // A selection from before an "x" in the middle to inside the match after
    // it: the one stays on its text, the other goes after the replacement.
    const int x = static_cast<int>(text.indexOf(u'x', text.size() / 2));
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(x);
    cursor.setPosition(x + 3, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    QTest::mouseClick(Bar().ReplaceAllButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !Find().IsReplacingAll(); }));
    QString expected = text;
    expected.replace("name", c.with);
    ASSERT_EQ(m_editor->RawText(), expected);
    // The expected count is the number of "name" in the original: 15 for three repetitions, 60000
    // for 12000.
    const int replaced = static_cast<int>(text.count("name"));
    EXPECT_TRUE(Status().contains(QStringLiteral("%1 件を置換しました").arg(replaced))) << Status().toStdString();
    const QTextCursor after = m_editor->textCursor();
    const int xAfter = x + static_cast<int>(text.left(x).count("name")) * static_cast<int>(c.with.size() - 4);
    EXPECT_EQ(after.anchor(), xAfter);
    EXPECT_EQ(after.position(), xAfter + 2 + c.with.size());
    EXPECT_FALSE(m_editor->isReadOnly());
    ASSERT_NO_FATAL_FAILURE(ExpectUndoAndRedo(text, expected));
    // Escape closes the bar before the next case opens it again with Ctrl+H.
    Press(Qt::Key_Escape);
  }
}

// Each case edits a fresh copy of the text with the bar open. It then compares the find's kept
// matches, by position and length, with a new literal search of every block, where a block's hits
// are offset by the block's position.
TEST_F(FindBarTest, MatchesFollowEditsMadeWithTheBarOpen) {
  struct Case {
    const char* name;
    int from, to;
    QString insert;
  };
  const Case cases[] = {
      {"a line before the matches", 0, 0, "key\n"},
      {"typing inside a match", 6, 6, "x"},
      {"typing that makes a match", 0, 3, "key"},
      {"removing lines with matches", 4, 20, ""},
      {"a paste of several lines", 10, 12, "key\nkey key\n"},
  };
  // "key" stands at 4, 8, 15, 19 and 23. For example, replacing 0 to 3 with "key" adds a match at
  // 0, and removing 4 to 20 takes several matches away in one edit.
  const QString text = "abc key\nkey\n\nx key key\nkey";
  for (const Case& c : cases) {
    SetText(text);
    Search("key");
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(c.from);
    cursor.setPosition(c.to, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_editor->InsertRawText(c.insert);
    ASSERT_TRUE(WaitFor([&] { return Find().IsComplete(); })) << c.name;
    // What a fresh search of the edited text finds.
    std::vector<std::pair<int, int>> expected;
    const TextSearch search("key", {});
    for (QTextBlock block = m_editor->document()->begin(); block.isValid(); block = block.next()) {
      std::vector<TextSearch::Hit> hits;
      search.FindAll(block.text(), hits);
      for (const auto& hit : hits) expected.emplace_back(block.position() + hit.start, hit.length);
    }
    std::vector<std::pair<int, int>> found;
    for (const auto& match : Find().Matches()) found.emplace_back(match.position, match.length);
    EXPECT_EQ(found, expected) << c.name;
    Press(Qt::Key_Escape);
  }
}

TEST_F(FindBarTest, OnlyTheMatchesOnScreenAreMarkedAndTheMarksFollowTheScrolling) {
  QString text;
  for (int i = 0; i < 2000; ++i) text += QStringLiteral("line %1 key\n").arg(i, 4, 10, QLatin1Char('0'));
  SetText(text);
  Search("key");
  EXPECT_EQ(Find().Matches().size(), 2000u);
  // Reads the block number of each mark and checks that each mark covers exactly "key".
  const auto markedLines = [&] {
    std::vector<int> lines;
    for (const auto& mark : m_editor->extraSelections()) {
      lines.push_back(mark.cursor.block().blockNumber());
      EXPECT_EQ(mark.cursor.selectedText(), "key");
    }
    return lines;
  };
  std::vector<int> lines = markedLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), 0);
  EXPECT_LT(lines.back(), 100);
  // The last line comes into view: its match is marked, the first no more.
  m_editor->verticalScrollBar()->setValue(m_editor->verticalScrollBar()->maximum());
  // The wait polls until the last marked line is 1999. The first marked line must then be past
  // 1900, so the marks near the top have gone.
  ASSERT_TRUE(WaitFor([&] {
    lines = markedLines();
    return !lines.empty() && lines.back() == 1999;
  }));
  EXPECT_GT(lines.front(), 1900);
}

TEST_F(FindBarTest, CtrlHInAReadOnlyEditorFindsButDoesNotReplace) {
  // A read-only editor still finds with Ctrl+H and counts both "line"s, but it hides the replace
  // part. Replace and ReplaceAll called directly leave the text as it was.
  SetText("log line\nlog line\n");
  m_editor->setReadOnly(true);
  Search("line", true);
  EXPECT_FALSE(Bar().IsReplaceShown());
  EXPECT_EQ(Status(), "1 / 2");
  Find().Replace();
  Find().ReplaceAll();
  EXPECT_EQ(m_editor->Text(), "log line\nlog line\n");
}

}  // namespace

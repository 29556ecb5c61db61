// The gutter of the line-numbered editors: its numbers, width, highlight and
// that it follows the view after scrolling, resizing, the wheel and a drag.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMoveEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>

#include "controls/EditEx.h"
#include "controls/LineWnd.h"
#include "controls/RichEditCtrlEx.h"
#include "tests/support/QtTestApp.h"

namespace {

QString Lines(int count) {
  QString text;
  for (int i = 1; i <= count; ++i) {
    text += QStringLiteral("line %1").arg(i);
    if (i < count) text += QLatin1Char('\n');
  }
  return text;
}

// Counts the moves of a widget's left edge while it lives.
class MoveCounter : public QObject {
 public:
  // Keeps a reference to the caller's counter, so that int must outlive this object; the filter
  // goes with the counter, since Qt drops a destroyed object's event filters.
  MoveCounter(QWidget* widget, int& count) : m_count(count) { widget->installEventFilter(this); }

 protected:
  // Always returns false so the move still reaches the widget; only a change of x counts, so a
  // purely vertical move leaves the count alone.
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::Move) return false;
    const auto* move = static_cast<const QMoveEvent*>(event);
    if (move->oldPos().x() != move->pos().x()) ++m_count;
    return false;
  }

 private:
  int& m_count;
};

// The first line (from 1) that the viewport shows now.
int FirstVisibleLine(QPlainTextEdit& editor) { return editor.cursorForPosition(QPoint(0, 0)).blockNumber() + 1; }

// Each test gets a fresh 400 by 300 editor with the gutter on, shown and exposed, so geometry and
// paint results are real ones.
class LineNumberedEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vantrel::test::QtTestApp::Create();
    m_editor = std::make_unique<CRichEditCtrlEx>();
    m_editor->resize(400, 300);
    m_editor->SetLineShow(1);
    m_editor->show();
    // Until the window is exposed the viewport's geometry and the gutter's paint, which the tests
    // read, may not have happened yet.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_editor.get()));
  }

  // Lets the editor and the gutter paint.
  static void Settle() {
    // Several short waits give posted update and paint events more than one turn of the event loop
    // before the checks read what was painted.
    for (int i = 0; i < 3; ++i) QTest::qWait(1);
    QCoreApplication::processEvents();
  }

  std::unique_ptr<CRichEditCtrlEx> m_editor;
};

// NumberDigits gives at least four digits and otherwise the digits of the line count: 1 line gives
// 4, so 1 is "0001"; 10000 lines give 5, so 12 becomes "00012"; 123456 lines give 6.
TEST(LineNumberText, PadsToTheLineCountsDigitsAndAtLeastFour) {
  struct Case {
    int lines;
    int number;
    const char* text;
  } cases[] = {{1, 1, "0001"}, {9999, 9999, "9999"}, {9999, 12, "0012"}, {10000, 12, "00012"}, {123456, 7, "000007"}};
  for (const Case& c : cases) {
    // The streamed count and number name the failing case.
    EXPECT_EQ(LineNumberedEdit::NumberText(c.number, LineNumberedEdit::NumberDigits(c.lines)).toStdString(), c.text)
        << c.lines << " lines, number " << c.number;
  }
}

// Even with no text there is one block, so one row numbered 1 that holds the caret and is
// highlighted.
TEST_F(LineNumberedEditTest, EmptyEditorShowsOneHighlightedRow) {
  Settle();
  const auto rows = m_editor->GutterRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].number, 1);
  EXPECT_TRUE(rows[0].current);
  EXPECT_EQ(m_editor->LastPaintedFirstNumber(), 1);
  // The four-digit minimum gives the gutter a width without any text.
  EXPECT_GT(m_editor->GutterWidth(), 0);
  // The text starts right of the gutter.
  EXPECT_EQ(m_editor->viewport()->geometry().left() - m_editor->contentsRect().left(), m_editor->GutterWidth() + 2);
}

TEST_F(LineNumberedEditTest, GutterWidensWithTheFifthDigitAndHidesOnRequest) {
  // 9998 lines still number within four digits while 10000 need five, so the second load must
  // widen the gutter.
  m_editor->setPlainText(Lines(9998));
  const int fourDigits = m_editor->GutterWidth();
  m_editor->setPlainText(Lines(10000));
  EXPECT_GT(m_editor->GutterWidth(), fourDigits);
  // The text area sits the gutter's width plus a 2-pixel gap right of the contents edge.
  EXPECT_EQ(m_editor->viewport()->geometry().left() - m_editor->contentsRect().left(), m_editor->GutterWidth() + 2);

  // Hidden, the gutter has no width and the text starts at the contents edge with no gap.
  m_editor->SetLineShow(0);
  EXPECT_EQ(m_editor->GutterWidth(), 0);
  EXPECT_FALSE(m_editor->Gutter()->isVisible());
  EXPECT_EQ(m_editor->viewport()->geometry().left(), m_editor->contentsRect().left());
  m_editor->SetLineShow(1);
  EXPECT_TRUE(m_editor->Gutter()->isVisible());
}

TEST_F(LineNumberedEditTest, AReservedLineCountSizesTheGutterUntilItIsGivenBack) {
  // A wider gutter moves the text area's left edge and narrows it, which lays
  // every line out again: costly while many lines arrive.
  int moves = 0;
  MoveCounter counter(m_editor->viewport(), moves);
  // Expected width for a line count: the advance of the number one past the count, padded to four,
  // plus 2; for 12000 that is "12001".
  const auto widthFor = [&](int lines) {
    return QFontMetrics(m_editor->EditorFont()).horizontalAdvance(LineNumberedEdit::NumberText(lines + 1, 4)) + 2;
  };
  const auto textLeft = [&] { return m_editor->viewport()->geometry().left() - m_editor->contentsRect().left(); };
  const int fourDigits = m_editor->GutterWidth();

  // Reserving widens the gutter before any text arrives, so loading later does not move the text
  // area.
  m_editor->ReserveGutterLines(12000);
  EXPECT_EQ(m_editor->GutterWidth(), widthFor(12000));
  EXPECT_GT(m_editor->GutterWidth(), fourDigits);
  EXPECT_EQ(textLeft(), m_editor->GutterWidth() + 2);
  // Reset after the reservation, so only moves made during the load and the release count.
  moves = 0;
  m_editor->setPlainText(Lines(12000));
  m_editor->ReserveGutterLines(0);
  // Zero moves shows the load and the release of the reservation kept the viewport's left edge
  // still.
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(m_editor->GutterWidth(), widthFor(12000));

  // A reservation above the text's count holds the width; given back, the
  // width is the text's own again.
  m_editor->ReserveGutterLines(12000);
  // Five lines would need only four digits, yet the reservation of 12000 still sets the width.
  m_editor->setPlainText(Lines(5));
  EXPECT_EQ(m_editor->GutterWidth(), widthFor(12000));
  m_editor->ReserveGutterLines(0);
  EXPECT_EQ(m_editor->GutterWidth(), fourDigits);
  EXPECT_EQ(textLeft(), fourDigits + 2);
}

TEST_F(LineNumberedEditTest, NumbersFollowTheViewAfterEveryKindOfMove) {
  m_editor->setPlainText(Lines(500));
  Settle();
  // After settling, both the first row the gutter lays out and the first number it last painted
  // must equal the line at the viewport's top.
  auto expectInStep = [&](const char* how) {
    Settle();
    const auto rows = m_editor->GutterRows();
    ASSERT_FALSE(rows.empty()) << how;
    EXPECT_EQ(rows.front().number, FirstVisibleLine(*m_editor)) << how;
    EXPECT_EQ(m_editor->LastPaintedFirstNumber(), FirstVisibleLine(*m_editor)) << how;
  };

  m_editor->verticalScrollBar()->setValue(120);
  expectInStep("scroll bar");
  EXPECT_GT(FirstVisibleLine(*m_editor), 100);

  // An angle delta of -360 is three wheel notches of 120 toward the end of the text; sendEvent
  // delivers it at once.
  QWheelEvent wheel(QPointF(50, 50), m_editor->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -360),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  const int beforeWheel = FirstVisibleLine(*m_editor);
  QCoreApplication::sendEvent(m_editor->viewport(), &wheel);
  EXPECT_GT(FirstVisibleLine(*m_editor), beforeWheel);
  expectInStep("wheel");

  // A shorter editor shows fewer lines; the gutter must lay out again for the new height.
  m_editor->resize(400, 120);
  expectInStep("resize");

  // Ctrl+End moves the caret to the last line; the highlighted row follows.
  m_editor->setFocus();
  QTest::keyClick(m_editor.get(), Qt::Key_End, Qt::ControlModifier);
  expectInStep("key");
  // Ctrl+End scrolls the last line into view, so the last row is 500 and carries the highlight.
  EXPECT_EQ(m_editor->GutterRows().back().number, 500);
  EXPECT_TRUE(m_editor->GutterRows().back().current);

  // A drag with the left button from the middle to above the top scrolls up
  // and keeps the highlight on the caret's line.
  const QPoint middle(60, m_editor->viewport()->height() / 2);
  // Press, a move to y 2 with the left button held, then release: the move names no button that
  // changed but lists the left one in buttons, as a drag does.
  QTest::mousePress(m_editor->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
  QMouseEvent drag(QEvent::MouseMove, QPointF(60, 2), m_editor->viewport()->mapToGlobal(QPointF(60, 2)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(m_editor->viewport(), &drag);
  QTest::mouseRelease(m_editor->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 2));
  expectInStep("drag");
  // The highlighted row's number, 0 when no row is highlighted, must match the caret's 1-based
  // line.
  int current = 0;
  for (const auto& row : m_editor->GutterRows()) {
    if (row.current) current = row.number;
  }
  EXPECT_EQ(current, m_editor->textCursor().blockNumber() + 1);
}

TEST_F(LineNumberedEditTest, TypingSetsTheModifiedFlagAndLoadingToo) {
  EXPECT_FALSE(m_editor->IsModified());
  m_editor->setFocus();
  QTest::keyClicks(m_editor.get(), "x");
  EXPECT_TRUE(m_editor->IsModified());
  m_editor->SetModified(false);
  m_editor->setPlainText(QStringLiteral("loaded"));
  // Loading with setPlainText counts as a change just as typing does.
  EXPECT_TRUE(m_editor->IsModified());
}

TEST_F(LineNumberedEditTest, LargerFontReachesTextAndNumbers) {
  const int before = m_editor->GutterWidth();
  QFont font = m_editor->EditorFont();
  font.setPixelSize(30);
  // SetFont must carry the size to the widget, the document's default font and the gutter; a wider
  // font widens the gutter.
  m_editor->SetFont(font);
  EXPECT_EQ(m_editor->font().pixelSize(), 30);
  EXPECT_EQ(m_editor->document()->defaultFont().pixelSize(), 30);
  EXPECT_EQ(m_editor->Gutter()->font().pixelSize(), 30);
  EXPECT_GT(m_editor->GutterWidth(), before);

  // Zooming in with Ctrl and the wheel widens the gutter with the text.
  const int zoomedFrom = m_editor->GutterWidth();
  // An angle delta of 480 with Ctrl is four notches of zoom; 30 pixels become 38, so each notch
  // adds 2.
  QWheelEvent zoom(QPointF(50, 50), m_editor->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 480),
                   Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(m_editor->viewport(), &zoom);
  EXPECT_EQ(m_editor->font().pixelSize(), 38);
  EXPECT_EQ(m_editor->Gutter()->font(), m_editor->font());
  EXPECT_GT(m_editor->GutterWidth(), zoomedFrom);
}

// The fixed-pitch 16-pixel default reaches an editor when it is first
// shown, unless its owner gave it a font before; a font handed down by a
// parent does not count as given. Text, gutter and its width use the font.
TEST(LineNumberedEditFontTest, TheFixedDefaultComesUnlessAFontWasGivenBeforeShowing) {
  vantrel::test::QtTestApp::Create();
  QFont given;
  given.setFamily(QStringLiteral("Sans Serif"));
  given.setPixelSize(12);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPixelSize(16);
  struct Case {
    const char* name;
    std::function<void(QWidget& host, CRichEditCtrlEx& editor)> before;
    QFont expected;
  };
  // Each case runs its step before the host is shown; only a font set on the editor itself keeps
  // the fixed default away.
  const Case cases[] = {
      {"nothing given", [](QWidget&, CRichEditCtrlEx&) {}, fixed},
      {"SetFont", [&](QWidget&, CRichEditCtrlEx& editor) { editor.SetFont(given, 1); }, given},
      {"setFont", [&](QWidget&, CRichEditCtrlEx& editor) { editor.setFont(given); }, given},
      {"a parent's font", [&](QWidget& host, CRichEditCtrlEx&) { host.setFont(given); }, fixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh host per case; it owns the editor, which is destroyed with it at the end of the
    // iteration.
    QWidget host;
    host.resize(400, 300);
    auto* editor = new CRichEditCtrlEx(&host);
    editor->resize(400, 300);
    editor->SetLineShow(1);
    c.before(host, *editor);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(editor->font().family(), c.expected.family());
    EXPECT_EQ(editor->font().pixelSize(), c.expected.pixelSize());
    EXPECT_EQ(editor->EditorFont().pixelSize(), c.expected.pixelSize());
    EXPECT_EQ(editor->document()->defaultFont().pixelSize(), c.expected.pixelSize());
    EXPECT_EQ(editor->Gutter()->font().pixelSize(), c.expected.pixelSize());
    // With one line the number is padded to "0002", and the width is its advance in the expected
    // font plus 2.
    EXPECT_EQ(editor->GutterWidth(), QFontMetrics(c.expected).horizontalAdvance(QStringLiteral("0002")) + 2);
    EXPECT_EQ(editor->viewport()->geometry().left() - editor->contentsRect().left(), editor->GutterWidth() + 2);
  }
}

// Unlike the line-numbered editor's 2-pixel gap, this edit starts its text right at the gutter's
// edge, keeps 2 pixels on the right, and keeps 2 on the left with the gutter off.
TEST(EditExTest, TextMarginsFollowTheGutter) {
  vantrel::test::QtTestApp::Create();
  CEditEx edit;
  edit.resize(300, 200);
  edit.show();
  edit.SetLineShow(1);
  EXPECT_EQ(edit.viewport()->geometry().left() - edit.contentsRect().left(), edit.GutterWidth());
  EXPECT_EQ(edit.contentsRect().right() - edit.viewport()->geometry().right(), 2);
  edit.SetLineShow(0);
  EXPECT_EQ(edit.viewport()->geometry().left() - edit.contentsRect().left(), 2);
}

// CLineWnd is a separate widget beside the editor and numbers lines from 0, so the first painted
// number is the top block's 0-based index.
TEST(LineWndTest, NumbersFromZeroFollowTheEditorsScroll) {
  vantrel::test::QtTestApp::Create();
  QWidget host;
  host.resize(400, 200);
  QPlainTextEdit editor(&host);
  CLineWnd numbers(&host);
  editor.setPlainText(Lines(300));
  // The widget is sized from the editor's line count, then the two are laid side by side by hand
  // using its LineWidth.
  numbers.SetMarginFromLine(&editor);
  numbers.setGeometry(0, 0, numbers.LineWidth(), 200);
  editor.setGeometry(numbers.LineWidth(), 0, 400 - numbers.LineWidth(), 200);
  numbers.DrawLineNo(&editor);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  QCoreApplication::processEvents();
  ASSERT_FALSE(numbers.PaintedNumbers().isEmpty());
  EXPECT_EQ(numbers.PaintedNumbers().front(), 0);

  editor.verticalScrollBar()->setValue(50);
  QCoreApplication::processEvents();
  ASSERT_FALSE(numbers.PaintedNumbers().isEmpty());
  // After scrolling the top painted number is the first visible line minus one, still 0-based.
  EXPECT_EQ(numbers.PaintedNumbers().front(), FirstVisibleLine(editor) - 1);
}

}  // namespace

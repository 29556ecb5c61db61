#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>

#include "app/execution/MarkListCtrl.h"
#include "tests/support/QtTestApp.h"

namespace {

class MarkListCtrlTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { vantrel::test::QtTestApp::Create(); }
  static void TearDownTestSuite() { vantrel::test::QtTestApp::Destroy(); }

  // Columns with headers and rows of cells through the list's own operations,
  // the way the property pages fill it.
  void Fill(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows) {
    for (const std::string& header : headers) m_list.InsertColumn(m_list.GetColumnCount(), header);
    for (const auto& cells : rows) {
      const int row = m_list.InsertItem(m_list.GetItemCount(), cells.at(0));
      for (std::size_t c = 1; c < cells.size(); ++c) m_list.SetItemText(row, static_cast<int>(c), cells[c]);
    }
  }

  void SelectRow(int row) {
    m_list.selectionModel()->select(m_list.model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  std::vector<std::string> Column(int column) const {
    std::vector<std::string> texts;
    for (int r = 0; r < m_list.GetItemCount(); ++r) texts.push_back(m_list.GetItemText(r, column));
    return texts;
  }

  CMarkListCtrl m_list;
};

TEST_F(MarkListCtrlTest, MarkedCellTextIsGreyAlsoInASelectedRow) {
  Fill({"id", "value"}, {{"1", "(NULL)"}, {"2", "(NULL)"}, {"3", "x"}});
  m_list.SetOwnerDraw(true);
  m_list.SetCellMark(0, 1, 1);
  m_list.SetCellMark(1, 1, 1);
  SelectRow(0);

  const QPalette& palette = m_list.palette();
  const QColor grey = m_list.GreyTextColor();
  ASSERT_NE(grey, palette.color(QPalette::Inactive, QPalette::HighlightedText));
  ASSERT_NE(grey, palette.color(QPalette::Inactive, QPalette::Text));

  EXPECT_EQ(m_list.CellTextColor(0, 1), grey);  // marked, selected
  EXPECT_EQ(m_list.CellTextColor(1, 1), grey);  // marked, not selected
  EXPECT_EQ(m_list.CellTextColor(0, 0), palette.color(QPalette::Inactive, QPalette::HighlightedText));
  EXPECT_EQ(m_list.CellTextColor(2, 1), palette.color(QPalette::Inactive, QPalette::Text));
  EXPECT_FALSE(m_list.CellTextColor(9, 0).isValid());

  // Without owner drawing a mark changes nothing on screen.
  m_list.SetOwnerDraw(false);
  EXPECT_EQ(m_list.CellTextColor(0, 1), palette.color(QPalette::Inactive, QPalette::HighlightedText));
  EXPECT_EQ(m_list.CellTextColor(1, 1), palette.color(QPalette::Inactive, QPalette::Text));
}

TEST_F(MarkListCtrlTest, GrabbedPixelsOfAMarkedSelectedCellAreGrey) {
  // Full blocks in a large font give solid runs of the pen colour.
  QFont font("DejaVu Sans");
  font.setPixelSize(24);
  m_list.setFont(font);
  m_list.SetRowHeight(40);
  const std::string blocks = "\u2588\u2588\u2588";
  Fill({"plain", "marked"}, {{blocks, blocks}, {"", ""}});
  m_list.setColumnWidth(0, 150);
  m_list.setColumnWidth(1, 150);
  m_list.resize(360, 160);
  m_list.SetOwnerDraw(true);
  m_list.SetCellMark(0, 1, 1);
  SelectRow(0);
  m_list.show();
  QApplication::processEvents();
  // The style tints the current cell with its focus frame; keep it away from
  // the cells measured.
  m_list.selectionModel()->setCurrentIndex(m_list.model()->index(1, 0), QItemSelectionModel::NoUpdate);
  QApplication::processEvents();

  const QImage image = m_list.grab().toImage();
  auto countPixels = [&](int column, const QColor& colour) {
    QRect cell = m_list.visualRect(m_list.model()->index(0, column));
    cell.translate(m_list.viewport()->mapTo(&m_list, QPoint(0, 0)));
    int count = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
      for (int x = cell.left(); x <= cell.right(); ++x) {
        if (image.pixelColor(x, y).rgb() == colour.rgb()) ++count;
      }
    }
    return count;
  };
  const QColor grey = m_list.GreyTextColor();
  const QColor highlighted = m_list.CellTextColor(0, 0);
  EXPECT_GT(countPixels(1, grey), 50);
  EXPECT_EQ(countPixels(1, highlighted), 0);
  EXPECT_GT(countPixels(0, highlighted), 50);
  EXPECT_EQ(countPixels(0, grey), 0);
}

// What a cell shows is compared by its pixels against a cell that shows the
// expected text plainly: line breaks must draw as spaces on one line, and a
// long text in a narrow cell must look like the start of the same text in a
// wide one (no ellipsis) in the result grid, but end in one in a plain list.
TEST_F(MarkListCtrlTest, CellTextIsOneLineAndTheGridCutsItWithoutEllipsis) {
  const std::string longText = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  for (const bool ownerDraw : {true, false}) {
    SCOPED_TRACE(ownerDraw ? "result grid" : "plain list");
    CMarkListCtrl list;
    QFont font("DejaVu Sans");
    font.setPixelSize(16);
    list.setFont(font);
    list.SetOwnerDraw(ownerDraw);
    list.InsertColumn(0, "narrow", Qt::AlignLeft, 60);
    list.InsertColumn(1, "wide", Qt::AlignLeft, 500);
    const std::vector<std::pair<std::string, std::string>> rows = {
        {longText, longText},
        {"", "abc\r\ndef\nghi\rjkl"},
        {"", "abc def ghi jkl"},
        {"", ""},
    };
    for (const auto& [narrow, wide] : rows) {
      const int row = list.InsertItem(list.GetItemCount(), narrow);
      list.SetItemText(row, 1, wide);
    }
    list.resize(620, 200);
    list.show();
    QApplication::processEvents();
    // Keep the focus frame away from the cells compared.
    list.selectionModel()->setCurrentIndex(list.model()->index(3, 0), QItemSelectionModel::NoUpdate);
    QApplication::processEvents();

    const QImage image = list.grab().toImage();
    // A cell's pixels inside its grid lines, cut to at most width.
    auto cell = [&](int row, int column, int width) {
      QRect rect = list.visualRect(list.model()->index(row, column));
      rect.translate(list.viewport()->mapTo(&list, QPoint(0, 0)));
      rect.setWidth(std::min(rect.width(), width));
      return image.copy(rect);
    };
    EXPECT_TRUE(cell(1, 1, INT_MAX) == cell(2, 1, INT_MAX)) << "line breaks";
    const QImage narrow = cell(0, 0, INT_MAX);
    EXPECT_EQ(narrow == cell(0, 1, narrow.width()), ownerDraw) << "cut at the edge";
  }
}

TEST_F(MarkListCtrlTest, HeaderClickAndSortRequestsKeepTheRowOrder) {
  Fill({"name", "n"}, {{"b", "2"}, {"c", "3"}, {"a", "1"}});
  m_list.resize(300, 200);
  m_list.show();
  QApplication::processEvents();
  const std::vector<std::string> before = Column(0);

  QHeaderView* header = m_list.horizontalHeader();
  for (int section : {0, 1, 0}) {
    const QPoint inside(header->sectionViewportPosition(section) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
  }
  EXPECT_EQ(Column(0), before);
  m_list.model()->sort(0, Qt::AscendingOrder);
  EXPECT_EQ(Column(0), before);
  EXPECT_EQ(m_list.GetSelectedCount(), 0);  // a header click selects no column
}

TEST_F(MarkListCtrlTest, AutoFitColumnsTakesTheWiderOfHeaderAndSampledContents) {
  EXPECT_EQ(m_list.AutoFitColumns(), 0);

  const std::string wideTop = "WWWWWWWWWWWWWWWWWWWWWWWW";
  const std::string wideBottom = "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM";
  for (const char* header : {"a", "b", "a header wider than its cells", "z"}) {
    m_list.InsertColumn(m_list.GetColumnCount(), header);
  }
  constexpr int kRows = 200000;
  CMarkListModel::Batch batch;
  for (int r = 0; r < kRows; ++r) {
    batch.AddRow();
    batch.AddCell(r == 3 ? wideTop : "1");
    batch.AddCell(r == kRows - 1 ? wideBottom : "2");
    batch.AddCell("3");
    batch.AddCell("4");
    if (batch.RowCount() == 5000) m_list.AppendRows(std::move(batch));
  }
  m_list.AppendRows(std::move(batch));
  ASSERT_EQ(m_list.GetItemCount(), kRows);
  m_list.resize(400, 300);

  EXPECT_EQ(m_list.AutoFitColumns(), 4);
  const QFontMetrics metrics(m_list.font());
  QHeaderView* header = m_list.horizontalHeader();
  for (auto [column, text] : {std::pair{0, wideTop}, std::pair{1, wideBottom}}) {
    SCOPED_TRACE(column);
    EXPECT_GE(m_list.columnWidth(column), metrics.horizontalAdvance(QString::fromStdString(text)));
    EXPECT_GT(m_list.columnWidth(column), header->sectionSizeHint(column));
    EXPECT_LT(m_list.columnWidth(column), metrics.horizontalAdvance(QString::fromStdString(text)) + 40);
  }
  EXPECT_EQ(m_list.columnWidth(2), header->sectionSizeHint(2));
  EXPECT_GT(m_list.columnWidth(2), metrics.horizontalAdvance(QStringLiteral("3")) + 40);
  // The last column also takes what is left of the list's width.
  const int others = m_list.columnWidth(0) + m_list.columnWidth(1) + m_list.columnWidth(2);
  EXPECT_EQ(m_list.columnWidth(3), std::max(header->sectionSizeHint(3), m_list.viewport()->width() - others));
}

// A wide value on a row the sample never reaches, and on a row set by text
// rather than appended, still widens its column; emptying the list forgets it.
TEST_F(MarkListCtrlTest, AutoFitColumnsSeesTheLongestTextOfRowsOutsideTheSample) {
  m_list.InsertColumn(0, "a");
  m_list.InsertColumn(1, "b");
  const std::string wide = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  constexpr int kRows = 5000;
  constexpr int kDeepRow = 2345;  // between the evenly spread sample rows
  CMarkListModel::Batch batch;
  for (int r = 0; r < kRows; ++r) {
    batch.AddRow();
    batch.AddCell(r == kDeepRow ? wide : "1");
    batch.AddCell("2");
  }
  m_list.AppendRows(std::move(batch));
  m_list.SetItemText(kDeepRow + 1, 1, wide + wide);
  m_list.resize(2000, 300);
  m_list.AutoFitColumns();
  const QFontMetrics metrics(m_list.font());
  const int wideWidth = metrics.horizontalAdvance(QString::fromStdString(wide));
  EXPECT_GE(m_list.columnWidth(0), wideWidth);
  EXPECT_LT(m_list.columnWidth(0), wideWidth + 40);
  EXPECT_GE(m_list.columnWidth(1), 2 * wideWidth);
  EXPECT_EQ(m_list.Model()->LongestText(0), wide);

  m_list.DeleteAllItems();
  EXPECT_EQ(m_list.Model()->LongestText(0), "");
  m_list.InsertItem(0, "1");
  m_list.AutoFitColumns();
  EXPECT_LT(m_list.columnWidth(0), wideWidth);
}

TEST_F(MarkListCtrlTest, CopyTextHasTabTerminatedFieldsOfTheSelectedRowsFromTheTop) {
  Fill({"id", "名前", "値"}, {{"1", "あ", "(NULL)"}, {"2", "い", ""}, {"3", "う", "x"}});
  const std::string headerLine = "id\t名前\t値\t\r\n";
  EXPECT_EQ(m_list.GetSelectedCount(), 0);
  EXPECT_EQ(m_list.GetCopyText(), headerLine);

  SelectRow(2);
  SelectRow(0);
  EXPECT_EQ(m_list.GetSelectedCount(), 2);
  EXPECT_EQ(m_list.GetSelectedRows(), (std::vector<int>{0, 2}));
  EXPECT_EQ(m_list.GetCopyText(), headerLine + "1\tあ\t(NULL)\t\r\n" + "3\tう\tx\t\r\n");

  m_list.SelectAllRows();
  EXPECT_EQ(m_list.GetSelectedCount(), 3);
  EXPECT_EQ(m_list.GetCopyText(), headerLine + "1\tあ\t(NULL)\t\r\n2\tい\t\t\r\n3\tう\tx\t\r\n");

  // A ctrl-click takes one row out again.
  m_list.resize(300, 200);
  m_list.show();
  QApplication::processEvents();
  const QRect middle = m_list.visualRect(m_list.model()->index(1, 0));
  QTest::mouseClick(m_list.viewport(), Qt::LeftButton, Qt::ControlModifier, middle.center());
  EXPECT_EQ(m_list.GetSelectedRows(), (std::vector<int>{0, 2}));

  m_list.DeleteAllItems();
  EXPECT_EQ(m_list.GetSelectedCount(), 0);
  m_list.SelectAllRows();
  EXPECT_EQ(m_list.GetCopyText(), headerLine);
}

// Select all by the key and by the command gives the same selection as
// selecting every row with the mouse: the count, the rows and the copy text
// cover every row, and a Ctrl-click and a Shift-click afterwards change it as
// they change the mouse's. The column header never takes the selection on.
TEST_F(MarkListCtrlTest, SelectAllByKeyOrCommandActsLikeSelectingEveryRowByMouse) {
  constexpr int kRows = 6;
  std::vector<std::vector<std::string>> rows;
  std::string allText = "id\t値\t\r\n";
  for (int r = 0; r < kRows; ++r) {
    rows.push_back({std::to_string(r), "値" + std::to_string(r)});
    allText += std::to_string(r) + "\t値" + std::to_string(r) + "\t\r\n";
  }
  Fill({"id", "値"}, rows);
  m_list.resize(400, 400);
  m_list.show();
  QApplication::processEvents();
  const auto click = [this](int row, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(m_list.viewport(), Qt::LeftButton, modifiers,
                      m_list.visualRect(m_list.model()->index(row, 0)).center());
  };

  struct Way {
    const char* name;
    std::function<void()> selectAll;
  } ways[] = {
      {"mouse", [&] { click(kRows - 1, Qt::ShiftModifier); }},
      {"Ctrl+A", [this] { QTest::keyClick(&m_list, Qt::Key_A, Qt::ControlModifier); }},
      {"command", [this] { m_list.SelectAllRows(); }},
  };
  std::vector<int> afterCtrlClick;
  std::vector<int> afterShiftClick;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    m_list.clearSelection();
    m_list.setFocus();
    click(0, Qt::NoModifier);
    ASSERT_EQ(m_list.GetSelectedRows(), (std::vector<int>{0}));

    way.selectAll();
    EXPECT_EQ(m_list.GetSelectedCount(), kRows);
    EXPECT_EQ(m_list.GetSelectedRows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m_list.GetCopyText(), allText);
    ASSERT_NE(m_list.horizontalHeader()->selectionModel(), nullptr);
    EXPECT_FALSE(m_list.horizontalHeader()->selectionModel()->hasSelection());

    click(3, Qt::ControlModifier);
    EXPECT_EQ(m_list.GetSelectedCount(), kRows - 1);
    if (afterCtrlClick.empty()) afterCtrlClick = m_list.GetSelectedRows();
    EXPECT_EQ(m_list.GetSelectedRows(), afterCtrlClick);
    EXPECT_EQ(afterCtrlClick, (std::vector<int>{0, 1, 2, 4, 5}));

    click(1, Qt::ShiftModifier);
    if (afterShiftClick.empty()) afterShiftClick = m_list.GetSelectedRows();
    EXPECT_EQ(m_list.GetSelectedRows(), afterShiftClick);
    EXPECT_EQ(m_list.GetSelectedCount(), static_cast<int>(afterShiftClick.size()));
    std::string expected = "id\t値\t\r\n";
    for (int r : afterShiftClick) expected += std::to_string(r) + "\t値" + std::to_string(r) + "\t\r\n";
    EXPECT_EQ(m_list.GetCopyText(), expected);
  }
}

// The copy built in steps with a deadline that has always passed gives the
// same text as the one-call copy, over several ranges of a selection too
// large for one step, and finds the first NUL as the text grows.
TEST_F(MarkListCtrlTest, CopyInStepsGivesTheWholeTextAndItsFirstNul) {
  m_list.InsertColumn(0, "n");
  m_list.InsertColumn(1, "text");
  constexpr int kRows = 20000;
  constexpr int kNulRow = 15000;
  CMarkListModel::Batch batch;
  for (int r = 0; r < kRows; ++r) {
    batch.AddRow();
    batch.AddCell(std::to_string(r));
    batch.AddCell(r == kNulRow ? std::string("a\0b", 3) : "行");
  }
  m_list.AppendRows(std::move(batch));
  m_list.selectionModel()->select(
      QItemSelection(m_list.model()->index(10, 0), m_list.model()->index(9999, 1)),
      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  m_list.selectionModel()->select(
      QItemSelection(m_list.model()->index(12000, 0), m_list.model()->index(kRows - 1, 1)),
      QItemSelectionModel::Select | QItemSelectionModel::Rows);

  const std::string whole = m_list.GetCopyText();
  CMarkListCtrl::CopyJob job = m_list.BeginCopy();
  int steps = 1;
  while (!m_list.ContinueCopy(job, std::chrono::steady_clock::time_point::min())) ++steps;
  EXPECT_GT(steps, 2);
  EXPECT_EQ(job.text, whole);
  EXPECT_LT(job.text.capacity(), whole.size() + whole.size() / 10) << "made once at its final size";
  EXPECT_EQ(job.firstNul, whole.find('\0'));
  EXPECT_EQ(whole.substr(0, 9), "n\ttext\t\r\n");
}

}  // namespace

// Moving the current row by key: where it lands, that it is on screen, that
// it is the selection, and that Shift extends the selection from where it was.
TEST_F(MarkListCtrlTest, KeysMoveTheCurrentRowAndKeepItOnScreen) {
  constexpr int kRows = 1000;
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < kRows; ++r) rows.push_back({std::to_string(r), "x"});
  Fill({"id", "v"}, rows);
  m_list.resize(300, 200);
  m_list.show();
  m_list.setFocus();
  QApplication::processEvents();
  m_list.setCurrentIndex(m_list.model()->index(0, 0));
  const int page = m_list.viewport()->height() / m_list.RowHeight();
  ASSERT_GT(page, 1);

  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int row;
  } steps[] = {
      {Qt::Key_Down, Qt::NoModifier, 1},
      {Qt::Key_PageDown, Qt::NoModifier, 1 + page},
      {Qt::Key_End, Qt::ControlModifier, kRows - 1},
      {Qt::Key_Up, Qt::NoModifier, kRows - 2},
      {Qt::Key_PageUp, Qt::NoModifier, kRows - 2 - page},
      {Qt::Key_End, Qt::NoModifier, kRows - 2 - page},  // the last column, same row
      {Qt::Key_Home, Qt::ControlModifier, 0},
      {Qt::Key_Down, Qt::NoModifier, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "key " << step.key << " to row " << step.row);
    QTest::keyClick(&m_list, step.key, step.modifiers);
    EXPECT_EQ(m_list.currentIndex().row(), step.row);
    // With Ctrl the current row moves and the selection stays, as in any
    // list that selects several rows.
    if (!(step.modifiers & Qt::ControlModifier)) {
      EXPECT_EQ(m_list.GetSelectedRows(), (std::vector<int>{step.row}));
    }
    EXPECT_TRUE(m_list.viewport()->rect().contains(m_list.visualRect(m_list.currentIndex())));
  }
  QTest::keyClick(&m_list, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&m_list, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(m_list.GetSelectedRows(), (std::vector<int>{1, 2, 3}));
}

// A million rows: the view's geometry follows from the row number, so the
// last row is reached, found under the mouse and painted like the first.
TEST_F(MarkListCtrlTest, AMillionRowsScrollToTheLastOneAndFindItUnderThePoint) {
  constexpr int kRows = 1000000;
  m_list.InsertColumn(0, "n");
  CMarkListModel::Batch batch;
  for (int r = 0; r < kRows; ++r) {
    batch.AddRow();
    batch.AddCell(std::to_string(r));
  }
  m_list.AppendRows(std::move(batch));
  m_list.Model()->ShowHeldRows();
  m_list.resize(300, 200);
  m_list.show();
  QApplication::processEvents();

  const QModelIndex last = m_list.model()->index(kRows - 1, 0);
  EXPECT_EQ(m_list.verticalScrollBar()->maximum(),
            kRows * m_list.RowHeight() - m_list.viewport()->height());
  m_list.scrollTo(last);
  const QRect rect = m_list.visualRect(last);
  EXPECT_EQ(rect.bottom() + 1, m_list.viewport()->height() - 1);  // then its grid line
  EXPECT_EQ(m_list.indexAt(rect.center()), last);
  EXPECT_EQ(m_list.rowAt(rect.bottom() + 2), -1);
  EXPECT_EQ(m_list.rowAt(rect.top() - 1), kRows - 2);

  // Rows appended below keep what is on screen where it is.
  const int offset = m_list.verticalScrollBar()->value();
  CMarkListModel::Batch more;
  more.AddRow();
  more.AddCell("more");
  m_list.AppendRows(std::move(more));
  m_list.Model()->ShowHeldRows();
  QApplication::processEvents();
  EXPECT_EQ(m_list.verticalScrollBar()->value(), offset);
  EXPECT_EQ(m_list.visualRect(last), rect);

  const QImage image = m_list.viewport()->grab().toImage();
  EXPECT_FALSE(image.isNull());
}

TEST_F(MarkListCtrlTest, TheHeaderScrollsWithTheCells) {
  Fill({"a", "b", "c"}, {{"1", "2", "3"}});
  for (int c = 0; c < 3; ++c) m_list.setColumnWidth(c, 200);
  m_list.resize(300, 200);
  m_list.show();
  QApplication::processEvents();
  EXPECT_EQ(m_list.horizontalScrollBar()->maximum(), 600 - m_list.viewport()->width());

  m_list.horizontalScrollBar()->setValue(250);
  QApplication::processEvents();
  EXPECT_EQ(m_list.horizontalHeader()->offset(), 250);
  EXPECT_EQ(m_list.visualRect(m_list.model()->index(0, 1)).left(), -50);
  EXPECT_EQ(m_list.columnAt(10), 1);
  EXPECT_EQ(m_list.indexAt(QPoint(10, 5)), m_list.model()->index(0, 1));

  // Scrolling to a cell off to the left brings its column back.
  m_list.scrollTo(m_list.model()->index(0, 0));
  EXPECT_EQ(m_list.horizontalScrollBar()->value(), 0);
  EXPECT_EQ(m_list.horizontalHeader()->offset(), 0);
}

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "app/execution/MarkListModel.h"
#include "tests/support/QtTestApp.h"

namespace {

// Collects what QAbstractItemModelTester reports, so a broken notification
// fails the test instead of aborting the run.
class ModelTesterLog {
 public:
  ModelTesterLog() {
    Messages().clear();
    m_previous = qInstallMessageHandler(&ModelTesterLog::Handle);
  }
  ~ModelTesterLog() { qInstallMessageHandler(m_previous); }
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
  }

 private:
  static void Handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category != nullptr && std::string(context.category) == "qt.modeltest") {
      Messages().push_back(message.toStdString());
    }
  }
  QtMessageHandler m_previous;
};

class MarkListModelTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { vantrel::test::QtTestApp::Create(); }
  static void TearDownTestSuite() { vantrel::test::QtTestApp::Destroy(); }

  MarkListModelTest()
      : m_tester(&m_model, QAbstractItemModelTester::FailureReportingMode::Warning) {}

  void TearDown() override { EXPECT_TRUE(ModelTesterLog::Messages().empty()) << ModelTesterLog::Messages().front(); }

  std::vector<std::string> Row(int row) const {
    std::vector<std::string> cells;
    for (int c = 0; c < m_model.GetColumnCount(); ++c) cells.push_back(m_model.GetItemText(row, c));
    return cells;
  }
  std::vector<int> Marks(int row) const {
    std::vector<int> marks;
    for (int c = 0; c < m_model.GetMarkCount(row); ++c) marks.push_back(m_model.GetCellMark(row, c));
    return marks;
  }

  ModelTesterLog m_log;
  CMarkListModel m_model;
  QAbstractItemModelTester m_tester;
};

using Cells = std::vector<std::string>;
using MarkList = std::vector<int>;

TEST_F(MarkListModelTest, BatchesAppendInOrderWithTheirMarksOneNotificationEach) {
  for (const char* header : {"id", "name", "note"}) m_model.InsertColumn(m_model.GetColumnCount(), header);
  QSignalSpy inserted(&m_model, &QAbstractItemModel::rowsInserted);

  CMarkListModel::Batch first;
  for (int r = 0; r < 3; ++r) {
    first.AddRow();
    first.AddCell(std::to_string(r));
    first.AddCell("名前" + std::to_string(r));
    first.AddCell(r == 1 ? "(NULL)" : "", r == 1 ? 1 : 0);
  }
  EXPECT_EQ(m_model.AppendRows(std::move(first)), 3);
  EXPECT_TRUE(first.IsEmpty());  // NOLINT(bugprone-use-after-move): the batch is emptied for reuse

  // A second batch: a short row, a row with a cell too many, an empty cell
  // between texts, and a first cell added without AddRow.
  CMarkListModel::Batch second;
  second.AddCell("3");
  second.AddCell("(NULL)", 1);
  second.AddRow();
  second.AddCell("4", 7);
  second.AddCell("");
  second.AddCell("x");
  second.AddCell("dropped", 5);
  EXPECT_EQ(m_model.AppendRows(std::move(second)), 2);
  EXPECT_EQ(m_model.AppendRows(CMarkListModel::Batch()), 0);

  ASSERT_EQ(inserted.count(), 2);
  EXPECT_EQ(inserted[0][1].toInt(), 0);
  EXPECT_EQ(inserted[0][2].toInt(), 2);
  EXPECT_EQ(inserted[1][1].toInt(), 3);
  EXPECT_EQ(inserted[1][2].toInt(), 4);

  ASSERT_EQ(m_model.GetItemCount(), 5);
  EXPECT_EQ(Row(0), (Cells{"0", "名前0", ""}));
  EXPECT_EQ(Row(1), (Cells{"1", "名前1", "(NULL)"}));
  EXPECT_EQ(Row(2), (Cells{"2", "名前2", ""}));
  EXPECT_EQ(Row(3), (Cells{"3", "(NULL)", ""}));
  EXPECT_EQ(Row(4), (Cells{"4", "", "x"}));
  EXPECT_EQ(Marks(0), (MarkList{0, 0, 0}));
  EXPECT_EQ(Marks(1), (MarkList{0, 0, 1}));
  EXPECT_EQ(Marks(3), (MarkList{0, 1, 0}));
  EXPECT_EQ(Marks(4), (MarkList{7, 0, 0}));

  const QModelIndex marked = m_model.index(1, 2);
  EXPECT_EQ(m_model.data(marked).toString(), QStringLiteral("(NULL)"));
  EXPECT_EQ(m_model.data(marked, CMarkListModel::MarkRole).toInt(), 1);
  EXPECT_EQ(m_model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
}

TEST_F(MarkListModelTest, MarksFollowTheirRowsThroughInsertAndDelete) {
  m_model.InsertColumn(0, "a");
  m_model.InsertColumn(1, "b");
  for (const char* text : {"r0", "r1", "r2"}) m_model.InsertItem(m_model.GetItemCount(), text);
  m_model.SetCellMark(1, 1, 1);
  m_model.SetCellMark(2, 0, 3);

  // Inserted in the middle: a fresh all-zero mark array, later rows move up.
  EXPECT_EQ(m_model.InsertItem(1, "new"), 1);
  EXPECT_EQ(Marks(1), (MarkList{0, 0}));
  EXPECT_EQ(Row(2), (Cells{"r1", ""}));
  EXPECT_EQ(Marks(2), (MarkList{0, 1}));
  EXPECT_EQ(Marks(3), (MarkList{3, 0}));

  // A row index past the end appends; a negative one fails.
  EXPECT_EQ(m_model.InsertItem(99, "end"), 4);
  EXPECT_EQ(m_model.InsertItem(-1, "bad"), -1);

  EXPECT_TRUE(m_model.DeleteItem(1));
  EXPECT_FALSE(m_model.DeleteItem(4));
  EXPECT_EQ(Row(1), (Cells{"r1", ""}));
  EXPECT_EQ(Marks(1), (MarkList{0, 1}));
  EXPECT_EQ(Marks(2), (MarkList{3, 0}));

  // Marks outside the rows or the row's mark array are ignored.
  m_model.SetCellMark(4, 0, 1);
  m_model.SetCellMark(0, 2, 1);
  m_model.SetCellMark(-1, 0, 1);
  EXPECT_EQ(m_model.GetCellMark(0, 2), 0);
  EXPECT_EQ(m_model.GetCellMark(4, 0), 0);
  EXPECT_EQ(Marks(0), (MarkList{0, 0}));

  m_model.DeleteAllItems();
  EXPECT_EQ(m_model.GetItemCount(), 0);
  EXPECT_EQ(m_model.GetColumnCount(), 2);
  EXPECT_EQ(m_model.GetCellMark(0, 0), 0);
}

TEST_F(MarkListModelTest, CellTextsAndColumnChanges) {
  // A row inserted while there is no column has an empty mark array.
  m_model.InsertItem(0, "lost");
  EXPECT_EQ(m_model.GetMarkCount(0), 0);
  m_model.SetCellMark(0, 0, 1);
  EXPECT_EQ(m_model.GetCellMark(0, 0), 0);
  m_model.DeleteAllItems();

  m_model.InsertColumn(0, "a");
  m_model.InsertColumn(1, "c");
  m_model.InsertItem(0, "a0");
  EXPECT_TRUE(m_model.SetItemText(0, 1, "c0"));
  m_model.SetCellMark(0, 1, 1);
  EXPECT_FALSE(m_model.SetItemText(0, 2, "no such column"));
  EXPECT_FALSE(m_model.SetItemText(1, 0, "no such row"));
  EXPECT_EQ(m_model.GetItemText(0, 5), "");

  // The text of a cell set from a view into the same row survives the
  // row being rebuilt.
  EXPECT_TRUE(m_model.SetItemText(0, 0, m_model.CellText(0, 1)));
  EXPECT_EQ(Row(0), (Cells{"c0", "c0"}));
  EXPECT_TRUE(m_model.SetItemText(0, 0, "a longer text than before"));
  EXPECT_TRUE(m_model.SetItemText(0, 1, ""));
  EXPECT_EQ(Row(0), (Cells{"a longer text than before", ""}));
  EXPECT_EQ(Marks(0), (MarkList{0, 1}));

  // A column inserted in the middle shifts the later cells and marks.
  EXPECT_EQ(m_model.InsertColumn(1, "b"), 1);
  EXPECT_EQ(m_model.GetHeaderText(1), "b");
  EXPECT_EQ(Row(0), (Cells{"a longer text than before", "", ""}));
  EXPECT_EQ(Marks(0), (MarkList{0, 0, 1}));
  // A column past the row's mark array gets an empty cell and no mark.
  EXPECT_EQ(m_model.InsertColumn(10, "d"), 3);
  EXPECT_EQ(m_model.GetMarkCount(0), 3);
  EXPECT_TRUE(m_model.SetItemText(0, 3, "d0"));

  EXPECT_TRUE(m_model.DeleteColumn(0));
  EXPECT_FALSE(m_model.DeleteColumn(3));
  EXPECT_EQ(Row(0), (Cells{"", "", "d0"}));
  EXPECT_EQ(Marks(0), (MarkList{0, 1}));
  while (m_model.GetColumnCount() > 0) m_model.DeleteColumn(0);
  EXPECT_EQ(m_model.GetItemText(0, 0), "");
  EXPECT_EQ(m_model.GetMarkCount(0), 0);
}

// Once the list is long, rows appended soon after the last announcement are
// held back: nobody sees them (count, cells, views) until they are announced
// together, in order, by ShowHeldRows, by any other change of rows or
// columns, or by the hold's timer. Emptying the list drops them.
TEST_F(MarkListModelTest, RowsArrivingSoonOnALongListAreHeldThenAnnouncedTogetherInOrder) {
  m_model.InsertColumn(0, "n");
  const auto append = [this](int first, int count) {
    CMarkListModel::Batch batch;
    for (int r = first; r < first + count; ++r) {
      batch.AddRow();
      batch.AddCell(std::to_string(r), r % 2);
    }
    return m_model.AppendRows(std::move(batch));
  };
  struct Case {
    const char* name;
    std::function<void()> show;
    int shownAfter;  // rows in the list afterwards; held rows are 3..6
  } cases[] = {
      {"ShowHeldRows", [this] { m_model.ShowHeldRows(); }, 7},
      {"InsertItem", [this] { m_model.InsertItem(m_model.GetItemCount(), "added"); }, 8},
      {"DeleteItem", [this] { m_model.DeleteItem(0); }, 6},
      {"InsertColumn", [this] { m_model.InsertColumn(1, "m"); }, 7},
      {"timer", [this] { QTRY_COMPARE_WITH_TIMEOUT(m_model.HeldRowCount(), 0, 5000); }, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_model.DeleteAllItems();
    while (m_model.GetColumnCount() > 1) m_model.DeleteColumn(1);
    // Held from the third row on, far longer than the test takes, but for
    // the timer's case.
    const bool timer = std::string(c.name) == "timer";
    m_model.SetRowHold(3, std::chrono::seconds(1), timer ? std::chrono::milliseconds(300) : std::chrono::hours(1));
    QSignalSpy inserted(&m_model, &QAbstractItemModel::rowsInserted);
    ASSERT_EQ(append(0, 3), 3);
    ASSERT_EQ(m_model.GetItemCount(), 3) << "a short list shows its rows at once";
    ASSERT_EQ(append(3, 2), 2);
    ASSERT_EQ(append(5, 2), 2);
    EXPECT_EQ(m_model.GetItemCount(), 3);
    EXPECT_EQ(m_model.rowCount(), 3);
    EXPECT_EQ(m_model.HeldRowCount(), 4);
    EXPECT_EQ(m_model.GetItemText(3, 0), "");
    EXPECT_EQ(inserted.count(), 1);

    c.show();
    EXPECT_EQ(m_model.HeldRowCount(), 0);
    EXPECT_EQ(m_model.GetItemCount(), c.shownAfter);
    ASSERT_GE(inserted.count(), 2);  // the held rows in one announcement, then the change
    EXPECT_EQ(inserted[1][1].toInt(), 3);
    EXPECT_EQ(inserted[1][2].toInt(), 6);
    const int offset = std::string(c.name) == "DeleteItem" ? 1 : 0;
    for (int r = 3; r < 7; ++r) {
      EXPECT_EQ(m_model.GetItemText(r - offset, 0), std::to_string(r));
      EXPECT_EQ(m_model.GetCellMark(r - offset, 0), r % 2);
    }
  }

  m_model.SetRowHold(1, std::chrono::seconds(1), std::chrono::hours(1));
  m_model.DeleteAllItems();
  append(0, 1);
  append(1, 5);
  EXPECT_EQ(m_model.HeldRowCount(), 5);
  m_model.DeleteAllItems();
  EXPECT_EQ(m_model.HeldRowCount(), 0);
  EXPECT_EQ(m_model.GetItemCount(), 0);
  append(0, 2);
  EXPECT_EQ(m_model.GetItemCount(), 2) << "the first rows after emptying show at once";
}

}  // namespace

namespace {

// Cell lengths around the points where a row's length fields grow, and marks
// over more than eight columns, kept as bits until one is neither 0 nor 1.
TEST(MarkListModelRowTest, CellsOfEveryLengthAndMarksOfEveryKindComeBackUnchanged) {
  CMarkListModel model;
  const std::vector<std::size_t> lengths = {0, 1, 127, 128, 129, 16383, 16384, 70000, 3, 0, 5};
  for (std::size_t c = 0; c < lengths.size(); ++c) model.InsertColumn(static_cast<int>(c), "c");
  CMarkListModel::Batch batch;
  batch.AddRow();
  std::vector<std::string> texts;
  for (std::size_t c = 0; c < lengths.size(); ++c) {
    texts.emplace_back(lengths[c], static_cast<char>('a' + c));
    batch.AddCell(texts.back(), c % 3 == 0 ? 1 : 0);
  }
  model.AppendRows(std::move(batch));
  auto expectRow = [&](const std::vector<int>& marks) {
    for (std::size_t c = 0; c < lengths.size(); ++c) {
      SCOPED_TRACE(c);
      EXPECT_EQ(model.CellText(0, static_cast<int>(c)), texts[c]);
      EXPECT_EQ(model.GetCellMark(0, static_cast<int>(c)), marks[c]);
    }
  };
  std::vector<int> marks;
  for (std::size_t c = 0; c < lengths.size(); ++c) marks.push_back(c % 3 == 0 ? 1 : 0);
  expectRow(marks);

  model.SetCellMark(0, 10, 1);
  model.SetCellMark(0, 0, 0);
  marks[10] = 1, marks[0] = 0;
  expectRow(marks);
  model.SetCellMark(0, 9, -4);
  marks[9] = -4;
  expectRow(marks);
  model.SetCellMark(0, 9, 0);
  model.SetCellMark(0, 4, 2);
  marks[9] = 0, marks[4] = 2;
  expectRow(marks);
  EXPECT_EQ(model.GetMarkCount(0), static_cast<int>(lengths.size()));
}

}  // namespace

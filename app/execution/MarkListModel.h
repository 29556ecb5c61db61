#pragma once
// CMarkListModel: the rows behind a CMarkListCtrl. Every row holds the UTF-8
// text of each column and an array of integer marks (0 = ordinary cell, any
// other value = marked), sized to the number of columns the list had when the
// row was inserted. A row is one compact block in large shared blocks of
// memory, so a result of a million rows costs little more than its text.
//
// UI thread only, except CMarkListModel::Batch, which any one thread may fill
// before it is handed to AppendRows on the UI thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>
#include <QBasicTimer>

#include "app/execution/PrefaultedBlocks.h"

class CMarkListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The role under which data() reports a cell's mark (an int).
  static constexpr int MarkRole = Qt::UserRole + 1;

  // Finished rows built away from the model (a worker fills one, the UI thread
  // appends it in one step). Cells are added row by row, left to right. Plain
  // value type, any thread.
  class Batch {
   public:
    // Starts a new row; later AddCell calls fill it.
    void AddRow();
    // Adds the next cell of the current row (starting one if there is none).
    void AddCell(std::string_view text, int mark = 0);
    int RowCount() const { return static_cast<int>(m_rowFirstCell.size()); }
    bool IsEmpty() const { return m_rowFirstCell.empty(); }
    // Forgets every row; the buffers keep their capacity for the next batch.
    void Clear();

   private:
    friend class CMarkListModel;
    std::string m_text;                    // every cell's text, back to back
    std::vector<std::size_t> m_cellEnds;   // end of each cell in m_text
    std::vector<int> m_marks;              // mark of each cell
    std::vector<std::size_t> m_rowFirstCell;  // index of each row's first cell
  };

  explicit CMarkListModel(QObject* parent = nullptr);
  ~CMarkListModel() override;

  // Inserts a column with a header text before column (past the end appends).
  // Existing rows get an empty cell there; a row's mark array grows only when
  // it already covered that position. Returns the new column's index, -1 for a
  // negative index.
  int InsertColumn(int column, std::string_view header, Qt::Alignment alignment = Qt::AlignLeft);
  // Removes a column with its cells (and their marks). False when out of range.
  bool DeleteColumn(int column);
  int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
  // The header text of a column; empty when out of range.
  std::string GetHeaderText(int column) const;

  // Inserts a row before row (past the end appends) with text in column 0 and
  // the other cells empty; its marks are one 0 per current column (none when
  // there is no column, and then the text is not kept). Returns the row's
  // index, -1 for a negative index.
  int InsertItem(int row, std::string_view text);
  // Replaces a cell's text. False when the row or column does not exist.
  bool SetItemText(int row, int column, std::string_view text);
  // A cell's text; empty when the cell does not exist.
  std::string GetItemText(int row, int column) const;
  // A cell's text without a copy; valid until the row changes.
  std::string_view CellText(int row, int column) const;
  int GetItemCount() const { return m_shownRows; }
  // A row as copy text: the text of each of its first columns cells, each
  // followed by a tab, then CR LF, appended to out. RowCopyBytes is its size.
  // Nothing for a row that does not exist.
  void AppendRowCopyText(int row, int columns, std::string& out) const;
  std::size_t RowCopyBytes(int row, int columns) const;
  // The texts and marks of a row's first columns cells (empty and 0 past its
  // end), decoding the row once; both vectors are resized to columns. False,
  // and nothing stored, for a row that does not exist. It only reads, so
  // another thread may call it while the owner guarantees that no row or
  // column changes (the texts stay valid as long).
  bool GetRowCells(int row, int columns, std::vector<std::string_view>& texts, std::vector<int>& marks) const;
  // Removes one row with its marks. False when out of range.
  bool DeleteItem(int row);
  // Removes every row; the columns stay. The rows' memory is given back on a
  // thread of its own, so that emptying a huge result never holds up the
  // window.
  void DeleteAllItems();

  // Appends the batch's rows after the last row, in order, with one insertion
  // notification for the whole batch. A row gets one cell and one mark per
  // current column: missing cells are empty and unmarked, cells beyond the last
  // column are dropped. Empties the batch. Returns the number of rows added.
  //
  // Each notification costs the views time in proportion to the rows they
  // already show, so once the list holds kHoldFromRows rows, rows that arrive
  // soon after the last notification are held back and announced together,
  // kHoldPerRow per row shown after it (at most kMaxHold). Held rows
  // are not in the list yet for anyone (GetItemCount, the cells, the views);
  // ShowHeldRows, any other change of rows or columns, and a timer show them.
  int AppendRows(Batch&& batch);
  static constexpr int kHoldFromRows = 100000;
  static constexpr std::chrono::nanoseconds kHoldPerRow{20};
  static constexpr std::chrono::milliseconds kMaxHold{250};
  // Announces the rows held back by AppendRows, if any.
  void ShowHeldRows();
  // Replaces kHoldFromRows, kHoldPerRow and kMaxHold (tests).
  void SetRowHold(int fromRows, std::chrono::nanoseconds perRow, std::chrono::milliseconds longest);
  // The rows appended but not announced yet.
  int HeldRowCount() const { return static_cast<int>(m_rows.size()) - m_shownRows; }

  // Stores a cell's mark. Ignored when the row does not exist or the column is
  // outside the row's mark array.
  void SetCellMark(int row, int column, int mark);
  // A cell's mark; 0 when the row does not exist or the column is outside the
  // row's mark array.
  int GetCellMark(int row, int column) const;
  // The longest text (in bytes) that any row has had in the column since the
  // rows were last removed all at once; empty when out of range. Kept as rows
  // come in, so that fitting a column sees a wide value anywhere in a huge
  // result.
  std::string_view LongestText(int column) const;

  // Length of the row's mark array (the column count when it was inserted);
  // 0 when the row does not exist.
  int GetMarkCount(int row) const;

  // QAbstractItemModel. sort() is deliberately left as the base's no-op: the
  // list keeps the order in which rows were inserted.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  struct Column {
    std::string header;
    Qt::Alignment alignment;
    std::string longest;  // see LongestText
  };
  // One row: [cell count][mark count][mark kind][cell lengths][marks][text],
  // see the source for the helpers that read and build it.
  using RowBlock = std::byte*;

  // Where rows live: large blocks handed out front to back, freed all at
  // once. A row built again takes new room; its old room stays until then.
  class RowArena {
   public:
    static constexpr std::size_t kBlockBytes = 1 << 20;
    // Blocks of kBlockBytes come from source, which outlives the arena's
    // allocations.
    explicit RowArena(PrefaultedBlocks* source = nullptr) : m_source(source) {}
    std::byte* Allocate(std::size_t bytes);

   private:
    PrefaultedBlocks* m_source;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
  };

  // Builds a row in m_arena.
  RowBlock BuildRow(const std::vector<std::string_view>& cells, const std::vector<int>& marks);
  // Builds every row again in a new arena, changed by edit(cells, marks).
  template <typename Edit>
  void RebuildRows(Edit edit);

  // Remembers text as the column's longest when it is longer.
  void NoteText(std::size_t column, std::string_view text);
  // Waits for the rows given back by the last DeleteAllItems.
  void JoinDisposal();

  std::vector<Column> m_columns;
  // A deque grows in fixed blocks: adding rows never moves the earlier ones,
  // so a growing result has no pause for copying millions of them.
  std::deque<RowBlock> m_rows;
  // The rows the views know of: the first m_shownRows of m_rows.
  int m_shownRows = 0;
  std::chrono::steady_clock::time_point m_lastShown{};
  QBasicTimer m_holdTimer;
  int m_holdFromRows = kHoldFromRows;
  std::chrono::nanoseconds m_holdPerRow = kHoldPerRow;
  std::chrono::milliseconds m_maxHold = kMaxHold;
  // Touched ahead on a thread of their own, see PrefaultedBlocks.
  PrefaultedBlocks m_freshBlocks{RowArena::kBlockBytes, kPrefaultedBlocks};
  static constexpr int kPrefaultedBlocks = 8;
  RowArena m_arena{&m_freshBlocks};
  std::thread m_disposal;
};

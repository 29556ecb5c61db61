/*
 * Stores the list's rows as compact byte blocks packed into large arena blocks, and reports
 * changes to views through the Qt table-model signals. Rows come in either one at a time or as a
 * Batch of cells and marks. AppendRows builds them at once but announces them to views only when
 * ShowHeldRows runs, and a timer makes sure held rows are shown eventually. Inserting or deleting
 * a column rebuilds every row into a fresh arena. DeleteAllItems hands the old rows and arena to a
 * background thread to free; the destructor and the next disposal wait for that thread.
 */
#include "app/execution/MarkListModel.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

#include <QTimerEvent>

namespace {


// A row block is laid out as
//   varint cellCount, varint markCount, byte markMode,
//   varint cellLength[cellCount],
//   marks: markMode 0: one bit per mark (every mark 0 or 1), 1: int32 each,
//   char   text[]   (every cell's text back to back, no NULs).
// One allocation per row, with a few bytes besides the text for a row of
// short cells and ordinary marks, keeps a huge result close to the size of
// its text. Values are read and written with memcpy, so no alignment is
// assumed; a cell is found by adding up the lengths before it.
constexpr std::size_t kWord = sizeof(std::uint32_t);
// These are the markMode byte values: kBitMarks packs marks one bit each, and kWordMarks stores
// each mark as an int32.
constexpr std::byte kBitMarks{0};
constexpr std::byte kWordMarks{1};

// Counts one byte per 7 bits of value. For example, 127 takes 1 byte and 300 takes 2, which
// matches what WriteVarint writes.
std::size_t VarintSize(std::uint32_t value) {
  std::size_t size = 1;
  while (value >= 0x80) value >>= 7, ++size;
  return size;
}

// Writes the value in 7-bit groups, lowest first, with the high bit set on every byte except the
// last. For example, 300 (0x12C) is written as 0xAC then 0x02.
std::byte* WriteVarint(std::byte* at, std::uint32_t value) {
  while (value >= 0x80) {
    *at++ = static_cast<std::byte>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  *at++ = static_cast<std::byte>(value);
  return at;
}

// Reads bytes until one has a clear high bit. It only reads varints that WriteVarint produced in
// this file, so no length limit is applied.
const std::byte* ReadVarint(const std::byte* at, std::uint32_t& value) {
  value = 0;
  for (int shift = 0;; shift += 7) {
    const auto part = static_cast<std::uint32_t>(*at++);
    value |= (part & 0x7F) << shift;
    if ((part & 0x80) == 0) return at;
  }
}

// Where the parts of a row are.
struct RowLayout {
  std::uint32_t cellCount = 0;
  std::uint32_t markCount = 0;
  std::byte markMode = kBitMarks;
  const std::byte* lengths = nullptr;
  const std::byte* marks = nullptr;
  const char* text = nullptr;
};

// Finding where the marks start means reading past every cell length, so decoding costs time in
// proportion to the cell count. The mark area is (markCount+7)/8 bytes as bits, or markCount*4 as
// words. For example, 10 marks take 2 bytes or 40 bytes.
RowLayout Decode(const std::byte* row) {
  RowLayout layout;
  const std::byte* at = ReadVarint(row, layout.cellCount);
  at = ReadVarint(at, layout.markCount);
  layout.markMode = *at++;
  layout.lengths = at;
  std::uint32_t length = 0;
  for (std::uint32_t c = 0; c < layout.cellCount; ++c) at = ReadVarint(at, length);
  layout.marks = at;
  at += layout.markMode == kBitMarks ? (layout.markCount + 7) / 8 : layout.markCount * kWord;
  layout.text = reinterpret_cast<const char*>(at);
  return layout;
}

std::uint32_t MarkCount(const std::byte* row) { return Decode(row).markCount; }

// Adds up the lengths of the cells before the wanted one to find its offset in the text. For
// example, with lengths 3, 5, 2 and cell 2, it returns 2 bytes starting at offset 8. A cell past
// cellCount gives an empty view.
std::string_view RowCell(const std::byte* row, std::uint32_t cell) {
  const RowLayout layout = Decode(row);
  if (cell >= layout.cellCount) return {};
  const std::byte* at = layout.lengths;
  std::size_t begin = 0;
  std::uint32_t length = 0;
  for (std::uint32_t c = 0;; ++c) {
    at = ReadVarint(at, length);
    if (c == cell) break;
    begin += length;
  }
  return std::string_view(layout.text + begin, length);
}

// Cells past markCount read as 0. In bit mode, mark i is bit i%8 of byte i/8, so cell 10 is bit 2
// of byte 1.
int MarkOf(const RowLayout& layout, std::uint32_t cell) {
  if (cell >= layout.markCount) return 0;
  if (layout.markMode == kBitMarks) return (static_cast<unsigned>(layout.marks[cell / 8]) >> (cell % 8)) & 1U;
  std::int32_t mark;
  std::memcpy(&mark, layout.marks + cell * kWord, kWord);
  return mark;
}

int RowMark(const std::byte* row, std::uint32_t cell) { return MarkOf(Decode(row), cell); }

// Stores a mark in place; false when the row keeps its marks as bits and the
// mark is neither 0 nor 1 (the row must be built again then).
bool SetRowMark(std::byte* row, std::uint32_t cell, int mark) {
  // A cell past markCount has no room for a mark, so nothing is stored and true is returned.
  const RowLayout layout = Decode(row);
  if (cell >= layout.markCount) return true;
  auto* marks = const_cast<std::byte*>(layout.marks);
  if (layout.markMode == kWordMarks) {
    std::int32_t value = mark;
    std::memcpy(marks + cell * kWord, &value, kWord);
    return true;
  }
  if (mark != 0 && mark != 1) return false;
  const auto bit = static_cast<std::byte>(1U << (cell % 8));
  marks[cell / 8] = mark != 0 ? (marks[cell / 8] | bit) : (marks[cell / 8] & ~bit);
  return true;
}

// Builds a row from its cells and marks in room from allocate(bytes). A row's
// text is cut at 4 GiB, far beyond anything a cell can show.
template <typename Allocate>
std::byte* BuildRowIn(const std::vector<std::string_view>& cells, const std::vector<int>& marks, Allocate allocate) {
  // All text lengths must fit the uint32 varints. Once the total reaches the cap, the remaining
  // cells are cut, down to zero length.
  constexpr std::size_t kMaxText = std::numeric_limits<std::uint32_t>::max();
  std::size_t textBytes = 0;
  for (std::string_view cell : cells) textBytes += cell.size();
  textBytes = std::min(textBytes, kMaxText);
  // Bit mode is chosen only when every mark is 0 or 1. A row with no marks also gets bit mode,
  // with zero mark bytes.
  const bool bits = std::all_of(marks.begin(), marks.end(), [](int mark) { return mark == 0 || mark == 1; });
  const auto cellCount = static_cast<std::uint32_t>(cells.size());
  const auto markCount = static_cast<std::uint32_t>(marks.size());
  std::vector<std::uint32_t> lengths(cells.size());
  std::size_t left = textBytes;
  std::size_t lengthBytes = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    lengths[i] = static_cast<std::uint32_t>(std::min(cells[i].size(), left));
    left -= lengths[i];
    lengthBytes += VarintSize(lengths[i]);
  }
  const std::size_t markBytes = bits ? (markCount + 7) / 8 : markCount * kWord;
  // For example, cells "ab", "", "xyz" with marks {0,1,0} take 1+1+1 header bytes, 3 length bytes,
  // 1 mark byte and 5 text bytes, 12 in all.
  const std::size_t total = VarintSize(cellCount) + VarintSize(markCount) + 1 + lengthBytes + markBytes + textBytes;
  std::byte* row = allocate(total);
  std::byte* at = WriteVarint(row, cellCount);
  at = WriteVarint(at, markCount);
  *at++ = bits ? kBitMarks : kWordMarks;
  for (std::uint32_t length : lengths) at = WriteVarint(at, length);
  if (bits) {
    // The arena hands out uninitialised memory, so the mark bytes are cleared first and then only
    // the set bits are OR-ed in.
    std::memset(at, 0, markBytes);
    for (std::size_t i = 0; i < marks.size(); ++i) {
      if (marks[i] != 0) at[i / 8] |= static_cast<std::byte>(1U << (i % 8));
    }
  } else {
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const std::int32_t mark = marks[i];
      std::memcpy(at + i * kWord, &mark, kWord);
    }
  }
  at += markBytes;
  char* text = reinterpret_cast<char*>(at);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // An empty view may have a null data(), and memcpy from null is undefined even for zero bytes,
    // so empty cells are skipped.
    if (lengths[i] != 0) std::memcpy(text, cells[i].data(), lengths[i]);
    text += lengths[i];
  }
  return row;
}

// The cells and marks of a row, as views into the row (valid while it lives).
void SplitRow(const std::byte* row, std::vector<std::string_view>& cells, std::vector<int>& marks) {
  // The outputs are replaced rather than appended to. The views point into row, so they die with
  // its room.
  cells.clear();
  marks.clear();
  const RowLayout layout = Decode(row);
  const std::byte* at = layout.lengths;
  const char* text = layout.text;
  for (std::uint32_t c = 0; c < layout.cellCount; ++c) {
    std::uint32_t length = 0;
    at = ReadVarint(at, length);
    cells.emplace_back(text, length);
    text += length;
  }
  for (std::uint32_t c = 0; c < layout.markCount; ++c) marks.push_back(MarkOf(layout, c));
}

}  // namespace

// ---------------------------------------------------------------- Batch

void CMarkListModel::Batch::AddRow() { m_rowFirstCell.push_back(m_cellEnds.size()); }

// Adding a cell before any AddRow starts the first row implicitly. m_cellEnds records each cell's
// end offset in the shared m_text.
void CMarkListModel::Batch::AddCell(std::string_view text, int mark) {
  if (m_rowFirstCell.empty()) AddRow();
  m_text.append(text);
  m_cellEnds.push_back(m_text.size());
  m_marks.push_back(mark);
}

void CMarkListModel::Batch::Clear() {
  m_text.clear();
  m_cellEnds.clear();
  m_marks.clear();
  m_rowFirstCell.clear();
}

// ---------------------------------------------------------------- model

CMarkListModel::CMarkListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Waits for a pending disposal thread, since destroying a std::thread that is still joinable calls
// std::terminate.
CMarkListModel::~CMarkListModel() { JoinDisposal(); }

// A bump allocator: rows are carved from the current block, and when a row does not fit, the rest
// of that block is left unused and a new block is started. That new block comes from m_source when
// one is set.
std::byte* CMarkListModel::RowArena::Allocate(std::size_t bytes) {
  if (bytes > kBlockBytes / 4) {
    // A big row gets a block of its own; the current block goes on.
    m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
    return m_blocks.back().get();
  }
  if (bytes > m_left) {
    m_blocks.push_back(m_source != nullptr ? m_source->Take() : std::make_unique_for_overwrite<std::byte[]>(kBlockBytes));
    m_next = m_blocks.back().get();
    m_left = kBlockBytes;
  }
  std::byte* room = m_next;
  m_next += bytes;
  m_left -= bytes;
  return room;
}

// Room comes from the current arena. A row replaced later keeps its old room there until the arena
// itself goes.
CMarkListModel::RowBlock CMarkListModel::BuildRow(const std::vector<std::string_view>& cells,
                                                  const std::vector<int>& marks) {
  return BuildRowIn(cells, marks, [this](std::size_t bytes) { return m_arena.Allocate(bytes); });
}

// The views that SplitRow returns point into the old rows, which stay alive in the old arena until
// the loop ends. After the swap, the local arena holds the old blocks and frees them when it
// leaves scope.
template <typename Edit>
void CMarkListModel::RebuildRows(Edit edit) {
  // A new arena, so that the old rows' room goes with the old one.
  RowArena arena(&m_freshBlocks);
  std::vector<std::string_view> cells;
  std::vector<int> marks;
  for (RowBlock& row : m_rows) {
    SplitRow(row, cells, marks);
    edit(cells, marks);
    row = BuildRowIn(cells, marks, [&arena](std::size_t bytes) { return arena.Allocate(bytes); });
  }
  std::swap(m_arena, arena);
}

void CMarkListModel::JoinDisposal() {
  // Blocks until any earlier disposal thread has finished, so that m_disposal can be assigned
  // again.
  if (m_disposal.joinable()) m_disposal.join();
}

// Keeps, per column, the longest text by byte length ever seen. Deleting rows does not shrink it;
// only DeleteAllItems clears it.
void CMarkListModel::NoteText(std::size_t column, std::string_view text) {
  if (column < m_columns.size() && text.size() > m_columns[column].longest.size()) {
    m_columns[column].longest.assign(text);
  }
}

std::string_view CMarkListModel::LongestText(int column) const {
  if (column < 0 || column >= GetColumnCount()) return {};
  return m_columns[column].longest;
}

// A negative column fails, and a column past the end is clamped so that it appends. Held rows are
// shown first, so that views know every row before the rebuild touches them all.
int CMarkListModel::InsertColumn(int column, std::string_view header, Qt::Alignment alignment) {
  if (column < 0) return -1;
  ShowHeldRows();
  column = std::min(column, GetColumnCount());
  beginInsertColumns(QModelIndex(), column, column);
  m_columns.insert(m_columns.begin() + column, Column{std::string(header), alignment, {}});
  RebuildRows([column](std::vector<std::string_view>& cells, std::vector<int>& marks) {
    // A row with fewer cells than column gets its empty cell appended at the end.
    cells.insert(cells.begin() + std::min<std::size_t>(column, cells.size()), std::string_view());
    // The mark array describes the columns the row was inserted with; a new
    // column inside that range shifts the later marks with their cells.
    if (static_cast<std::size_t>(column) < marks.size()) marks.insert(marks.begin() + column, 0);
  });
  endInsertColumns();
  return column;
}

bool CMarkListModel::DeleteColumn(int column) {
  if (column < 0 || column >= GetColumnCount()) return false;
  ShowHeldRows();
  beginRemoveColumns(QModelIndex(), column, column);
  m_columns.erase(m_columns.begin() + column);
  RebuildRows([column](std::vector<std::string_view>& cells, std::vector<int>& marks) {
    if (static_cast<std::size_t>(column) < cells.size()) cells.erase(cells.begin() + column);
    if (static_cast<std::size_t>(column) < marks.size()) marks.erase(marks.begin() + column);
  });
  endRemoveColumns();
  return true;
}

std::string CMarkListModel::GetHeaderText(int column) const {
  if (column < 0 || column >= GetColumnCount()) return {};
  return m_columns[column].header;
}

// A new row has text only in its first cell; every other cell is empty and every mark is 0, so it
// is stored in bit mode.
int CMarkListModel::InsertItem(int row, std::string_view text) {
  if (row < 0) return -1;
  // Past the last row means after the rows held back too.
  const bool atEnd = row >= GetItemCount();
  ShowHeldRows();
  row = atEnd ? GetItemCount() : row;
  std::vector<std::string_view> cells(m_columns.size());
  if (!cells.empty()) cells[0] = text;
  NoteText(0, text);
  std::vector<int> marks(m_columns.size(), 0);
  RowBlock block = BuildRow(cells, marks);
  beginInsertRows(QModelIndex(), row, row);
  m_rows.insert(m_rows.begin() + row, block);
  ++m_shownRows;
  endInsertRows();
  return row;
}

// The whole row is re-encoded even for one cell. A row shorter than column is first padded with
// empty cells.
bool CMarkListModel::SetItemText(int row, int column, std::string_view text) {
  if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount()) return false;
  RowBlock& block = m_rows[row];
  std::vector<std::string_view> cells;
  std::vector<int> marks;
  SplitRow(block, cells, marks);
  if (static_cast<std::size_t>(column) >= cells.size()) cells.resize(column + 1);
  // text may point into this very row: its old room stays in the arena.
  cells[column] = text;
  NoteText(static_cast<std::size_t>(column), text);
  block = BuildRow(cells, marks);
  const QModelIndex changed = index(row, column);
  emit dataChanged(changed, changed, {Qt::DisplayRole});
  return true;
}

std::string CMarkListModel::GetItemText(int row, int column) const { return std::string(CellText(row, column)); }

// The view points into the row's block and stays valid only until that row is rebuilt or the rows
// are cleared.
std::string_view CMarkListModel::CellText(int row, int column) const {
  if (row < 0 || row >= GetItemCount() || column < 0) return {};
  return RowCell(m_rows[row], static_cast<std::uint32_t>(column));
}

namespace {

// Calls cell(text) for each of the row's first columns cells (empty past its
// last), decoding the row once.
template <typename Cell>
void ForEachCell(const std::byte* row, int columns, Cell cell) {
  // Past the row's cellCount, length stays 0 and the text pointer stays put, so missing cells come
  // out empty.
  const RowLayout layout = Decode(row);
  const std::byte* at = layout.lengths;
  const char* text = layout.text;
  for (int c = 0; c < columns; ++c) {
    std::uint32_t length = 0;
    if (static_cast<std::uint32_t>(c) < layout.cellCount) at = ReadVarint(at, length);
    cell(std::string_view(text, length));
    text += length;
  }
}

}  // namespace

// Cells "a" and "bc" with columns 2 append "a\tbc\t\r\n"; the trailing tab comes before the line
// break.
void CMarkListModel::AppendRowCopyText(int row, int columns, std::string& out) const {
  if (row < 0 || row >= GetItemCount()) return;
  ForEachCell(m_rows[row], columns, [&out](std::string_view text) {
    out.append(text);
    out.push_back('\t');
  });
  out.append("\r\n");
}

// Both outputs are resized to columns, and columns past what the row stores come back as empty
// text with mark 0.
bool CMarkListModel::GetRowCells(int row, int columns, std::vector<std::string_view>& texts,
                                 std::vector<int>& marks) const {
  if (row < 0 || row >= GetItemCount() || columns < 0) return false;
  const RowLayout layout = Decode(m_rows[row]);
  texts.resize(static_cast<std::size_t>(columns));
  marks.resize(static_cast<std::size_t>(columns));
  const std::byte* at = layout.lengths;
  const char* text = layout.text;
  for (int c = 0; c < columns; ++c) {
    const auto cell = static_cast<std::uint32_t>(c);
    std::uint32_t length = 0;
    if (cell < layout.cellCount) at = ReadVarint(at, length);
    texts[c] = std::string_view(text, length);
    marks[c] = MarkOf(layout, cell);
    text += length;
  }
  return true;
}

// Must agree byte for byte with AppendRowCopyText: 2 for CR LF plus each cell's length and its
// tab. For example, "a" and "bc" give 2+2+3 = 7.
std::size_t CMarkListModel::RowCopyBytes(int row, int columns) const {
  if (row < 0 || row >= GetItemCount()) return 0;
  std::size_t bytes = 2;
  ForEachCell(m_rows[row], columns, [&bytes](std::string_view text) { bytes += text.size() + 1; });
  return bytes;
}

// Held rows are shown first, so that the row index and the remove signal match the count views
// already know.
bool CMarkListModel::DeleteItem(int row) {
  if (row < 0 || row >= GetItemCount()) return false;
  ShowHeldRows();
  beginRemoveRows(QModelIndex(), row, row);
  m_rows.erase(m_rows.begin() + row);
  --m_shownRows;
  endRemoveRows();
  return true;
}

// The hold timer is stopped so that it cannot announce rows that no longer exist. The rows and the
// arena move into locals before endResetModel, so views already see an empty model.
void CMarkListModel::DeleteAllItems() {
  beginResetModel();
  m_holdTimer.stop();
  m_shownRows = 0;
  std::deque<RowBlock> rows;
  rows.swap(m_rows);
  RowArena arena(&m_freshBlocks);
  std::swap(arena, m_arena);
  // Swapping with an empty string releases the capacity, which assigning an empty string would
  // keep.
  for (Column& column : m_columns) std::string().swap(column.longest);
  endResetModel();
  if (rows.empty()) return;
  // Freeing millions of rows takes a good part of a second: a thread of its
  // own does it (one at a time, so a series of refreshes cannot pile up).
  JoinDisposal();
  try {
    // The thread owns both the rows and the arena. Clearing the rows before the arena frees the
    // deque's index before the blocks its entries point into.
    m_disposal = std::thread([rows = std::move(rows), arena = std::move(arena)]() mutable {
      rows.clear();
      arena = RowArena();
    });
  } catch (const std::system_error&) {
    // No thread to be had: the rows go here, when rows leaves scope.
  }
}

// Each batch row is fitted to the current columns: extra cells are dropped, and missing ones
// become empty text with mark 0. The rows are stored at once, but announcing them may be held
// back.
int CMarkListModel::AppendRows(Batch&& batch) {
  const int added = batch.RowCount();
  if (added == 0) return 0;
  const std::size_t columnCount = m_columns.size();
  std::vector<std::string_view> cells(columnCount);
  std::vector<int> marks(columnCount);
  const std::size_t cellTotal = batch.m_cellEnds.size();
  for (int r = 0; r < added; ++r) {
    const std::size_t firstCell = batch.m_rowFirstCell[r];
    // The last row's cells run to the end of the batch.
    const std::size_t endCell = r + 1 < added ? batch.m_rowFirstCell[r + 1] : cellTotal;
    for (std::size_t c = 0; c < columnCount; ++c) {
      const std::size_t cell = firstCell + c;
      if (cell < endCell) {
        // A cell starts where the one before it ended, or at 0 for the first cell.
        const std::size_t begin = cell == 0 ? 0 : batch.m_cellEnds[cell - 1];
        cells[c] = std::string_view(batch.m_text).substr(begin, batch.m_cellEnds[cell] - begin);
        marks[c] = batch.m_marks[cell];
        if (cells[c].size() > m_columns[c].longest.size()) m_columns[c].longest.assign(cells[c]);
      } else {
        cells[c] = std::string_view();
        marks[c] = 0;
      }
    }
    m_rows.push_back(BuildRow(cells, marks));
  }
  batch.Clear();
  // Announcing to a short list costs next to nothing.
  if (m_shownRows < m_holdFromRows) {
    ShowHeldRows();
    return added;
  }
  // The hold grows with the number of rows shown and is capped. For example, at 100 ns per row,
  // 1,000,000 shown rows wait 100 ms unless m_maxHold is smaller.
  const auto hold = std::min<std::chrono::steady_clock::duration>(m_holdPerRow * m_shownRows, m_maxHold);
  const auto due = m_lastShown + hold;
  const auto now = std::chrono::steady_clock::now();
  if (now >= due) {
    ShowHeldRows();
  } else if (!m_holdTimer.isActive()) {
    // Rows that stop coming still show once the hold is over.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now);
    m_holdTimer.start(static_cast<int>(wait.count()), Qt::PreciseTimer, this);
  }
  return added;
}

// All held rows go out in one insert signal, from m_shownRows to the end. The time is recorded
// because the next hold is measured from it.
void CMarkListModel::ShowHeldRows() {
  m_holdTimer.stop();
  const int total = static_cast<int>(m_rows.size());
  if (total == m_shownRows) return;
  beginInsertRows(QModelIndex(), m_shownRows, total - 1);
  m_shownRows = total;
  endInsertRows();
  m_lastShown = std::chrono::steady_clock::now();
}

// Rows are shown immediately while fewer than fromRows are shown; after that, the hold is perRow
// per shown row, up to longest.
void CMarkListModel::SetRowHold(int fromRows, std::chrono::nanoseconds perRow, std::chrono::milliseconds longest) {
  m_holdFromRows = fromRows;
  m_holdPerRow = perRow;
  m_maxHold = longest;
}

// Only the hold timer is handled here; any other timer goes to the base class.
void CMarkListModel::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_holdTimer.timerId()) {
    ShowHeldRows();
    return;
  }
  QAbstractTableModel::timerEvent(event);
}

// A column past the row's stored marks has no room and is ignored. An unchanged mark returns early
// without a signal.
void CMarkListModel::SetCellMark(int row, int column, int mark) {
  if (row < 0 || row >= GetItemCount() || column < 0) return;
  RowBlock& block = m_rows[row];
  if (static_cast<std::uint32_t>(column) >= MarkCount(block) || RowMark(block, column) == mark) return;
  if (!SetRowMark(block, static_cast<std::uint32_t>(column), mark)) {
    // The row keeps its marks as bits; it takes whole numbers from now on.
    std::vector<std::string_view> cells;
    std::vector<int> marks;
    SplitRow(block, cells, marks);
    marks[column] = mark;
    block = BuildRow(cells, marks);
  }
  // Only a column that still exists gets a dataChanged signal, and only for MarkRole, since the
  // text is unchanged.
  if (column < GetColumnCount()) {
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {MarkRole});
  }
}

int CMarkListModel::GetCellMark(int row, int column) const {
  if (row < 0 || row >= GetItemCount() || column < 0) return 0;
  return RowMark(m_rows[row], static_cast<std::uint32_t>(column));
}

int CMarkListModel::GetMarkCount(int row) const {
  if (row < 0 || row >= GetItemCount()) return 0;
  return static_cast<int>(MarkCount(m_rows[row]));
}

int CMarkListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : GetItemCount(); }

int CMarkListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : GetColumnCount();
}

// Cell text is stored as UTF-8 and decoded on every request. The alignment always adds vertical
// centring.
QVariant CMarkListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= GetItemCount() || index.column() >= GetColumnCount()) return {};
  switch (role) {
    case Qt::DisplayRole: {
      std::string_view text = CellText(index.row(), index.column());
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case Qt::TextAlignmentRole:
      return static_cast<int>(m_columns[index.column()].alignment | Qt::AlignVCenter);
    case MarkRole:
      return GetCellMark(index.row(), index.column());
    default:
      return {};
  }
}

// Only horizontal headers have data; rows have no header text.
QVariant CMarkListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= GetColumnCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(m_columns[section].header);
    case Qt::TextAlignmentRole:
      return static_cast<int>(m_columns[section].alignment | Qt::AlignVCenter);
    default:
      return {};
  }
}

// Items can be selected but never edited.
Qt::ItemFlags CMarkListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

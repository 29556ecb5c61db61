#include "app/execution/MarkListModel.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

using RowBlock = std::unique_ptr<std::byte[]>;

// A row block is laid out as
//   uint32 cellCount, uint32 markCount,
//   uint32 cellEnd[cellCount]   (end of each cell's text, from the text start),
//   int32  mark[markCount],
//   char   text[]               (every cell's text back to back, no NULs).
// One allocation per row keeps a million-row result close to the size of its
// text; values are read and written with memcpy, so no alignment is assumed.
constexpr std::size_t kWord = sizeof(std::uint32_t);
constexpr std::size_t kHeaderBytes = 2 * kWord;

std::uint32_t ReadWord(const std::byte* at) {
  std::uint32_t value;
  std::memcpy(&value, at, kWord);
  return value;
}

void WriteWord(std::byte* at, std::uint32_t value) { std::memcpy(at, &value, kWord); }

std::uint32_t CellCount(const std::byte* row) { return ReadWord(row); }
std::uint32_t MarkCount(const std::byte* row) { return ReadWord(row + kWord); }

std::size_t MarksOffset(const std::byte* row) { return kHeaderBytes + CellCount(row) * kWord; }
std::size_t TextOffset(const std::byte* row) { return MarksOffset(row) + MarkCount(row) * kWord; }

std::string_view RowCell(const std::byte* row, std::uint32_t cell) {
  if (cell >= CellCount(row)) return {};
  std::uint32_t begin = cell == 0 ? 0 : ReadWord(row + kHeaderBytes + (cell - 1) * kWord);
  std::uint32_t end = ReadWord(row + kHeaderBytes + cell * kWord);
  const char* text = reinterpret_cast<const char*>(row + TextOffset(row));
  return std::string_view(text + begin, end - begin);
}

int RowMark(const std::byte* row, std::uint32_t cell) {
  if (cell >= MarkCount(row)) return 0;
  std::int32_t mark;
  std::memcpy(&mark, row + MarksOffset(row) + cell * kWord, kWord);
  return mark;
}

void SetRowMark(std::byte* row, std::uint32_t cell, int mark) {
  if (cell >= MarkCount(row)) return;
  std::int32_t value = mark;
  std::memcpy(row + MarksOffset(row) + cell * kWord, &value, kWord);
}

// Builds a row from its cells and marks. Offsets are 32-bit: a row's text is
// cut at 4 GiB, far beyond anything a cell can show.
RowBlock BuildRow(const std::vector<std::string_view>& cells, const std::vector<int>& marks) {
  constexpr std::size_t kMaxText = std::numeric_limits<std::uint32_t>::max();
  std::size_t textBytes = 0;
  for (std::string_view cell : cells) textBytes += cell.size();
  textBytes = std::min(textBytes, kMaxText);
  const std::size_t total = kHeaderBytes + (cells.size() + marks.size()) * kWord + textBytes;
  RowBlock row(new std::byte[total]);
  WriteWord(row.get(), static_cast<std::uint32_t>(cells.size()));
  WriteWord(row.get() + kWord, static_cast<std::uint32_t>(marks.size()));
  std::byte* ends = row.get() + kHeaderBytes;
  std::byte* markArea = ends + cells.size() * kWord;
  char* text = reinterpret_cast<char*>(markArea + marks.size() * kWord);
  std::size_t used = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::size_t length = std::min(cells[i].size(), textBytes - used);
    if (length != 0) std::memcpy(text + used, cells[i].data(), length);
    used += length;
    WriteWord(ends + i * kWord, static_cast<std::uint32_t>(used));
  }
  for (std::size_t i = 0; i < marks.size(); ++i) {
    std::int32_t mark = marks[i];
    std::memcpy(markArea + i * kWord, &mark, kWord);
  }
  return row;
}

// The cells and marks of a row, as views into the row (valid while it lives).
void SplitRow(const std::byte* row, std::vector<std::string_view>& cells, std::vector<int>& marks) {
  cells.clear();
  marks.clear();
  for (std::uint32_t c = 0; c < CellCount(row); ++c) cells.push_back(RowCell(row, c));
  for (std::uint32_t c = 0; c < MarkCount(row); ++c) marks.push_back(RowMark(row, c));
}

}  // namespace

// ---------------------------------------------------------------- Batch

void CMarkListModel::Batch::AddRow() { m_rowFirstCell.push_back(m_cellEnds.size()); }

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

CMarkListModel::~CMarkListModel() { JoinDisposal(); }

void CMarkListModel::JoinDisposal() {
  if (m_disposal.joinable()) m_disposal.join();
}

void CMarkListModel::NoteText(std::size_t column, std::string_view text) {
  if (column < m_columns.size() && text.size() > m_columns[column].longest.size()) {
    m_columns[column].longest.assign(text);
  }
}

std::string_view CMarkListModel::LongestText(int column) const {
  if (column < 0 || column >= GetColumnCount()) return {};
  return m_columns[column].longest;
}

int CMarkListModel::InsertColumn(int column, std::string_view header, Qt::Alignment alignment) {
  if (column < 0) return -1;
  column = std::min(column, GetColumnCount());
  beginInsertColumns(QModelIndex(), column, column);
  m_columns.insert(m_columns.begin() + column, Column{std::string(header), alignment, {}});
  std::vector<std::string_view> cells;
  std::vector<int> marks;
  for (RowBlock& row : m_rows) {
    SplitRow(row.get(), cells, marks);
    cells.insert(cells.begin() + std::min<std::size_t>(column, cells.size()), std::string_view());
    // The mark array describes the columns the row was inserted with; a new
    // column inside that range shifts the later marks with their cells.
    if (static_cast<std::size_t>(column) < marks.size()) marks.insert(marks.begin() + column, 0);
    row = BuildRow(cells, marks);
  }
  endInsertColumns();
  return column;
}

bool CMarkListModel::DeleteColumn(int column) {
  if (column < 0 || column >= GetColumnCount()) return false;
  beginRemoveColumns(QModelIndex(), column, column);
  m_columns.erase(m_columns.begin() + column);
  std::vector<std::string_view> cells;
  std::vector<int> marks;
  for (RowBlock& row : m_rows) {
    SplitRow(row.get(), cells, marks);
    if (static_cast<std::size_t>(column) < cells.size()) cells.erase(cells.begin() + column);
    if (static_cast<std::size_t>(column) < marks.size()) marks.erase(marks.begin() + column);
    row = BuildRow(cells, marks);
  }
  endRemoveColumns();
  return true;
}

std::string CMarkListModel::GetHeaderText(int column) const {
  if (column < 0 || column >= GetColumnCount()) return {};
  return m_columns[column].header;
}

int CMarkListModel::InsertItem(int row, std::string_view text) {
  if (row < 0) return -1;
  row = std::min(row, GetItemCount());
  std::vector<std::string_view> cells(m_columns.size());
  if (!cells.empty()) cells[0] = text;
  NoteText(0, text);
  std::vector<int> marks(m_columns.size(), 0);
  RowBlock block = BuildRow(cells, marks);
  beginInsertRows(QModelIndex(), row, row);
  m_rows.insert(m_rows.begin() + row, std::move(block));
  endInsertRows();
  return row;
}

bool CMarkListModel::SetItemText(int row, int column, std::string_view text) {
  if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount()) return false;
  RowBlock& block = m_rows[row];
  std::vector<std::string_view> cells;
  std::vector<int> marks;
  SplitRow(block.get(), cells, marks);
  if (static_cast<std::size_t>(column) >= cells.size()) cells.resize(column + 1);
  // text may point into this very row, so the new block is built before the
  // old one goes.
  cells[column] = text;
  NoteText(static_cast<std::size_t>(column), text);
  RowBlock rebuilt = BuildRow(cells, marks);
  block = std::move(rebuilt);
  const QModelIndex changed = index(row, column);
  emit dataChanged(changed, changed, {Qt::DisplayRole});
  return true;
}

std::string CMarkListModel::GetItemText(int row, int column) const { return std::string(CellText(row, column)); }

std::string_view CMarkListModel::CellText(int row, int column) const {
  if (row < 0 || row >= GetItemCount() || column < 0) return {};
  return RowCell(m_rows[row].get(), static_cast<std::uint32_t>(column));
}

bool CMarkListModel::DeleteItem(int row) {
  if (row < 0 || row >= GetItemCount()) return false;
  beginRemoveRows(QModelIndex(), row, row);
  m_rows.erase(m_rows.begin() + row);
  endRemoveRows();
  return true;
}

void CMarkListModel::DeleteAllItems() {
  beginResetModel();
  std::deque<RowBlock> rows;
  rows.swap(m_rows);
  for (Column& column : m_columns) std::string().swap(column.longest);
  endResetModel();
  if (rows.empty()) return;
  // Freeing millions of rows takes a good part of a second: a thread of its
  // own does it (one at a time, so a series of refreshes cannot pile up).
  JoinDisposal();
  try {
    m_disposal = std::thread([rows = std::move(rows)]() mutable { rows.clear(); });
  } catch (const std::system_error&) {
    // No thread to be had: the rows go here, when rows leaves scope.
  }
}

int CMarkListModel::AppendRows(Batch&& batch) {
  const int added = batch.RowCount();
  if (added == 0) return 0;
  const std::size_t columnCount = m_columns.size();
  const int first = GetItemCount();
  beginInsertRows(QModelIndex(), first, first + added - 1);
  std::vector<std::string_view> cells(columnCount);
  std::vector<int> marks(columnCount);
  const std::size_t cellTotal = batch.m_cellEnds.size();
  for (int r = 0; r < added; ++r) {
    const std::size_t firstCell = batch.m_rowFirstCell[r];
    const std::size_t endCell = r + 1 < added ? batch.m_rowFirstCell[r + 1] : cellTotal;
    for (std::size_t c = 0; c < columnCount; ++c) {
      const std::size_t cell = firstCell + c;
      if (cell < endCell) {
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
  endInsertRows();
  batch.Clear();
  return added;
}

void CMarkListModel::SetCellMark(int row, int column, int mark) {
  if (row < 0 || row >= GetItemCount() || column < 0) return;
  std::byte* block = m_rows[row].get();
  if (static_cast<std::uint32_t>(column) >= MarkCount(block) || RowMark(block, column) == mark) return;
  SetRowMark(block, static_cast<std::uint32_t>(column), mark);
  if (column < GetColumnCount()) {
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {MarkRole});
  }
}

int CMarkListModel::GetCellMark(int row, int column) const {
  if (row < 0 || row >= GetItemCount() || column < 0) return 0;
  return RowMark(m_rows[row].get(), static_cast<std::uint32_t>(column));
}

int CMarkListModel::GetMarkCount(int row) const {
  if (row < 0 || row >= GetItemCount()) return 0;
  return static_cast<int>(MarkCount(m_rows[row].get()));
}

int CMarkListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : GetItemCount(); }

int CMarkListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : GetColumnCount();
}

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

Qt::ItemFlags CMarkListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

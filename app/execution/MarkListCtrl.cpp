#include "app/execution/MarkListCtrl.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <QAccessible>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

namespace {

// A cell is one line, like the row it is in: each line break shows as one
// space. The delegate has already turned LF into the line separator; a CR
// before it, a lone CR and the paragraph separator count as breaks too. Only
// texts that hold a break are copied, so an ordinary cell paints as before.
bool IsBreak(QChar c) {
  return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

void PutOnOneLine(QString& text) {
  const QChar* data = text.constData();
  const qsizetype size = text.size();
  qsizetype i = 0;
  while (i < size && !IsBreak(data[i])) ++i;
  if (i == size) return;
  QString line;
  line.reserve(size);
  line.append(data, i);
  for (; i < size; ++i) {
    const bool crBeforeLf =
        data[i] == u'\r' && i + 1 < size && (data[i + 1] == u'\n' || data[i + 1] == QChar::LineSeparator);
    if (crBeforeLf) continue;  // the LF gives the space
    line.append(IsBreak(data[i]) ? QChar(u' ') : data[i]);
  }
  text = std::move(line);
}

// Draws a marked cell's text in the list's grey-text colour. The style picks
// the highlighted-text colour for a selected row and the text colour for the
// others, so both are replaced: a NULL stays grey when its row is selected,
// while the background still shows the selection.
class MarkDelegate final : public QStyledItemDelegate {
 public:
  explicit MarkDelegate(CMarkListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

  // The pen colour the style draws the cell's text with for this option, read
  // the way the common style reads it.
  QColor TextColor(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem prepared = option;
    initStyleOption(&prepared, index);
    QPalette::ColorGroup group = (prepared.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(prepared.state & QStyle::State_Active)) group = QPalette::Inactive;
    const QPalette::ColorRole role =
        (prepared.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    return prepared.palette.color(group, role);
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    PutOnOneLine(option->text);
    if (!m_list->IsOwnerDraw() || index.data(CMarkListModel::MarkRole).toInt() == 0) return;
    const QColor grey = m_list->GreyTextColor();
    option->palette.setColor(QPalette::Text, grey);
    option->palette.setColor(QPalette::HighlightedText, grey);
  }

 private:
  CMarkListCtrl* m_list;
};

}  // namespace

CMarkListCtrl::CMarkListCtrl(QWidget* parent) : QTableView(parent), m_model(new CMarkListModel(this)) {
  setModel(m_model);
  setItemDelegate(new MarkDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setShowGrid(true);
  setWordWrap(false);
  setSortingEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  QHeaderView* header = horizontalHeader();
  header->setSectionsClickable(true);  // clicks are taken, they never sort
  header->setSortIndicatorShown(false);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  // A list has no row numbers. One fixed row height means the view never asks
  // a row for its size, which keeps a million rows cheap to lay out.
  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(fontMetrics().height() + 6);
}

CMarkListCtrl::~CMarkListCtrl() = default;

void CMarkListCtrl::setSelectionModel(QItemSelectionModel* selectionModel) {
  QTableView::setSelectionModel(selectionModel);
  // To paint a section the header asks whether its column is selected, and
  // the selection model answers that by walking the rows: with a million
  // rows selected every repaint of the header would take a good part of a
  // second. The header never shows the selection (no highlighted sections),
  // so it is given a selection of its own that stays empty.
  QHeaderView* header = horizontalHeader();
  if (header == nullptr || header->model() == nullptr) return;
  QItemSelectionModel* old = m_headerSelection;
  m_headerSelection = new QItemSelectionModel(header->model(), this);
  header->setSelectionModel(m_headerSelection);
  delete old;
}

void CMarkListCtrl::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  if (!QAccessible::isActive()) {
    QTableView::selectionChanged(selected, deselected);
    return;
  }
  // For accessibility the table lists every cell of both selections to name
  // the first one: after a select all that is every cell of the list. Only
  // that first cell goes through the table's handler; the repaint takes the
  // whole change as ranges.
  const auto firstCell = [](const QItemSelection& selection) {
    for (const QItemSelectionRange& range : selection) {
      if (range.isValid()) return QItemSelection(range.topLeft(), range.topLeft());
    }
    return QItemSelection();
  };
  QTableView::selectionChanged(firstCell(selected), firstCell(deselected));
  QAbstractItemView::selectionChanged(selected, deselected);
}

void CMarkListCtrl::SetOwnerDraw(bool ownerDraw) {
  if (m_ownerDraw == ownerDraw) return;
  m_ownerDraw = ownerDraw;
  // The result grid cuts a long text at the cell's edge; an ordinary list
  // ends it with an ellipsis.
  setTextElideMode(ownerDraw ? Qt::ElideNone : Qt::ElideRight);
  viewport()->update();
}

int CMarkListCtrl::InsertColumn(int column, std::string_view header, Qt::Alignment alignment, int width) {
  const int inserted = m_model->InsertColumn(column, header, alignment);
  if (inserted >= 0 && width >= 0) setColumnWidth(inserted, width);
  return inserted;
}

bool CMarkListCtrl::DeleteColumn(int column) { return m_model->DeleteColumn(column); }

std::vector<std::pair<int, int>> CMarkListCtrl::SelectedRowRanges() const {
  std::vector<std::pair<int, int>> ranges;
  if (selectionModel() == nullptr) return ranges;
  // Ranges, not indexes: a select-all of a million rows is one range.
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    if (range.isValid()) ranges.emplace_back(range.top(), range.bottom());
  }
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& range : ranges) {
    if (!merged.empty() && range.first <= merged.back().second + 1) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

int CMarkListCtrl::GetSelectedCount() const {
  int count = 0;
  for (const auto& [first, last] : SelectedRowRanges()) count += last - first + 1;
  return count;
}

std::vector<int> CMarkListCtrl::GetSelectedRows() const {
  std::vector<int> rows;
  for (const auto& [first, last] : SelectedRowRanges()) {
    for (int row = first; row <= last; ++row) rows.push_back(row);
  }
  return rows;
}

void CMarkListCtrl::SelectAllRows() {
  if (GetItemCount() == 0 || GetColumnCount() == 0) return;
  const QItemSelection all(m_model->index(0, 0), m_model->index(GetItemCount() - 1, GetColumnCount() - 1));
  selectionModel()->select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::string CMarkListCtrl::GetCopyText() const {
  CopyJob job = BeginCopy();
  ContinueCopy(job, std::chrono::steady_clock::time_point::max());
  return std::move(job.text);
}

CMarkListCtrl::CopyJob CMarkListCtrl::BeginCopy() const {
  CopyJob job;
  job.columns = GetColumnCount();
  job.ranges = SelectedRowRanges();
  job.size = 2 + static_cast<std::size_t>(job.columns);
  for (int c = 0; c < job.columns; ++c) job.size += m_model->GetHeaderText(c).size();
  if (!job.ranges.empty()) job.row = job.ranges.front().first;
  return job;
}

bool CMarkListCtrl::ContinueCopy(CopyJob& job, std::chrono::steady_clock::time_point deadline) const {
  // Rows in between looks at the clock: a row is far cheaper than a call to it.
  constexpr int kRowsPerClockCheck = 4096;
  int sinceCheck = 0;
  const auto timeUp = [&] {
    if (++sinceCheck < kRowsPerClockCheck) return false;
    sinceCheck = 0;
    return std::chrono::steady_clock::now() >= deadline;
  };
  // First the size, so the text is made once and never copied to grow.
  while (!job.sized) {
    if (job.range == job.ranges.size()) {
      job.sized = true;
      job.text.reserve(job.size);
      for (int c = 0; c < job.columns; ++c) {
        job.text += m_model->GetHeaderText(c);
        job.text += '\t';
      }
      job.text += "\r\n";
      job.range = 0;
      if (!job.ranges.empty()) job.row = job.ranges.front().first;
      break;
    }
    job.size += m_model->RowCopyBytes(job.row, job.columns);
    if (++job.row > job.ranges[job.range].second && ++job.range < job.ranges.size()) {
      job.row = job.ranges[job.range].first;
    }
    if (timeUp()) return false;
  }
  while (job.range < job.ranges.size()) {
    const std::size_t before = job.text.size();
    m_model->AppendRowCopyText(job.row, job.columns, job.text);
    if (job.firstNul == std::string::npos) {
      const void* nul = std::memchr(job.text.data() + before, 0, job.text.size() - before);
      if (nul != nullptr) job.firstNul = static_cast<std::size_t>(static_cast<const char*>(nul) - job.text.data());
    }
    if (++job.row > job.ranges[job.range].second && ++job.range < job.ranges.size()) {
      job.row = job.ranges[job.range].first;
    }
    if (timeUp()) return job.range == job.ranges.size();
  }
  return true;
}

std::vector<int> CMarkListCtrl::FitSampleRows() const {
  const int count = GetItemCount();
  std::vector<int> rows;
  if (count <= 3 * kFitSampleRows) {
    rows.resize(count);
    for (int row = 0; row < count; ++row) rows[row] = row;
    return rows;
  }
  for (int row = 0; row < kFitSampleRows; ++row) rows.push_back(row);
  // Evenly spread rows between the two ends catch a wide value that is
  // neither at the top nor at the bottom, at a fixed cost.
  const long long middle = count - 2LL * kFitSampleRows;
  for (int i = 0; i < kFitSampleRows; ++i) {
    rows.push_back(kFitSampleRows + static_cast<int>(middle * i / kFitSampleRows));
  }
  for (int row = count - kFitSampleRows; row < count; ++row) rows.push_back(row);
  return rows;
}

int CMarkListCtrl::AutoFitColumns() {
  // Fitted to every row appended so far, also those the model still holds back.
  m_model->ShowHeldRows();
  const int columns = GetColumnCount();
  if (columns == 0) return 0;
  const std::vector<int> sample = FitSampleRows();
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // The grid line takes one pixel of every cell, as the view's own size hint
  // for a column counts it.
  const int gridWidth = showGrid() ? 1 : 0;
  int used = 0;
  for (int c = 0; c < columns; ++c) {
    // Measuring a cell lays its text out, which is slow next to a million
    // rows arriving: only the sample's longest texts (in bytes) are measured,
    // a few of them, since a narrow font may make a shorter text wider.
    std::vector<std::pair<std::size_t, int>> lengths;
    lengths.reserve(sample.size());
    for (int row : sample) lengths.emplace_back(m_model->CellText(row, c).size(), row);
    const std::size_t measured = std::min<std::size_t>(lengths.size(), kFitMeasuredCells);
    std::partial_sort(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(measured), lengths.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    int content = 0;
    for (std::size_t i = 0; i < measured; ++i) {
      const QModelIndex index = m_model->index(lengths[i].second, c);
      content = std::max(content, itemDelegateForIndex(index)->sizeHint(option, index).width() + gridWidth);
    }
    // The longest text the column has had, wherever its row is, measured as
    // the delegate measures a cell.
    const std::string_view longest = m_model->LongestText(c);
    if (!longest.empty()) {
      QStyleOptionViewItem cell = option;
      cell.features |= QStyleOptionViewItem::HasDisplay;
      cell.text = QString::fromUtf8(longest.data(), static_cast<qsizetype>(longest.size()));
      PutOnOneLine(cell.text);
      const QWidget* widget = this;
      content = std::max(content, style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), widget).width() +
                                      gridWidth);
    }
    int header = horizontalHeader()->sectionSizeHint(c);
    if (c == columns - 1) header = std::max(header, viewport()->width() - used);
    const int width = std::max(content, header);
    setColumnWidth(c, width);
    used += width;
  }
  return columns;
}

QColor CMarkListCtrl::GreyTextColor() const { return palette().color(QPalette::Disabled, QPalette::Text); }

QColor CMarkListCtrl::CellTextColor(int row, int column) const {
  const QModelIndex index = m_model->index(row, column);
  if (!index.isValid()) return {};
  // The same option the table builds for painting a cell.
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  if (selectionModel() != nullptr && selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
  if (option.state & QStyle::State_Enabled) option.palette.setCurrentColorGroup(QPalette::Normal);
  if (index == currentIndex() && hasFocus()) option.state |= QStyle::State_HasFocus;
  const auto* delegate = dynamic_cast<const MarkDelegate*>(itemDelegate());
  return delegate != nullptr ? delegate->TextColor(option, index) : QColor();
}

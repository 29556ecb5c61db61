#include "app/execution/MarkListCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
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

CMarkListCtrl::CMarkListCtrl(QWidget* parent)
    : QAbstractItemView(parent), m_model(new CMarkListModel(this)), m_header(new QHeaderView(Qt::Horizontal, this)) {
  m_rowHeight = fontMetrics().height() + 6;
  // The header is a view of its own on the same model. It keeps the empty
  // selection it gets with the model: asked whether a column is selected,
  // the list's selection would answer by walking the rows.
  m_header->setSectionsClickable(true);  // clicks are taken, they never sort
  m_header->setSortIndicatorShown(false);
  m_header->setHighlightSections(false);
  m_header->setStretchLastSection(false);
  m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_header->setFocusPolicy(Qt::NoFocus);
  connect(m_header, &QHeaderView::sectionResized, this, &CMarkListCtrl::Relayout);
  connect(m_header, &QHeaderView::sectionCountChanged, this, &CMarkListCtrl::Relayout);
  connect(m_header, &QHeaderView::geometriesChanged, this, [this] { updateGeometries(); });

  setModel(m_model);
  setItemDelegate(new MarkDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

CMarkListCtrl::~CMarkListCtrl() {
  // The base classes still hide and delete the header and the model, whose
  // signals would otherwise reach this part of the object after it is gone.
  disconnect(m_header, nullptr, this, nullptr);
  for (const QMetaObject::Connection& connection : m_rowConnections) disconnect(connection);
}

void CMarkListCtrl::setModel(QAbstractItemModel* model) {
  QAbstractItemView::setModel(model);
  m_header->setModel(model);
  ConnectRows(model);
  Relayout();
}

void CMarkListCtrl::ConnectRows(QAbstractItemModel* model) {
  for (const QMetaObject::Connection& connection : m_rowConnections) disconnect(connection);
  m_rowConnections.clear();
  if (model == nullptr) return;
  // The base view only moves its editors when rows come and go.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    m_rowConnections.push_back(connect(model, signal, this, &CMarkListCtrl::Relayout));
  }
  m_rowConnections.push_back(connect(model, &QAbstractItemModel::modelReset, this, &CMarkListCtrl::Relayout));
  m_rowConnections.push_back(connect(model, &QAbstractItemModel::layoutChanged, this, &CMarkListCtrl::Relayout));
}

void CMarkListCtrl::Relayout() {
  UpdateScrollBars();
  viewport()->update();
}

int CMarkListCtrl::columnWidth(int column) const { return m_header->sectionSize(column); }

void CMarkListCtrl::setColumnWidth(int column, int width) { m_header->resizeSection(column, width); }

void CMarkListCtrl::setShowGrid(bool show) {
  if (m_showGrid == show) return;
  m_showGrid = show;
  viewport()->update();
}

void CMarkListCtrl::SetRowHeight(int height) {
  if (height <= 0 || height == m_rowHeight) return;
  m_rowHeight = height;
  UpdateScrollBars();
  viewport()->update();
}

int CMarkListCtrl::rowAt(int y) const {
  const long long position = static_cast<long long>(y) + verticalOffset();
  if (position < 0 || position / m_rowHeight >= model()->rowCount()) return -1;
  return static_cast<int>(position / m_rowHeight);
}

int CMarkListCtrl::columnAt(int x) const { return m_header->logicalIndexAt(x); }

long long CMarkListCtrl::RowTop(int row) const {
  return static_cast<long long>(row) * m_rowHeight - verticalOffset();
}

std::pair<int, int> CMarkListCtrl::RowsBetween(int top, int bottom) const {
  const int rows = model()->rowCount();
  const long long offset = verticalOffset();
  const long long first = std::max<long long>(0, (top + offset) / m_rowHeight);
  const long long last = std::min<long long>(rows - 1, (bottom + offset) / m_rowHeight);
  return {static_cast<int>(first), static_cast<int>(last)};
}

QRect CMarkListCtrl::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model()) return {};
  const long long y = RowTop(index.row());
  if (y < std::numeric_limits<int>::min() || y > std::numeric_limits<int>::max()) return {};
  // Inside the grid lines, which belong to no cell.
  const int grid = m_showGrid ? 1 : 0;
  return QRect(m_header->sectionViewportPosition(index.column()), static_cast<int>(y),
               m_header->sectionSize(index.column()) - grid, m_rowHeight - grid);
}

QModelIndex CMarkListCtrl::indexAt(const QPoint& point) const {
  const int row = rowAt(point.y());
  const int column = columnAt(point.x());
  if (row < 0 || column < 0) return {};
  return model()->index(row, column);
}

void CMarkListCtrl::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid() || index.model() != model()) return;
  // The ranges may not have caught up with rows just announced.
  UpdateScrollBars();
  const long long top = static_cast<long long>(index.row()) * m_rowHeight;
  const long long height = viewport()->height();
  const long long offset = verticalOffset();
  long long target = offset;
  switch (hint) {
    case PositionAtTop:
      target = top;
      break;
    case PositionAtBottom:
      target = top + m_rowHeight - height;
      break;
    case PositionAtCenter:
      target = top - (height - m_rowHeight) / 2;
      break;
    case EnsureVisible:
      if (top < offset) {
        target = top;
      } else if (top + m_rowHeight > offset + height) {
        target = top + m_rowHeight - height;
      }
      break;
  }
  verticalScrollBar()->setValue(static_cast<int>(std::clamp<long long>(target, 0, verticalScrollBar()->maximum())));

  const int left = m_header->sectionPosition(index.column());
  const int width = m_header->sectionSize(index.column());
  const int shown = viewport()->width();
  const int x = horizontalScrollBar()->value();
  if (left < x || width > shown) {
    horizontalScrollBar()->setValue(left);
  } else if (left + width > x + shown) {
    horizontalScrollBar()->setValue(left + width - shown);
  }
  viewport()->update();
}

void CMarkListCtrl::keyboardSearch(const QString& search) {
  // The base searches the model row by row from the current row: in a huge
  // result a letter without a match would read every cell.
  if (model()->rowCount() <= kKeyboardSearchRows) QAbstractItemView::keyboardSearch(search);
}

QModelIndex CMarkListCtrl::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const int rows = model()->rowCount();
  const int columns = model()->columnCount();
  if (rows == 0 || columns == 0) return {};
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return model()->index(0, 0);
  int row = current.row();
  int visual = m_header->visualIndex(current.column());
  const int page = std::max(1, viewport()->height() / m_rowHeight);
  switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
      --row;
      break;
    case MoveDown:
    case MoveNext:
      ++row;
      break;
    case MoveLeft:
      --visual;
      break;
    case MoveRight:
      ++visual;
      break;
    case MovePageUp:
      row -= page;
      break;
    case MovePageDown:
      row += page;
      break;
    case MoveHome:
      visual = 0;
      if (modifiers & Qt::ControlModifier) row = 0;
      break;
    case MoveEnd:
      visual = columns - 1;
      if (modifiers & Qt::ControlModifier) row = rows - 1;
      break;
  }
  row = std::clamp(row, 0, rows - 1);
  visual = std::clamp(visual, 0, columns - 1);
  return model()->index(row, m_header->logicalIndex(visual));
}

int CMarkListCtrl::horizontalOffset() const { return m_header->offset(); }

int CMarkListCtrl::verticalOffset() const { return verticalScrollBar()->value(); }

void CMarkListCtrl::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (selectionModel() == nullptr) return;
  const QRect area = rect.normalized();
  const int rows = model()->rowCount();
  const int columns = model()->columnCount();
  if (rows == 0 || columns == 0) return;
  const auto [first, last] = RowsBetween(area.top(), area.bottom());
  if (first > last) {
    selectionModel()->select(QItemSelection(), command);
    return;
  }
  // Whole rows: the selection is one range however many rows it spans.
  selectionModel()->select(QItemSelection(model()->index(first, 0), model()->index(last, columns - 1)),
                           command | QItemSelectionModel::Rows);
}

QRegion CMarkListCtrl::visualRegionForSelection(const QItemSelection& selection) const {
  // Only what is on screen: a selection of every row is one range, and its
  // region stays the size of the viewport.
  const auto [firstShown, lastShown] = RowsBetween(0, viewport()->height());
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.model() != model()) continue;
    const int first = std::max(range.top(), firstShown);
    const int last = std::min(range.bottom(), lastShown);
    if (first > last) continue;
    const int left = m_header->sectionViewportPosition(range.left());
    const int right = m_header->sectionViewportPosition(range.right()) + m_header->sectionSize(range.right());
    const int x = std::min(left, right);
    const int y = static_cast<int>(RowTop(first));
    region += QRect(x, y, std::abs(right - left), (last - first + 1) * m_rowHeight);
  }
  return region;
}

void CMarkListCtrl::initViewItemOption(QStyleOptionViewItem* option) const {
  QAbstractItemView::initViewItemOption(option);
  // A selected row is highlighted under its whole width, as a table shows it.
  option->showDecorationSelected = true;
}

void CMarkListCtrl::UpdateScrollBars() {
  const QSize shown = viewport()->size();
  const long long length = static_cast<long long>(model()->rowCount()) * m_rowHeight;
  QScrollBar* vertical = verticalScrollBar();
  vertical->setPageStep(shown.height());
  vertical->setSingleStep(m_rowHeight);
  vertical->setRange(0, static_cast<int>(std::clamp<long long>(length - shown.height(), 0,
                                                                std::numeric_limits<int>::max())));
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setPageStep(shown.width());
  horizontal->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
  horizontal->setRange(0, std::max(0, m_header->length() - shown.width()));
}

void CMarkListCtrl::updateGeometries() {
  const int headerHeight = m_header->isHidden() ? 0 : std::max(m_header->minimumHeight(), m_header->sizeHint().height());
  setViewportMargins(0, headerHeight, 0, 0);
  const QRect area = viewport()->geometry();
  m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
  UpdateScrollBars();
  m_header->setOffset(horizontalScrollBar()->value());
  QAbstractItemView::updateGeometries();
}

void CMarkListCtrl::scrollContentsBy(int dx, int dy) {
  if (dx != 0) m_header->setOffset(horizontalScrollBar()->value());
  viewport()->scroll(dx, dy);
}

QSize CMarkListCtrl::viewportSizeHint() const {
  const long long length = static_cast<long long>(model()->rowCount()) * m_rowHeight;
  return {m_header->length(), static_cast<int>(std::min<long long>(length, std::numeric_limits<int>::max()))};
}

void CMarkListCtrl::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  const int columns = model()->columnCount();
  const auto [first, last] = RowsBetween(area.top(), area.bottom());
  if (columns == 0 || first > last) return;
  int firstVisual = m_header->visualIndexAt(area.left());
  int lastVisual = m_header->visualIndexAt(area.right());
  if (firstVisual < 0) firstVisual = 0;
  if (lastVisual < 0) lastVisual = m_header->count() - 1;

  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const bool focus = hasFocus() && currentIndex().isValid();
  const QModelIndex current = currentIndex();
  const QItemSelectionModel* selection = selectionModel();
  const int grid = m_showGrid ? 1 : 0;
  const auto gridHint = style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
  const QColor gridColor = QColor::fromRgba(static_cast<QRgb>(gridHint));
  const int right = m_header->sectionViewportPosition(m_header->logicalIndex(lastVisual)) +
                    m_header->sectionSize(m_header->logicalIndex(lastVisual));

  for (int row = first; row <= last; ++row) {
    const int y = static_cast<int>(RowTop(row));
    for (int visual = firstVisual; visual <= lastVisual; ++visual) {
      const int column = m_header->logicalIndex(visual);
      if (m_header->isSectionHidden(column)) continue;
      const QModelIndex index = model()->index(row, column);
      QStyleOptionViewItem cell = option;
      cell.rect = QRect(m_header->sectionViewportPosition(column), y, m_header->sectionSize(column) - grid,
                        m_rowHeight - grid);
      if (selection != nullptr && selection->isSelected(index)) cell.state |= QStyle::State_Selected;
      if (focus && index == current) cell.state |= QStyle::State_HasFocus;
      if (cell.state & QStyle::State_Enabled) {
        if (model()->flags(index) & Qt::ItemIsEnabled) {
          cell.palette.setCurrentColorGroup(QPalette::Normal);
        } else {
          cell.state &= ~QStyle::State_Enabled;
          cell.palette.setCurrentColorGroup(QPalette::Disabled);
        }
      }
      style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
      itemDelegateForIndex(index)->paint(&painter, cell, index);
    }
    if (grid != 0) {
      painter.setPen(gridColor);
      painter.drawLine(area.left(), y + m_rowHeight - 1, std::min(area.right(), right - 1), y + m_rowHeight - 1);
    }
  }
  if (grid != 0) {
    painter.setPen(gridColor);
    const int top = static_cast<int>(RowTop(first));
    const int bottom = static_cast<int>(RowTop(last + 1)) - 1;
    for (int visual = firstVisual; visual <= lastVisual; ++visual) {
      const int column = m_header->logicalIndex(visual);
      if (m_header->isSectionHidden(column)) continue;
      const int x = m_header->sectionViewportPosition(column) + m_header->sectionSize(column) - 1;
      painter.drawLine(x, top, x, bottom);
    }
  }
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
  constexpr int kRowsPerClockCheck = 1024;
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

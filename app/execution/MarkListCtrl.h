#pragma once
// CMarkListCtrl: a report-style list (columns with header texts, rows of text)
// that keeps an integer mark per cell. A cell's text shows on one line, its
// line breaks as spaces. When owner drawing is on, marked cells
// are drawn in the grey-text colour, also in a selected row; the result view
// marks NULL values this way. Without owner drawing (the property pages and
// dialogs) it is an ordinary list whose columns can still be fitted.
//
// Rows are selected whole, several at a time; a header click never reorders
// the rows. All rows have one fixed height, so where a row is follows from
// its number: the view keeps nothing per row, and painting, scrolling and
// announcing rows cost the same at ten million rows as at ten. UI thread only.

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QColor>
#include <QItemSelectionModel>
#include <QStyleOptionViewItem>

#include "app/execution/MarkListModel.h"

class QHeaderView;

class CMarkListCtrl : public QAbstractItemView {
  Q_OBJECT

 public:
  // Rows sampled at each end of the list (and spread over its middle) when
  // AutoFitColumns measures the contents.
  static constexpr int kFitSampleRows = 200;
  // Cells of a column's sample that are measured: its longest texts.
  static constexpr std::size_t kFitMeasuredCells = 16;

  explicit CMarkListCtrl(QWidget* parent = nullptr);
  ~CMarkListCtrl() override;

  CMarkListModel* Model() const { return m_model; }

  // Owner drawing: marked cells in grey, and a text too long for its cell
  // cut at the cell's edge with no ellipsis. Off by default, as for a list
  // created without the owner-draw style.
  void SetOwnerDraw(bool ownerDraw);
  bool IsOwnerDraw() const { return m_ownerDraw; }

  // Inserts a column before column (past the end appends); a width below 0
  // leaves the default width. Returns the column's index, -1 on failure.
  int InsertColumn(int column, std::string_view header, Qt::Alignment alignment = Qt::AlignLeft,
                   int width = -1);
  // Removes a column. False when out of range.
  bool DeleteColumn(int column);
  // The number of header columns.
  int GetColumnCount() const { return m_model->GetColumnCount(); }
  std::string GetHeaderText(int column) const { return m_model->GetHeaderText(column); }

  // Row operations and marks: see CMarkListModel, which holds the rows.
  int InsertItem(int row, std::string_view text) { return m_model->InsertItem(row, text); }
  bool SetItemText(int row, int column, std::string_view text) { return m_model->SetItemText(row, column, text); }
  std::string GetItemText(int row, int column) const { return m_model->GetItemText(row, column); }
  int GetItemCount() const { return m_model->GetItemCount(); }
  bool DeleteItem(int row) { return m_model->DeleteItem(row); }
  void DeleteAllItems() { m_model->DeleteAllItems(); }
  int AppendRows(CMarkListModel::Batch&& batch) { return m_model->AppendRows(std::move(batch)); }
  void SetCellMark(int row, int column, int mark) { m_model->SetCellMark(row, column, mark); }
  int GetCellMark(int row, int column) const { return m_model->GetCellMark(row, column); }

  // The number of selected rows.
  int GetSelectedCount() const;
  // The selected rows from the top, each once.
  std::vector<int> GetSelectedRows() const;
  // The same as sorted, disjoint [first, last] ranges: cheap for any number
  // of rows.
  std::vector<std::pair<int, int>> GetSelectedRowRanges() const { return SelectedRowRanges(); }
  // Selects every row.
  void SelectAllRows();

  // The copy text of the selection: each header text followed by a tab, CR LF,
  // then for each selected row from the top each cell's text followed by a
  // tab and CR LF. With no row selected, the header line alone. UTF-8; putting
  // it on the clipboard is the caller's part.
  std::string GetCopyText() const;

  // The same text built in steps, so that a selection of millions of rows
  // does not hold the UI thread: BeginCopy takes the selection as it is now,
  // each ContinueCopy works until the deadline and returns true once
  // job.text is complete. The rows must not be removed or the columns changed
  // in between (the owner cancels the job then); rows appended meanwhile are
  // not part of it.
  struct CopyJob {
    std::vector<std::pair<int, int>> ranges;
    int columns = 0;
    bool sized = false;
    std::size_t range = 0;
    int row = -1;
    std::size_t size = 0;
    std::string text;
    std::size_t firstNul = std::string::npos;  // of text, found as it grows
  };
  CopyJob BeginCopy() const;
  bool ContinueCopy(CopyJob& job, std::chrono::steady_clock::time_point deadline) const;

  // Fits every column to the larger of its header and its contents (the last
  // column also fills what is left of the list's width). Contents are measured
  // on a bounded sample of rows (kFitSampleRows at the top, at the bottom and
  // spread between; of those the kFitMeasuredCells longest texts), and on the
  // longest text the column has had, so a huge result fits quickly. Rows the
  // model holds back are shown first. Returns the number of columns, 0 when
  // there is none.
  int AutoFitColumns();

  // The grey-text colour marked cells are drawn in.
  QColor GreyTextColor() const;
  // The colour a cell's text is painted in right now, from the same style
  // option and palette the painting uses (selection and focus state
  // included). Invalid colour for a cell that does not exist.
  QColor CellTextColor(int row, int column) const;

  // The column header, and the columns' widths and grid lines as a table
  // view names them.
  QHeaderView* horizontalHeader() const { return m_header; }
  int columnWidth(int column) const;
  void setColumnWidth(int column, int width);
  bool showGrid() const { return m_showGrid; }
  void setShowGrid(bool show);
  // The height of every row, grid line included.
  int RowHeight() const { return m_rowHeight; }
  void SetRowHeight(int height);
  // The row or column at a viewport position, -1 where there is none.
  int rowAt(int y) const;
  int columnAt(int x) const;

  // QAbstractItemView. Another model in front of the rows (a proxy) gets
  // the header and the layout too.
  void setModel(QAbstractItemModel* model) override;
  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  // Type-to-find, only in lists small enough to search within a key press.
  void keyboardSearch(const QString& search) override;
  static constexpr int kKeyboardSearchRows = 100000;

 protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void initViewItemOption(QStyleOptionViewItem* option) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;
  QSize viewportSizeHint() const override;

 private:
  // The scroll bars' ranges for the rows and columns there are now.
  void UpdateScrollBars();
  // Scroll bars and painting after rows or columns changed.
  void Relayout();
  // Follows the rows of model (and no longer those of the one before).
  void ConnectRows(QAbstractItemModel* model);
  // A row's top in viewport coordinates; wide, as rows far off screen lie
  // beyond an int's range of pixels.
  long long RowTop(int row) const;
  // The first and last row (inclusive) with a pixel in the viewport's rows
  // top to bottom; first > last when none.
  std::pair<int, int> RowsBetween(int top, int bottom) const;

  // Selected rows as sorted, disjoint [first, last] ranges.
  std::vector<std::pair<int, int>> SelectedRowRanges() const;
  // The rows AutoFitColumns measures, ascending.
  std::vector<int> FitSampleRows() const;

  CMarkListModel* m_model;
  QHeaderView* m_header;
  std::vector<QMetaObject::Connection> m_rowConnections;
  int m_rowHeight = 1;
  bool m_showGrid = true;
  bool m_ownerDraw = false;
};

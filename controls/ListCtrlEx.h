#pragma once
// CListCtrlEx: a report list (rows of cells under a header) that can fit every
// column to the wider of its content and its header. UI thread only.

#include <QRect>
#include <QTreeWidget>

class CListCtrlEx : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CListCtrlEx(QWidget* parent = nullptr);

  // Places the list in parent at rect with the object name id. Returns
  // non-zero (creation cannot fail).
  int Create(const QRect& rect, QWidget* parent, int id);
  // Every column becomes as wide as the larger of its content and its header.
  void SetAllColumnWidth();
};

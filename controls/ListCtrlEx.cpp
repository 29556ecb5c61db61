/*
 * Wraps QTreeWidget as a flat, single-level report list with equal row heights. Create places it
 * under a parent the way older window-creation calls did, and SetAllColumnWidth sizes the columns
 * after they are filled.
 */
#include "controls/ListCtrlEx.h"

#include <algorithm>

#include <QHeaderView>

CListCtrlEx::CListCtrlEx(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemsExpandable(false);
}

int CListCtrlEx::Create(const QRect& rect, QWidget* parent, int id) {
  setParent(parent);
  setGeometry(rect);
  // The numeric id is kept only as the object name, in decimal text, so a caller can find the
  // widget by name later.
  setObjectName(QString::number(id));
  show();
  return 1;
}

void CListCtrlEx::SetAllColumnWidth() {
  QHeaderView* head = header();
  for (int column = 0; column < columnCount(); ++column) {
    const int content = sizeHintForColumn(column);
    const int caption = head->sectionSizeHint(column);
    // Taking the larger of the two widths keeps both the widest cell and the header caption
    // readable; an empty column still gets its caption width.
    setColumnWidth(column, std::max(content, caption));
  }
}

/*
 * Sets up the grid list the property pages share, with whole-row selection and two columns, each
 * sized to fit its header.
 */
#include "app/workspace/PropertyList.h"

#include <QHeaderView>

CPropertyList::CPropertyList(QWidget* parent) : CMarkListCtrl(parent) {
  setShowGrid(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  for (const char* header : {kNameHeader, kValueHeader}) {
    const int column = InsertColumn(GetColumnCount(), header);
    // Each column takes its header's size hint, so its title fits.
    horizontalHeader()->resizeSection(column, horizontalHeader()->sectionSizeHint(column));
  }
}

CPropertyList::~CPropertyList() = default;

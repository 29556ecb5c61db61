#pragma once
// A CMarkListCtrl with a check box in the first column of every row and grid
// lines, as the database eraser and the generator's dialog use it. The check
// states live beside the list's rows and follow row insertions and removals.
// UI thread only.

#include <QIdentityProxyModel>

#include "app/execution/MarkListCtrl.h"

class CCheckListModel;

class CCheckListCtrl : public CMarkListCtrl {
  Q_OBJECT

 public:
  explicit CCheckListCtrl(QWidget* parent = nullptr);
  ~CCheckListCtrl() override;

  bool GetCheck(int row) const;
  void SetCheck(int row, bool checked);
  // The row that anchors the selection (the current row), or -1.
  int GetSelectionMark() const;
  // The index of row in the view's own model.
  QModelIndex ViewIndex(int row, int column) const;

 signals:
  // A key pressed while the list has the focus; set *handled to keep the
  // list's own handling away.
  void KeyDown(int key, bool* handled);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CCheckListModel* m_checks;
};

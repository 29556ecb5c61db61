#pragma once
// CObjectTreeCtrl: the tree of the object browser. It shows the incremental
// search text in the frame's search pane, follows the settings' incremental
// search switch, opens the selected object on Enter and hands its context
// menu to the view. UI thread only.

#include "controls/TreeCtrlEx.h"

class CTolvaneView;

class CObjectTreeCtrl : public CTreeCtrlEx {
  Q_OBJECT

 public:
  explicit CObjectTreeCtrl(CTolvaneView* view);

 protected:
  void ChangeIncrementBuffer(std::string text) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CTolvaneView* m_view;
};

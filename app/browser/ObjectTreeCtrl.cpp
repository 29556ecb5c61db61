#include "app/browser/ObjectTreeCtrl.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

#include "app/browser/TolvaneView.h"
#include "app/shell/FrameServices.h"
#include "app/shell/TolvaneApp.h"

CObjectTreeCtrl::CObjectTreeCtrl(CTolvaneView* view) : CTreeCtrlEx(view), m_view(view) {}

void CObjectTreeCtrl::ChangeIncrementBuffer(std::string text) {
  if (FrameServices* frame = FrameServices::FromWidget(this)) frame->SetSearchText(text.c_str());
}

void CObjectTreeCtrl::keyPressEvent(QKeyEvent* event) {
  // The settings dialog may have changed the switch since the last key.
  if (const CTolvaneApp* app = CTolvaneApp::Current()) {
    SetIncrementalSearch(app->Settings().m_incrementalSearch);
  }
  CTreeCtrlEx::keyPressEvent(event);
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) m_view->OpenSelectedObject();
}

void CObjectTreeCtrl::contextMenuEvent(QContextMenuEvent* event) {
  // The event comes from the viewport or from the tree itself; the global
  // point means the same in both.
  m_view->OnContextMenu(viewport()->mapFromGlobal(event->globalPos()), event->globalPos());
}

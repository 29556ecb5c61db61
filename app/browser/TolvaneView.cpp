#include "app/browser/TolvaneView.h"

#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/shell/Hints.h"
#include "app/shell/TolvaneApp.h"

CTolvaneView::CTolvaneView(QWidget* parent) : QWidget(parent), m_tree(new QTreeWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_tree);
  m_tree->setHeaderHidden(true);
  m_tree->setColumnCount(1);
}

CTolvaneView::~CTolvaneView() {
  if (CTolvaneApp* app = CTolvaneApp::Current()) {
    app->Settings().m_leftWidth = width();
  }
}

void CTolvaneView::EnableTree(bool enable) { m_tree->setEnabled(enable); }

void CTolvaneView::OnUpdate(vantrel::docview::View* /*sender*/, int hint, const std::string* /*object*/) {
  if (hint == HINT_DISCONNECT) {
    m_tree->clear();
  }
}

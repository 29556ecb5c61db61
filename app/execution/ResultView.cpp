#include "app/execution/ResultView.h"

#include <QVBoxLayout>

#include "app/execution/MarkListCtrl.h"
#include "app/shell/Hints.h"
#include "app/shell/TolvaneApp.h"

CResultView::CResultView(QWidget* parent) : QWidget(parent), m_wndList(new CMarkListCtrl(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_wndList);
  m_wndList->SetOwnerDraw(true);
}

CResultView::~CResultView() {
  if (CTolvaneApp* app = CTolvaneApp::Current()) {
    app->Settings().m_resultHeight = height();
  }
}

void CResultView::EnableList(bool enable) { m_wndList->setEnabled(enable); }

void CResultView::StopSqlExecThread() {}

void CResultView::OnInitialUpdate() { ShowNoData(); }

void CResultView::OnUpdate(vantrel::docview::View* /*sender*/, int hint, const std::string* /*object*/) {
  if (hint == HINT_CONNECT || hint == HINT_DISCONNECT) {
    ShowNoData();
  }
}

void CResultView::ShowNoData() {
  m_wndList->DeleteAllItems();
  while (m_wndList->GetColumnCount() > 0) {
    m_wndList->DeleteColumn(0);
  }
  m_wndList->InsertColumn(0, kNoDataColumn);
  m_wndList->AutoFitColumns();
}

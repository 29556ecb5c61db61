/*
 * Builds the page's two check boxes from the settings record's switches and keeps their values as
 * 0 or 1 in two public fields; ReadControls refreshes those fields from the boxes, and the dialog
 * reads the fields afterwards.
 */
#include "app/shell/SettingBasicPage.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "app/shell/Settings.h"

CSettingBasicPage::CSettingBasicPage(const CSettings& settings, QWidget* parent)
    : QWidget(parent),
      m_nLogTabActive(settings.m_logTabActive != 0 ? 1 : 0),
      m_nIncrementalSearch(settings.m_incrementalSearch != 0 ? 1 : 0) {
  m_logTabActive = new QCheckBox(QString::fromUtf8("ログが更新された場合はログタブをアクティブにする(&L)"), this);
  m_incrementalSearch = new QCheckBox(QString::fromUtf8("ツリーでインクリメンタルサーチを使う(&I)"), this);
  // Any nonzero record value counts as on, so a stored 2 shows checked and comes back as 1.
  m_logTabActive->setChecked(m_nLogTabActive != 0);
  m_incrementalSearch->setChecked(m_nIncrementalSearch != 0);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_logTabActive);
  layout->addWidget(m_incrementalSearch);
  layout->addStretch(1);
}

CSettingBasicPage::~CSettingBasicPage() = default;

QCheckBox* CSettingBasicPage::Control(int id) const {
  switch (id) {
    case IDC_LOGTAB_ACTIVE:
      return m_logTabActive;
    case IDC_INCREMENTAL_SEARCH:
      return m_incrementalSearch;
    default:
      return nullptr;
  }
}

void CSettingBasicPage::ReadControls() {
  m_nLogTabActive = m_logTabActive->isChecked() ? 1 : 0;
  m_nIncrementalSearch = m_incrementalSearch->isChecked() ? 1 : 0;
}

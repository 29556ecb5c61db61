/*
 * Lays out a tab control over a right-aligned OK and Cancel row, adds the basic page as tab 0 and
 * sizes the window from dialog units. accept copies the page's two switches into the app's
 * settings record and saves the whole record before closing; Cancel goes through reject and
 * changes nothing.
 */
#include "app/shell/SettingDlg.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/shell/SettingBasicPage.h"
#include "app/shell/TolvaneApp.h"
#include "controls/HwndTabCtrl.h"

namespace {

// The dialog's size of 291 x 243 dialog units in the dialog's font.
QSize DialogUnitsToPixels(const QFontMetrics& metrics, int width, int height) {
  // A dialog unit is a quarter of the average character width across and an eighth of the line
  // height down: with 7 and 16 pixels, 291 x 243 becomes 509 x 486.
  const int averageWidth = metrics.averageCharWidth();
  return {width * averageWidth / 4, height * metrics.height() / 8};
}

}  // namespace

CSettingDlg::CSettingDlg(CTolvaneApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
  setWindowTitle(QString::fromUtf8("設定"));
  m_tabCtrl = new CHwndTabCtrl(this);
  m_tabCtrl->setObjectName(QString::number(IDC_TAB));
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_ok->setDefault(true);
  m_cancel = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
  connect(m_ok, &QPushButton::clicked, this, &CSettingDlg::accept);
  connect(m_cancel, &QPushButton::clicked, this, &CSettingDlg::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tabCtrl, 1);
  layout->addLayout(buttons);

  m_basicPage = new CSettingBasicPage(m_app.Settings(), m_tabCtrl);
  m_tabCtrl->AddNewPage(0, "基本設定", m_basicPage);
  m_tabCtrl->SetCurSel(0);
  m_tabCtrl->SetActivePage(0);
  resize(DialogUnitsToPixels(fontMetrics(), 291, 243).expandedTo(minimumSizeHint()));
}

CSettingDlg::~CSettingDlg() = default;

QWidget* CSettingDlg::Control(int id) const {
  switch (id) {
    case IDC_TAB:
      return m_tabCtrl;
    case IDC_OK:
      return m_ok;
    case IDC_CANCEL:
      return m_cancel;
    default:
      return nullptr;
  }
}

void CSettingDlg::accept() {
  // The page's fields still hold the values from when the dialog opened until ReadControls runs.
  m_basicPage->ReadControls();
  CSettings& settings = m_app.Settings();
  settings.m_logTabActive = m_basicPage->m_nLogTabActive;
  settings.m_incrementalSearch = m_basicPage->m_nIncrementalSearch;
  m_app.SaveSettings();
  QDialog::accept();
}

#include "app/execution/SqlHistoryDlg.h"

#include <cstdio>

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/execution/MarkListCtrl.h"
#include "kormlib/ClipBoard.h"

CSqlHistoryDlg::CSqlHistoryDlg(QWidget* parent, const std::vector<std::string>& history)
    : QDialog(parent), m_history(history) {
  setWindowTitle(QStringLiteral("SQL実行履歴"));
  setObjectName(QStringLiteral("SqlHistoryDlg"));

  m_list = new CMarkListCtrl(this);
  m_list->setObjectName(QStringLiteral("historyList"));
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);

  m_copyButton = new QPushButton(QStringLiteral("コピー"), this);
  m_copyButton->setObjectName(QStringLiteral("copy"));
  m_copyButton->setDefault(true);
  m_closeButton = new QPushButton(QStringLiteral("閉じる"), this);
  m_closeButton->setObjectName(QStringLiteral("close"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_copyButton);
  buttons->addWidget(m_closeButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addLayout(buttons);
  // Wide enough that a typical statement reads on one line.
  resize(640, 400);

  connect(m_copyButton, &QPushButton::clicked, this, [this] { OnCopy(); });
  connect(m_closeButton, &QPushButton::clicked, this, [this] { reject(); });
}

QWidget* CSqlHistoryDlg::Control(int id) const {
  switch (id) {
    case IDC_OK:
      return m_copyButton;
    case IDC_CANCEL:
      return m_closeButton;
    case IDC_HISTORY_LIST:
      return m_list;
    default:
      return nullptr;
  }
}

void CSqlHistoryDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Filled once, however often the dialog is shown; by now the layout has
  // given the list its width, which the last column fills.
  if (!m_started) {
    m_started = true;
    OnInitDialog();
  }
}

void CSqlHistoryDlg::OnInitDialog() {
  m_list->InsertColumn(0, "No", Qt::AlignLeft);
  m_list->InsertColumn(1, "SQL文", Qt::AlignLeft);
  for (std::size_t i = 0; i < m_history.size(); ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(i));
    const int row = m_list->InsertItem(m_list->GetItemCount(), number);
    m_list->SetItemText(row, 1, m_history[i]);
  }
  m_list->AutoFitColumns();
}

void CSqlHistoryDlg::OnCopy() {
  // The current row is the one last selected; it only counts while it is
  // still selected, since a row that merely has the focus shows no selection.
  const int row = m_list->currentIndex().row();
  if (row >= 0 && m_list->selectionModel()->isRowSelected(row, QModelIndex())) {
    const std::string text = m_list->GetItemText(row, 1);
    SetTextToClipBoard(this, text.c_str(), static_cast<int>(text.size()) + 1);
  }
  accept();
}

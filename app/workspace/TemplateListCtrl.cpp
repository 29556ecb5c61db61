#include "app/workspace/TemplateListCtrl.h"

#include <algorithm>
#include <cstring>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include "app/workspace/SqlEditCtrl.h"

namespace {

bool StartsWithIgnoringAsciiCase(const char* text, const QByteArray& prefix) {
  if (std::strlen(text) < static_cast<std::size_t>(prefix.size())) return false;
  for (qsizetype i = 0; i < prefix.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

}  // namespace

CTemplateListCtrl::CTemplateListCtrl(CSqlEditCtrl* editor) : QListWidget(editor), m_editor(editor) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::Box);
  setFocusPolicy(Qt::ClickFocus);
  setUniformItemSizes(true);
  connect(this, &QListWidget::itemDoubleClicked, this, [this] { AcceptSelection(); });
  hide();
}

CTemplateListCtrl::~CTemplateListCtrl() = default;

void CTemplateListCtrl::FillTemplates(std::span<const SQLTEMPLATE> rows) {
  clear();
  m_rows.assign(rows.begin(), rows.end());
  std::stable_sort(m_rows.begin(), m_rows.end(), [](const SQLTEMPLATE& a, const SQLTEMPLATE& b) {
    return std::strcmp(a.insertText, b.insertText) < 0;
  });
  for (const SQLTEMPLATE& row : m_rows) addItem(QString::fromUtf8(row.shownText));
}

bool CTemplateListCtrl::SelectByPrefix(const QString& prefix) {
  const QByteArray bytes = prefix.toUtf8();
  for (int i = 0; i < count(); ++i) {
    if (!StartsWithIgnoringAsciiCase(m_rows[static_cast<std::size_t>(i)].insertText, bytes)) continue;
    scrollToItem(item(i), QAbstractItemView::PositionAtTop);
    setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
    return true;
  }
  clearSelection();
  setCurrentRow(-1, QItemSelectionModel::Clear);
  return false;
}

void CTemplateListCtrl::AcceptSelection() {
  const int row = currentRow();
  if (row >= 0 && item(row)->isSelected()) m_editor->OnCopyData(this, 1, m_rows[static_cast<std::size_t>(row)].insertText);
  GiveBackFocus();
}

void CTemplateListCtrl::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      AcceptSelection();
      return;
    case Qt::Key_Escape:
      GiveBackFocus();
      return;
    default:
      QListWidget::keyPressEvent(event);
  }
}

void CTemplateListCtrl::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  // The focus went somewhere the user chose (another pane, another window):
  // the list goes away but does not pull the focus back to the editor.
  if (event->reason() != Qt::PopupFocusReason && !m_givingBack) hide();
}

void CTemplateListCtrl::GiveBackFocus() {
  if (m_givingBack) return;
  m_givingBack = true;
  m_editor->activateWindow();
  m_editor->setFocus(Qt::OtherFocusReason);
  hide();
  m_givingBack = false;
}

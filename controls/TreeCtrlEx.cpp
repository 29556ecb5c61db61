#include "controls/TreeCtrlEx.h"

#include <QKeyEvent>

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent) {
  m_selectionConnection = connect(this, &QTreeWidget::currentItemChanged, this, [this] {
    if (!m_searching) CancelSearch();
  });
  m_expandConnection = connect(this, &QTreeWidget::itemExpanded, this, [this] {
    if (!m_searching) CancelSearch();
  });
  // A branch closed or an item gone may take the search's place away.
  m_collapseConnection = connect(this, &QTreeWidget::itemCollapsed, this, [this] {
    if (!m_searching) CancelSearch();
  });
  m_removeConnection = connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] {
    if (!m_searching) CancelSearch();
  });
}

CTreeCtrlEx::~CTreeCtrlEx() {
  // The items go away after this part of the object: their signals must not
  // reach a search that no longer exists.
  disconnect(m_selectionConnection);
  disconnect(m_expandConnection);
  disconnect(m_collapseConnection);
  disconnect(m_removeConnection);
}

void CTreeCtrlEx::CancelSearch() {
  m_strIncrementBuffer.clear();
  ChangeIncrementBuffer(m_strIncrementBuffer);
}

void CTreeCtrlEx::ChangeIncrementBuffer(std::string /*text*/) {}

int CTreeCtrlEx::SearchCharacter(const QKeyEvent& event) {
  const int key = event.key();
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (key == Qt::Key_Shift || key == Qt::Key_CapsLock || key == Qt::Key_Eisu_toggle || key == Qt::Key_Eisu_Shift) {
    return 0;
  }
  // With control or alt a key is a shortcut, never part of a name.
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return -1;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    // The keyboard layout already applied shift and caps lock to the text;
    // without a text (some input methods) shift decides.
    const QString text = event.text();
    bool upper = (modifiers & Qt::ShiftModifier) != 0;
    if (text.size() == 1 && text[0].isLetter()) upper = text[0].isUpper();
    return (upper ? 'A' : 'a') + (key - Qt::Key_A);
  }
  if (key == Qt::Key_Space) return ' ';
  if (key == Qt::Key_Period) return '.';
  if (key == Qt::Key_Underscore) return '_';
  return -1;
}

void CTreeCtrlEx::keyPressEvent(QKeyEvent* event) {
  if (m_bIncrementalSearch == 0) {
    QTreeWidget::keyPressEvent(event);
    return;
  }
  const int character = SearchCharacter(*event);
  if (character <= 0) {
    if (character < 0) CancelSearch();
    QTreeWidget::keyPressEvent(event);
    return;
  }
  m_strIncrementBuffer.push_back(static_cast<char>(character));
  ChangeIncrementBuffer(m_strIncrementBuffer);
  QTreeWidgetItem* start = currentItem();
  if (start == nullptr && topLevelItemCount() > 0) start = topLevelItem(0);
  if (start != nullptr) FindTreeText(QString::fromStdString(m_strIncrementBuffer), start);
  // Typing never also moves by the tree's own first-letter navigation.
  event->accept();
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event) {
  CancelSearch();
  QTreeWidget::mousePressEvent(event);
}

void CTreeCtrlEx::wheelEvent(QWheelEvent* event) {
  CancelSearch();
  QTreeWidget::wheelEvent(event);
}

void CTreeCtrlEx::focusOutEvent(QFocusEvent* event) {
  CancelSearch();
  QTreeWidget::focusOutEvent(event);
}

QTreeWidgetItem* CTreeCtrlEx::FindTreeText(const QString& text, QTreeWidgetItem* start) {
  QTreeWidgetItem* parent = start->parent();
  const int count = parent != nullptr ? parent->childCount() : topLevelItemCount();
  const int first = parent != nullptr ? parent->indexOfChild(start) : indexOfTopLevelItem(start);
  for (int i = first; i >= 0 && i < count; ++i) {
    QTreeWidgetItem* item = parent != nullptr ? parent->child(i) : topLevelItem(i);
    if (item->text(0).startsWith(text, Qt::CaseSensitive)) {
      SelectFound(item);
      return item;
    }
    if (item->childCount() > 0) {
      if (QTreeWidgetItem* found = FindTreeText(text, item->child(0))) {
        m_searching = true;
        item->setExpanded(true);
        m_searching = false;
        return found;
      }
    }
  }
  return nullptr;
}

void CTreeCtrlEx::SelectFound(QTreeWidgetItem* item) {
  m_searching = true;
  setCurrentItem(item);
  scrollToItem(item);
  m_searching = false;
}

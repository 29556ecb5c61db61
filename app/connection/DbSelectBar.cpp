/*
 * A bar with a non-editable drop-down list and three buttons, laid out in one row. Its list
 * operations go through the ComboSearch functions, so entries stay sorted with ASCII case ignored
 * and searches match the same way. Control maps a command id to its widget. SelectExact and
 * SelectString turn a search's -1 into a false return and leave the selection unchanged in that
 * case.
 */
#include "app/connection/DbSelectBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "app/connection/ComboSearch.h"
#include "app/shell/CommandIds.h"

// Every child gets this bar as its Qt parent, so the children are deleted with it.
CDbSelectBar::CDbSelectBar(QWidget* parent)
    : QWidget(parent),
      m_list(new QComboBox(this)),
      m_select(new QPushButton(QString::fromUtf8("選択(&S)"), this)),
      m_master(new QPushButton(QString::fromUtf8("master(&m)"), this)),
      m_refresh(new QPushButton(QString::fromUtf8("DB一覧更新(&R)"), this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(4);
  // Not editable: the list holds only names that AddName put there, and nothing is typed.
  m_list->setEditable(false);
  // The box stays at least 20 characters wide whatever the entries are, so the bar's width holds
  // steady as names arrive or are cleared.
  m_list->setMinimumContentsLength(20);
  m_list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  layout->addWidget(m_list, 1);
  for (QPushButton* button : {m_select, m_master, m_refresh}) {
    // Not auto-default, and focus from Tab only, so a click leaves focus where it was.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(button);
  }
  // The object names are the same numbers Control accepts as ids.
  m_list->setObjectName("1004");
  m_select->setObjectName("1006");
  m_master->setObjectName("1035");
  m_refresh->setObjectName("1036");
}

QWidget* CDbSelectBar::Control(int id) const {
  switch (id) {
    case IDC_DBSELECT_LIST:
      return m_list;
    case IDC_DBSELECT_SELECT:
      return m_select;
    case IDC_DBSELECT_MASTER:
      return m_master;
    case IDC_DBSELECT_REFRESH:
      return m_refresh;
    default:
      return nullptr;
  }
}

void CDbSelectBar::AddName(const std::string& name) { AddSorted(m_list, name); }

std::vector<std::string> CDbSelectBar::Names() const {
  std::vector<std::string> names;
  // Texts in list order, which is the sorted order AddName keeps.
  for (int i = 0; i < m_list->count(); ++i) names.push_back(m_list->itemText(i).toStdString());
  return names;
}

bool CDbSelectBar::GetSelectedText(std::string& text) const {
  // Index -1 means no entry is selected, which is the state after ResetContent. The current text
  // is then not used.
  if (m_list->currentIndex() < 0) return false;
  text = m_list->currentText().toStdString();
  return true;
}

bool CDbSelectBar::SelectExact(const std::string& name) { return Select(FindExact(m_list, name)); }

// With after set to 0, the search runs from entry 1 and reaches entry 0 last.
bool CDbSelectBar::SelectString(int after, const std::string& prefix) { return Select(FindPrefix(m_list, after, prefix)); }

bool CDbSelectBar::Select(int index) {
  if (index < 0) return false;
  m_list->setCurrentIndex(index);
  return true;
}

// Clearing also sets the current index to -1, so GetSelectedText returns false until something is
// selected again.
void CDbSelectBar::ResetContent() { m_list->clear(); }

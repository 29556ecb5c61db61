#include "app/connection/DbSelectBar.h"

#include <algorithm>
#include <cctype>

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "app/shell/CommandIds.h"

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Lower(x) < Lower(y); });
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

CDbSelectBar::CDbSelectBar(QWidget* parent)
    : QWidget(parent),
      m_list(new QComboBox(this)),
      m_select(new QPushButton(QString::fromUtf8("選択(&S)"), this)),
      m_master(new QPushButton(QString::fromUtf8("master(&m)"), this)),
      m_refresh(new QPushButton(QString::fromUtf8("DB一覧更新(&R)"), this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(4);
  m_list->setEditable(false);
  m_list->setMinimumContentsLength(20);
  m_list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  layout->addWidget(m_list, 1);
  for (QPushButton* button : {m_select, m_master, m_refresh}) {
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(button);
  }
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

void CDbSelectBar::AddName(const std::string& name) {
  int at = 0;
  while (at < m_list->count() && !LessNoCase(name, m_list->itemText(at).toStdString())) {
    ++at;
  }
  const bool noneSelected = m_list->currentIndex() < 0;
  m_list->insertItem(at, QString::fromStdString(name));
  // Adding a name never selects it: a new list starts without a selection.
  if (noneSelected) m_list->setCurrentIndex(-1);
}

std::vector<std::string> CDbSelectBar::Names() const {
  std::vector<std::string> names;
  for (int i = 0; i < m_list->count(); ++i) names.push_back(m_list->itemText(i).toStdString());
  return names;
}

bool CDbSelectBar::GetSelectedText(std::string& text) const {
  if (m_list->currentIndex() < 0) return false;
  text = m_list->currentText().toStdString();
  return true;
}

bool CDbSelectBar::SelectExact(const std::string& name) {
  for (int i = 0; i < m_list->count(); ++i) {
    if (EqualNoCase(m_list->itemText(i).toStdString(), name)) {
      m_list->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

bool CDbSelectBar::SelectString(int after, const std::string& prefix) {
  const int count = m_list->count();
  for (int step = 1; step <= count; ++step) {
    const int i = ((after + step) % count + count) % count;
    if (StartsWithNoCase(m_list->itemText(i).toStdString(), prefix)) {
      m_list->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

void CDbSelectBar::ResetContent() { m_list->clear(); }

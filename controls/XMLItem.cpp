/*
 * Copies a DOM node and its non-text descendants into a tree of owned CXMLItem objects and answers
 * lookups on it. SetNode recurses into one new item per child, all sharing the caller's deadline,
 * so a time-out stops the whole copy; the overload without a deadline never expires.
 */
#include "controls/XMLItem.h"

#include <string_view>

#include <QDeadlineTimer>
#include <QDomNamedNodeMap>
#include <QDomNode>

CXMLItem::CXMLItem() = default;

CXMLItem::~CXMLItem() = default;

int CXMLItem::SetNode(const QDomNode& node) { return SetNode(node, QDeadlineTimer(QDeadlineTimer::Forever)); }

int CXMLItem::SetNode(const QDomNode& node, const QDeadlineTimer& deadline) {
  if (node.isNull() || deadline.hasExpired()) {
    return 0;
  }
  try {
    m_strName = node.nodeName().toStdString();

    const QDomNamedNodeMap attributes = node.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
      const QDomNode attribute = attributes.item(i);
      // operator[] overwrites, so a name already present keeps the later value.
      m_mapAttributes[attribute.nodeName().toStdString()] = attribute.nodeValue().toStdString();
    }

    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
      if (child.nodeType() == QDomNode::TextNode) {
        continue;
      }
      auto item = std::make_unique<CXMLItem>();
      // A child that cannot be filled is still listed, as far as it got.
      const int filled = item->SetNode(child, deadline);
      m_aryChildren.push_back(std::move(item));
      // Only a passed deadline stops the loop; a child that failed for another reason is kept and
      // its siblings are still copied.
      if (filled == 0 && deadline.hasExpired()) {
        return 0;
      }
    }
  } catch (...) {
    return 0;
  }
  return 1;
}

// Unlike Clear, the name and attributes stay.
void CXMLItem::Release() { m_aryChildren.clear(); }

const char* CXMLItem::GetTagName() const { return m_strName.c_str(); }

const char* CXMLItem::GetAttrValue(const char* name) const {
  if (name == nullptr) {
    return nullptr;
  }
  // The transparent less<> comparator finds a string_view key without building a std::string.
  const auto found = m_mapAttributes.find(std::string_view(name));
  return found == m_mapAttributes.end() ? nullptr : found->second.c_str();
}

int CXMLItem::GetChildCount() const { return static_cast<int>(m_aryChildren.size()); }

CXMLItem* CXMLItem::GetChildItem(int index) const {
  if (index < 0 || index >= GetChildCount()) {
    return nullptr;
  }
  return m_aryChildren[static_cast<size_t>(index)].get();
}

void CXMLItem::Clear() {
  m_aryChildren.clear();
  m_strName.clear();
  m_mapAttributes.clear();
}

#pragma once
// CXMLItem: a read-only copy of one XML node: its name, its attributes and its
// child nodes other than text, each child an item of its own. Text content is
// not kept (an element's text lives in text child nodes, which are skipped);
// comments, CDATA sections and processing instructions are children like
// elements, named "#comment", "#cdata-section" and the target name.
// An item owns its children and frees them when it goes. One thread at a time.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QDeadlineTimer;
class QDomNode;

class CXMLItem {
 public:
  CXMLItem();
  virtual ~CXMLItem();
  CXMLItem(const CXMLItem&) = delete;
  CXMLItem& operator=(const CXMLItem&) = delete;

  // Copies node and its non-text descendants into this item: the name is
  // replaced, attributes are added (a repeated name keeps the last value) and
  // children are appended. 1 on success; 0 for a null node or when memory runs
  // out (the items built so far stay). Never throws.
  int SetNode(const QDomNode& node);
  // The same, giving 0 once deadline has passed (the items built so far stay).
  int SetNode(const QDomNode& node, const QDeadlineTimer& deadline);

  // Frees every child item, recursively, and empties the child list.
  void Release();

  // The node name ("" before SetNode).
  const char* GetTagName() const;

  // The value of the attribute of exactly that name, or null when the item
  // has none (or name is null). Valid while the item keeps the attribute.
  const char* GetAttrValue(const char* name) const;

  // Number of child items.
  int GetChildCount() const;
  // The child at index, or null outside 0..count-1. Owned by this item.
  CXMLItem* GetChildItem(int index) const;

  // Empties the name, the attributes and the children.
  void Clear();

 private:
  std::vector<std::unique_ptr<CXMLItem>> m_aryChildren;
  std::string m_strName;
  std::map<std::string, std::string, std::less<>> m_mapAttributes;
};

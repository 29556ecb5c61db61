#pragma once
// CTreeCtrlEx: a tree with incremental search. While the tree has the focus,
// typed characters collect in a search text and the selection jumps to the
// first item, from the current one onward (its following siblings and their
// descendants), whose label begins with that text. A click, a wheel turn, an
// expansion or collapse, a selection change by the user, an item removed,
// focus loss or a key that cannot be searched for ends the search. Derived classes show the
// search text by overriding ChangeIncrementBuffer. UI thread only.

#include <string>

#include <QMetaObject>
#include <QTreeWidget>

class CTreeCtrlEx : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CTreeCtrlEx(QWidget* parent = nullptr);
  ~CTreeCtrlEx() override;

  // Switches incremental search on (non-zero) or off. Switching it off keeps
  // a pending search text.
  void SetIncrementalSearch(int enable) { m_bIncrementalSearch = enable != 0 ? 1 : 0; }
  int GetIncrementalSearch() const { return m_bIncrementalSearch; }
  // Empties the search text and reports the empty text.
  void CancelSearch();
  const std::string& GetSearchText() const { return m_strIncrementBuffer; }

 protected:
  // Called with the new search text after every change. Does nothing here.
  virtual void ChangeIncrementBuffer(std::string text);

  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The character a key adds to the search text, 0 when the key leaves the
  // text alone (shift, caps lock, the alphanumeric key), -1 when it ends the search.
  static int SearchCharacter(const QKeyEvent& event);
  // The first item from start on whose label begins with text (see the
  // class comment); it is selected and its ancestors up to start's level
  // expanded. Null when none matches: the selection stays.
  QTreeWidgetItem* FindTreeText(const QString& text, QTreeWidgetItem* start);
  void SelectFound(QTreeWidgetItem* item);

  std::string m_strIncrementBuffer;
  int m_bIncrementalSearch = 0;
  // Set while the search itself selects or expands, which ends no search.
  bool m_searching = false;
  QMetaObject::Connection m_selectionConnection;
  QMetaObject::Connection m_expandConnection;
  QMetaObject::Connection m_collapseConnection;
  QMetaObject::Connection m_removeConnection;
};

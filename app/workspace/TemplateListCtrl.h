#pragma once
// The SQL editor's completion list: the template rows sorted by their insert
// text, shown by their shown text. It never takes the focus on its own; Enter
// or a double-click hands the chosen row's insert text to the editor and
// Escape hides it, both giving the focus back to the editor; losing the focus
// to another widget hides it. UI thread only.

#include <span>
#include <string>
#include <vector>

#include <QListWidget>

#include "app/workspace/SqlTemplates.h"

class CSqlEditCtrl;

class CTemplateListCtrl : public QListWidget {
  Q_OBJECT

 public:
  explicit CTemplateListCtrl(CSqlEditCtrl* editor);
  ~CTemplateListCtrl() override;

  // Empties the list and adds one item per row, sorted byte-wise by insert
  // text (upper-case names before the lower-case system procedures).
  void FillTemplates(std::span<const SQLTEMPLATE> rows);
  // Selects and scrolls to the top the first item whose insert text starts
  // with prefix, ignoring ASCII case. False (nothing selected) when none does.
  bool SelectByPrefix(const QString& prefix);
  // Hands the selected item's insert text to the editor, focuses the editor
  // and hides the list.
  void AcceptSelection();
  // The row behind item (rows are copies the list owns).
  const SQLTEMPLATE& Row(int item) const { return m_rows[static_cast<std::size_t>(item)]; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void GiveBackFocus();

  CSqlEditCtrl* m_editor;
  std::vector<SQLTEMPLATE> m_rows;
  bool m_givingBack = false;
};

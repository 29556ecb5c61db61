#pragma once
// The SQL editor's completion list: the template rows sorted by their insert
// text, shown by their shown text, and with a database the names that fit
// the caret (see CompletionContext), narrowed to what was typed. It never
// takes the focus on its own; Enter, Tab or a double-click hands the chosen
// row's insert text to the editor and Escape hides it, both giving the focus
// back to the editor; losing the focus to another widget hides it. UI thread
// only.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QListWidget>

#include "app/workspace/CompletionContext.h"
#include "app/workspace/SqlTemplates.h"

class CSqlEditCtrl;
struct CompletionNameSet;

class CTemplateListCtrl : public QListWidget {
  Q_OBJECT

 public:
  explicit CTemplateListCtrl(CSqlEditCtrl* editor);
  ~CTemplateListCtrl() override;

  // Empties the list and adds one item per row, sorted byte-wise by insert
  // text (upper-case names before the lower-case system procedures).
  void FillTemplates(std::span<const SQLTEMPLATE> rows);
  // Fills the list for context from names: in any context the templates
  // whose insert text starts with templatePrefix (ASCII case ignored), then
  // the tables; after FROM and the like the tables, after "name." that
  // table's columns; names whose shown text starts with the word typed, case
  // ignored. The first row is selected. Asked again with the same arguments
  // it keeps the list and its selection as they are.
  void FillCompletion(const CompletionContext& context, const QString& templatePrefix,
                      std::shared_ptr<const CompletionNameSet> names);
  // True for a row that holds a name rather than a template.
  bool IsNameRow(int item) const { return item >= m_templateCount; }
  // Selects and scrolls to the top the first item whose insert text starts
  // with prefix, ignoring ASCII case. False (nothing selected) when none does.
  bool SelectByPrefix(const QString& prefix);
  // Hands the selected item's insert text to the editor, focuses the editor
  // and hides the list.
  void AcceptSelection();
  // The row behind item (rows are copies the list owns).
  const SQLTEMPLATE& Row(int item) const { return m_rows[static_cast<std::size_t>(item)]; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void GiveBackFocus();

  CSqlEditCtrl* m_editor;
  std::vector<SQLTEMPLATE> m_rows;
  // Rows before this one are templates, the rest names kept alive by m_names.
  int m_templateCount = 0;
  std::shared_ptr<const CompletionNameSet> m_names;
  // What the list was last filled for by FillCompletion.
  struct FillKey {
    CompletionContext::Kind kind = CompletionContext::Kind::Nothing;
    QString word;
    QString table;
    QString templatePrefix;
    const CompletionNameSet* names = nullptr;
    bool operator==(const FillKey&) const = default;
  };
  FillKey m_fillKey;
  bool m_givingBack = false;
};

/*
 * Creates the table, column and read-only procedure pages as children and registers them as tabs
 * under their index constants, with the table tab shown first. Each fill forwards to its page
 * through a guarded pointer. ShowProcedure also switches to the procedure tab. DeletePages
 * destroys the page widgets before removing their tabs.
 */
#include "app/workspace/PropertyTab.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include "app/workspace/ColumnPage.h"
#include "app/workspace/TablePage.h"
#include "controls/EditorText.h"

CPropertyTab::CPropertyTab(QWidget* parent) : CWndTabCtrl(parent) {
  setObjectName("59399");
  m_tablePage = new CTablePage(this);
  m_columnPage = new CColumnPage(this);
  auto* procEdit = new CSqlEditCtrl(this);
  procEdit->setReadOnly(true);
  procEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  procEdit->SetLineShow(1);
  m_procEdit = procEdit;
  AddNewPage(kTablePage, "テーブル", m_tablePage);
  AddNewPage(kColumnPage, "カラム", m_columnPage);
  AddNewPage(kProcedurePage, "ストアドプロシージャ", m_procEdit);
  SetCurSel(kTablePage);
  ShowPage(kTablePage);
}

CPropertyTab::~CPropertyTab() = default;

void CPropertyTab::ShowTableInfo(CAdoDatabase* database, const char* name) {
  if (m_tablePage != nullptr) m_tablePage->ShowTableInfo(database, name);
}

void CPropertyTab::ShowColumnInfo(CAdoDatabase* database, const char* text) {
  if (m_columnPage != nullptr) m_columnPage->ShowColumnInfo(database, text);
}

void CPropertyTab::ShowQueryFields(const std::vector<ado::FieldInfo>& fields) {
  if (m_columnPage != nullptr) m_columnPage->ShowQueryFields(fields);
}

void CPropertyTab::ShowProcedure(const std::string& text) {
  if (m_procEdit == nullptr) return;
  // Setting the whole text also forgets the undo history.
  m_procEdit->SetRawText(QString::fromStdString(EditorText::FromCrLf(text)));
  m_procEdit->SetModified(false);
  // A cursor made from the document alone sits at position 0, so the caret lands at the text's
  // start.
  QTextCursor start(m_procEdit->document());
  m_procEdit->setTextCursor(start);
  // The user is likely still in the object tree: the focus stays there.
  SetCurSel(kProcedurePage);
  ShowPage(kProcedurePage);
}

void CPropertyTab::DeletePages() {
  // A page that is already gone yields a null pointer here, and deleting null does nothing, so a
  // second call is harmless.
  for (QWidget* page : {static_cast<QWidget*>(m_tablePage.data()), static_cast<QWidget*>(m_columnPage.data()),
                        static_cast<QWidget*>(m_procEdit.data())}) {
    delete page;
  }
  // The pages are already destroyed by this point, so only the tabs themselves are left to remove.
  DeleteAllItems();
}

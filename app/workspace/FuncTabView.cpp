#include "app/workspace/FuncTabView.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/shell/Hints.h"
#include "app/shell/TolvaneApp.h"
#include "app/workspace/SqlEditCtrl.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/MessageBox.h"

CFuncTabView::CFuncTabView(QWidget* parent)
    : QWidget(parent), m_tabs(new QTabWidget(this)), m_log(new CSqlEditCtrl) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_tabs);
  m_tabs->setDocumentMode(true);
  m_tabs->addTab(new QWidget, QString::fromUtf8("プロパティ"));
  m_log->setReadOnly(true);
  m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_tabs->addTab(m_log, QStringLiteral("Log"));
  // The first SQL tab, so that a statement can be typed and run.
  auto* sql = new CSqlEditCtrl;
  sql->SetLineShow(1);
  m_tabs->addTab(sql, QStringLiteral("SQL(1)"));
  m_tabs->setCurrentIndex(kPropertyTab);
}

bool CFuncTabView::CheckUnsavedSql() {
  for (int i = kFirstSqlTab; i < m_tabs->count(); ++i) {
    const auto* editor = qobject_cast<CSqlEditCtrl*>(m_tabs->widget(i));
    if (editor == nullptr || !editor->IsModified()) continue;
    // Each editor still asks about its own text when it closes.
    return vantrel::ui::MessageBox(this,
                                   "保存されていないSQLがありますが、終了しますか？\n"
                                   "(保存されていないSQLは終了時に保存確認ダイアログが表示されます。)",
                                   "", vantrel::ui::MB_OKCANCEL) == vantrel::ui::IDOK;
  }
  return true;
}

void CFuncTabView::EnableSqlTabs(bool enable) {
  for (int i = kFirstSqlTab; i < m_tabs->count(); ++i) {
    m_tabs->widget(i)->setEnabled(enable);
  }
}

std::string CFuncTabView::LogText() const {
  return vantrel::codec::ToCrLf(m_log->toPlainText().toStdString());
}

void CFuncTabView::OnUpdate(vantrel::docview::View* /*sender*/, int hint, const std::string* object) {
  if (hint == HINT_LOG && object != nullptr) {
    AppendLog(*object);
  } else if (hint == HINT_CLOSING) {
    // The SQL editors ask about their unsaved text as they close.
    for (int i = kFirstSqlTab; i < m_tabs->count(); ++i) {
      m_tabs->setCurrentIndex(i);
      m_tabs->widget(i)->close();
    }
  }
}

void CFuncTabView::AppendLog(const std::string& line) {
  // The log is a running text: the line goes at the end, followed by a line
  // break, whatever the user's cursor does.
  QTextCursor cursor(m_log->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromStdString(vantrel::codec::ToLf(line + "\r\n")));
  m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
  const CTolvaneApp* app = CTolvaneApp::Current();
  if (app != nullptr && app->Settings().m_logTabActive == 1) {
    m_tabs->setCurrentIndex(kLogTab);
  }
}

CSqlEditCtrl* CFuncTabView::CurrentSqlEdit() const { return qobject_cast<CSqlEditCtrl*>(m_tabs->currentWidget()); }

bool CFuncTabView::OnCommand(int id) {
  CSqlEditCtrl* editor = CurrentSqlEdit();
  if (editor != nullptr && editor->HasCommandHandler(id)) return editor->OnCommand(id);
  return View::OnCommand(id);
}

bool CFuncTabView::OnUpdateCommand(vantrel::docview::CommandState& state) {
  CSqlEditCtrl* editor = CurrentSqlEdit();
  if (editor != nullptr && editor->OnUpdateCommand(state)) return true;
  return View::OnUpdateCommand(state);
}

bool CFuncTabView::HasCommandHandler(int id) const {
  const CSqlEditCtrl* editor = CurrentSqlEdit();
  return (editor != nullptr && editor->HasCommandHandler(id)) || View::HasCommandHandler(id);
}

/*
 * Provides the editor's pop-up completion list, a child of the editor that stays hidden until it
 * is used. Either FillTemplates or FillCompletion rebuilds m_rows, which always matches the list
 * items index for index. Template rows come first, and m_templateCount counts them; name rows
 * follow. Accepting a row sends its insert text to the editor through OnCopyData and then returns
 * the focus to the editor, which hides the list. The keys Enter, Tab and double-click accept a
 * row, while Escape and losing the focus only dismiss the list.
 */
#include "app/workspace/TemplateListCtrl.h"

#include <algorithm>
#include <cstring>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include "app/workspace/CompletionNames.h"
#include "app/workspace/SqlEditCtrl.h"

namespace {

bool StartsWithIgnoringAsciiCase(const char* text, const QByteArray& prefix) {
  // Checking the length first keeps text[i] inside the string. Only ASCII letters are folded, and
  // other UTF-8 bytes must match exactly; an empty prefix matches every row.
  if (std::strlen(text) < static_cast<std::size_t>(prefix.size())) return false;
  for (qsizetype i = 0; i < prefix.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// The template rows in the list's order, sorted once.
const std::vector<SQLTEMPLATE>& SortedTemplates() {
  static const std::vector<SQLTEMPLATE> rows = [] {
    std::vector<SQLTEMPLATE> sorted(SqlTemplates().begin(), SqlTemplates().end());
    // strcmp sorts by byte value, so "SELECT " sorts before "sp_addlogin" because 'S' is less than
    // 's'.
    std::stable_sort(sorted.begin(), sorted.end(), [](const SQLTEMPLATE& a, const SQLTEMPLATE& b) {
      return std::strcmp(a.insertText, b.insertText) < 0;
    });
    return sorted;
  }();
  return rows;
}

}  // namespace

CTemplateListCtrl::CTemplateListCtrl(CSqlEditCtrl* editor) : QListWidget(editor), m_editor(editor) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::Box);
  setFocusPolicy(Qt::ClickFocus);
  setUniformItemSizes(true);
  // A double-click accepts the same way as Enter does.
  connect(this, &QListWidget::itemDoubleClicked, this, [this] { AcceptSelection(); });
  hide();
}

CTemplateListCtrl::~CTemplateListCtrl() = default;

void CTemplateListCtrl::FillTemplates(std::span<const SQLTEMPLATE> rows) {
  clear();
  m_rows.assign(rows.begin(), rows.end());
  std::stable_sort(m_rows.begin(), m_rows.end(), [](const SQLTEMPLATE& a, const SQLTEMPLATE& b) {
    return std::strcmp(a.insertText, b.insertText) < 0;
  });
  m_templateCount = static_cast<int>(m_rows.size());
  // No name rows remain, so the name set no longer needs to be held.
  m_names.reset();
  m_fillKey = {};
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(m_rows.size()));
  for (const SQLTEMPLATE& row : m_rows) texts.append(QString::fromUtf8(row.shownText));
  addItems(texts);
}

void CTemplateListCtrl::FillCompletion(const CompletionContext& context, const QString& templatePrefix,
                                       std::shared_ptr<const CompletionNameSet> names) {
  const QString word = CompletionMatchText(context.word);
  FillKey key{context.kind, word, context.table, templatePrefix, names.get()};
  // If the kind, word, table, template prefix and name set are all unchanged and the list still
  // matches m_rows, the list and its selection are kept as they are.
  if (key == m_fillKey && count() == static_cast<int>(m_rows.size())) return;
  clear();
  m_rows.clear();
  QStringList texts;
  // Templates are offered only where anything may be typed, and they are matched against the UTF-8
  // insert text.
  if (context.kind == CompletionContext::Kind::Anything) {
    const QByteArray prefix = templatePrefix.toUtf8();
    for (const SQLTEMPLATE& row : SortedTemplates()) {
      if (!StartsWithIgnoringAsciiCase(row.insertText, prefix)) continue;
      m_rows.push_back(row);
      texts.append(QString::fromUtf8(row.shownText));
    }
  }
  m_templateCount = static_cast<int>(m_rows.size());
  const std::vector<CompletionName>* list = nullptr;
  if (names && context.kind == CompletionContext::Kind::Columns) {
    list = names->ColumnsOf(context.table);
  } else if (names && context.kind != CompletionContext::Kind::Nothing) {
    list = &names->tables;
  }
  if (list != nullptr) {
    for (const CompletionName& name : *list) {
      if (!name.shown.startsWith(word, Qt::CaseInsensitive)) continue;
      // These pointers lead into the name set's strings, which stay valid because m_names keeps
      // that set alive after this call.
      m_rows.push_back({name.insert.c_str(), name.shownUtf8.c_str()});
      texts.append(name.shown);
    }
  }
  m_names = std::move(names);
  m_fillKey = std::move(key);
  addItems(texts);
  if (count() > 0) {
    scrollToItem(item(0), QAbstractItemView::PositionAtTop);
    // The first row is preselected, so Enter or Tab at once accepts the top match.
    setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
  }
}

bool CTemplateListCtrl::SelectByPrefix(const QString& prefix) {
  const QByteArray bytes = prefix.toUtf8();
  for (int i = 0; i < count(); ++i) {
    // List row i is m_rows[i] because both are built together.
    if (!StartsWithIgnoringAsciiCase(m_rows[static_cast<std::size_t>(i)].insertText, bytes)) continue;
    scrollToItem(item(i), QAbstractItemView::PositionAtTop);
    setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
    return true;
  }
  clearSelection();
  // With nothing selected, AcceptSelection inserts nothing and only gives back the focus.
  setCurrentRow(-1, QItemSelectionModel::Clear);
  return false;
}

void CTemplateListCtrl::AcceptSelection() {
  const int row = currentRow();
  if (row >= 0 && item(row)->isSelected()) {
    // Name rows send code 2 and template rows send code 1.
    m_editor->OnCopyData(this, IsNameRow(row) ? 2 : 1, m_rows[static_cast<std::size_t>(row)].insertText);
  }
  GiveBackFocus();
}

bool CTemplateListCtrl::event(QEvent* event) {
  // Tab chooses the row, before the widget would pass the focus on.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
    AcceptSelection();
    return true;
  }
  return QListWidget::event(event);
}

void CTemplateListCtrl::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      AcceptSelection();
      return;
    case Qt::Key_Escape:
      // The list is dismissed without inserting anything.
      GiveBackFocus();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // At either end the view ignores the move, and the key would go on
      // to the editor, which hands it back here.
      QListWidget::keyPressEvent(event);
      event->accept();
      return;
    default:
      QListWidget::keyPressEvent(event);
  }
}

void CTemplateListCtrl::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  // The focus went somewhere the user chose (another pane, another window):
  // the list goes away but does not pull the focus back to the editor.
  if (event->reason() != Qt::PopupFocusReason && !m_givingBack) hide();
}

void CTemplateListCtrl::GiveBackFocus() {
  // Focusing the editor fires focusOutEvent here; the flag makes that event skip its hide and
  // blocks re-entry, and the list is hidden explicitly afterward.
  if (m_givingBack) return;
  m_givingBack = true;
  m_editor->activateWindow();
  m_editor->setFocus(Qt::OtherFocusReason);
  hide();
  m_givingBack = false;
}

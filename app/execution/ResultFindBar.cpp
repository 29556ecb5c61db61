/*
 * Builds the find bar's widgets and drives a CGridFind over the grid's model in time slices. Find
 * records the text and direction, begins at the grid's current cell and runs a 5 ms slice at once.
 * If the search is still active, a zero-interval m_timer keeps calling ContinueFind until it
 * finishes. A finished search either selects and scrolls to the matching row or shows the
 * not-found note. Editing the text, toggling the case box, closing and stopping all go through
 * Cancel, which stops the timer and the search.
 */
#include "app/execution/ResultFindBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QTimerEvent>

#include "app/execution/MarkListCtrl.h"
#include "app/shell/StringResources.h"

CResultFindBar::CResultFindBar(CMarkListCtrl* list, QWidget* parent)
    : QWidget(parent),
      m_list(list),
      m_text(new QLineEdit(this)),
      m_matchCase(new QCheckBox(QString::fromUtf8("大文字と小文字を区別(&C)"), this)),
      m_next(new QToolButton(this)),
      m_previous(new QToolButton(this)),
      m_close(new QToolButton(this)),
      m_note(new QLabel(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  auto* label = new QLabel(QString::fromUtf8("検索(&F):"), this);
  label->setBuddy(m_text);
  layout->addWidget(label);
  layout->addWidget(m_text, 1);
  layout->addWidget(m_matchCase);
  layout->addWidget(m_next);
  layout->addWidget(m_previous);
  layout->addWidget(m_note, 1);
  layout->addWidget(m_close);
  m_next->setText(QString::fromUtf8("次を検索(&N)"));
  m_previous->setText(QString::fromUtf8("前を検索(&P)"));
  m_close->setToolTip(QString::fromUtf8("閉じる"));
  m_close->setAccessibleName(QString::fromUtf8("閉じる"));
  m_close->setAutoRaise(true);
  // This keeps room for about twelve average characters while the note competes for width.
  m_text->setMinimumWidth(fontMetrics().averageCharWidth() * 12);
  // The note gives way first when the grid is narrow; its full text is its tip.
  m_note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  connect(m_next, &QToolButton::clicked, this, [this] { FindNext(); });
  connect(m_previous, &QToolButton::clicked, this, [this] { FindPrevious(); });
  connect(m_close, &QToolButton::clicked, this, [this] { Close(); });
  connect(m_text, &QLineEdit::returnPressed, this, [this] { FindNext(); });
  // A changed question makes the running answer stale.
  connect(m_text, &QLineEdit::textEdited, this, [this] { Cancel(); });
  connect(m_matchCase, &QCheckBox::toggled, this, [this] { Cancel(); });
  hide();
}

CResultFindBar::~CResultFindBar() = default;

void CResultFindBar::Open() {
  show();
  m_text->selectAll();
  m_text->setFocus(Qt::ShortcutFocusReason);
}

void CResultFindBar::Close() {
  Cancel();
  ShowNote({});
  // Read before hide(), since hiding the bar takes focus off its children.
  const bool hadFocus = isAncestorOf(QApplication::focusWidget());
  hide();
  if (hadFocus || m_list->isVisible()) m_list->setFocus(Qt::OtherFocusReason);
}

void CResultFindBar::Find(bool forward) {
  // With an empty text there is nothing to search, so the bar opens with focus for typing.
  if (m_text->text().isEmpty()) {
    Open();
    return;
  }
  show();
  // These are kept so that the notes describe this search when it finishes in a later slice.
  m_searched = m_text->text().toStdString();
  m_forward = forward;
  const QModelIndex current = m_list->currentIndex();
  // With no current cell, -1 is passed for both the row and the column.
  m_find.Begin(*m_list->Model(), m_searched, m_matchCase->isChecked(), forward,
               current.isValid() ? current.row() : -1, current.isValid() ? current.column() : -1);
  ShowNote(kSearchingText);
  // A small grid is answered before the command returns.
  ContinueFind(std::chrono::milliseconds(5));
  // A zero-interval timer fires once the event queue is processed, so each later slice (8 ms by
  // default) runs between the window's events.
  if (m_find.IsActive()) m_timer.start(0, this);
}

void CResultFindBar::ContinueFind(std::chrono::milliseconds slice) {
  // Continue returns false while work remains; only a finished search stops the timer and reports.
  if (!m_find.Continue(std::chrono::steady_clock::now() + slice)) return;
  m_timer.stop();
  const std::optional<CGridFind::Match>& found = m_find.Found();
  if (!found) {
    ShowNote(FormatText(kNotFoundFormat, m_searched));
    return;
  }
  // A match without a wrap clears the note, which removes the searching text.
  ShowNote(!found->wrapped ? "" : m_forward ? kWrappedForwardText : kWrappedBackwardText);
  const QModelIndex index = m_list->Model()->index(found->row, found->column);
  // With Rows, the whole matching row is selected while the found cell becomes current.
  m_list->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void CResultFindBar::Stop() {
  // When no search is active nothing changes, so an earlier note such as not found stays.
  if (!m_find.IsActive()) return;
  Cancel();
  ShowNote(kStoppedText);
}

void CResultFindBar::Cancel() {
  m_timer.stop();
  m_find.Cancel();
  // Only the searching note is cleared; a wrap or not-found note from a finished search stays.
  if (Note() == kSearchingText) ShowNote({});
}

std::string CResultFindBar::Note() const { return m_note->text().toStdString(); }

void CResultFindBar::ShowNote(const std::string& text) {
  m_note->setText(QString::fromStdString(text));
  // The full text goes into the tip because the note's Ignored size policy lets the label be cut
  // short.
  m_note->setToolTip(m_note->text());
}

void CResultFindBar::showEvent(QShowEvent* event) {
  // A bar under a narrow grid: the close button is the usual cross alone. Its
  // picture comes from the icon theme, a slow first look-up that waits until
  // the bar is first shown.
  if (m_close->icon().isNull()) m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  QWidget::showEvent(event);
}

void CResultFindBar::keyPressEvent(QKeyEvent* event) {
  // Escape is handled here and not passed to the base class.
  if (event->key() == Qt::Key_Escape) {
    Close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CResultFindBar::timerEvent(QTimerEvent* event) {
  // Only m_timer's ticks continue the search; other timers go to the base class.
  if (event->timerId() == m_timer.timerId()) {
    ContinueFind();
    return;
  }
  QWidget::timerEvent(event);
}

/*
 * Builds the find bar in a two-row grid: the find row is always there, and the replace row stays
 * hidden until Open asks for it. The fields' edits and the buttons' clicks are forwarded as the
 * bar's own signals, which EditorFind acts on. Open shows the bar and puts the focus in the find
 * field, and SetStatus restyles the field and the label only when the error state flips. Escape
 * and Enter are claimed in two steps: event accepts their shortcut override so no window shortcut
 * fires, then keyPressEvent turns them into the close, replace, next or previous request.
 */
#include "controls/FindBar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QToolButton* SmallButton(QWidget* parent, const QString& text, const QString& tip, const char* name) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(tip);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoRaise(true);
  // Tab focus only: a click on the button leaves the focus where it was, so the find field keeps
  // it and Enter still works there after a click.
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

}  // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);

  m_findEdit = new QLineEdit(this);
  m_findEdit->setObjectName(QStringLiteral("findText"));
  m_findEdit->setPlaceholderText(QStringLiteral("検索する文字列"));
  m_previousButton = SmallButton(this, QStringLiteral("▲"), QStringLiteral("前を検索 (Shift+F3)"), "findPrevious");
  m_nextButton = SmallButton(this, QStringLiteral("▼"), QStringLiteral("次を検索 (F3)"), "findNext");
  m_caseBox = new QCheckBox(QStringLiteral("大文字と小文字を区別"), this);
  m_caseBox->setObjectName(QStringLiteral("caseSensitive"));
  m_wordBox = new QCheckBox(QStringLiteral("単語単位"), this);
  m_wordBox->setObjectName(QStringLiteral("wholeWord"));
  m_regexBox = new QCheckBox(QStringLiteral("正規表現"), this);
  m_regexBox->setObjectName(QStringLiteral("regularExpression"));
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("matchStatus"));
  // Wide enough for a six-digit match and a six-digit count with an ellipsis, so the row keeps its
  // layout as the count grows during a search.
  m_status->setMinimumWidth(m_status->fontMetrics().horizontalAdvance(QStringLiteral("000000 / 000000 …")));
  m_closeButton = SmallButton(this, QStringLiteral("✕"), QStringLiteral("閉じる (Esc)"), "closeFind");

  auto* findRow = new QHBoxLayout;
  findRow->setSpacing(4);
  findRow->addWidget(m_findEdit, 1);
  findRow->addWidget(m_previousButton);
  findRow->addWidget(m_nextButton);
  findRow->addWidget(m_caseBox);
  findRow->addWidget(m_wordBox);
  findRow->addWidget(m_regexBox);
  findRow->addWidget(m_status);
  findRow->addStretch();
  findRow->addWidget(m_closeButton);
  grid->addWidget(new QLabel(QStringLiteral("検索:"), this), 0, 0);
  grid->addLayout(findRow, 0, 1);

  m_replaceRow = new QWidget(this);
  auto* replaceRow = new QHBoxLayout(m_replaceRow);
  replaceRow->setContentsMargins(0, 0, 0, 0);
  replaceRow->setSpacing(4);
  m_replaceEdit = new QLineEdit(m_replaceRow);
  m_replaceEdit->setObjectName(QStringLiteral("replaceText"));
  m_replaceEdit->setPlaceholderText(QStringLiteral("置換後の文字列 (正規表現では \\1 などで参照)"));
  auto* replace = new QPushButton(QStringLiteral("置換"), m_replaceRow);
  replace->setObjectName(QStringLiteral("replace"));
  auto* replaceAll = new QPushButton(QStringLiteral("すべて置換"), m_replaceRow);
  replaceAll->setObjectName(QStringLiteral("replaceAll"));
  m_replaceButton = replace;
  m_replaceAllButton = replaceAll;
  replaceRow->addWidget(m_replaceEdit, 1);
  replaceRow->addWidget(replace);
  replaceRow->addWidget(replaceAll);
  replaceRow->addStretch();
  m_replaceLabel = new QLabel(QStringLiteral("置換:"), this);
  grid->addWidget(m_replaceLabel, 1, 0);
  grid->addWidget(m_replaceRow, 1, 1);
  grid->setColumnStretch(1, 1);
  // Open decides whether the replace row shows; until then the bar is find only.
  m_replaceRow->hide();
  m_replaceLabel->hide();

  // Every keystroke in the find field and every option toggle emits SearchChanged, so the search
  // is compiled again on each of them.
  connect(m_findEdit, &QLineEdit::textChanged, this, &FindBar::SearchChanged);
  for (QCheckBox* box : {m_caseBox, m_wordBox, m_regexBox}) {
    connect(box, &QCheckBox::toggled, this, &FindBar::SearchChanged);
  }
  connect(m_nextButton, &QAbstractButton::clicked, this, &FindBar::NextRequested);
  connect(m_previousButton, &QAbstractButton::clicked, this, &FindBar::PreviousRequested);
  connect(m_replaceButton, &QAbstractButton::clicked, this, &FindBar::ReplaceRequested);
  connect(m_replaceAllButton, &QAbstractButton::clicked, this, &FindBar::ReplaceAllRequested);
  connect(m_closeButton, &QAbstractButton::clicked, this, &FindBar::CloseRequested);
  hide();
}

FindBar::~FindBar() = default;

// A null text, the default, keeps the last search in the field; an empty but non-null text clears
// it.
void FindBar::Open(bool replace, const QString& text) {
  m_replaceRow->setVisible(replace);
  m_replaceLabel->setVisible(replace);
  if (!text.isNull()) m_findEdit->setText(text);
  show();
  // Tells the layout holding the bar that its size changed, since showing or hiding the replace
  // row changes the bar's height.
  updateGeometry();
  m_findEdit->setFocus(Qt::ShortcutFocusReason);
  m_findEdit->selectAll();
}

// isVisibleTo reports the row as shown even while the bar is hidden; the isVisible check makes a
// hidden bar report false.
bool FindBar::IsReplaceShown() const { return isVisible() && m_replaceRow->isVisibleTo(this); }

QString FindBar::FindText() const { return m_findEdit->text(); }

QString FindBar::ReplaceText() const { return m_replaceEdit->text(); }

TextSearch::Options FindBar::Options() const {
  return {m_caseBox->isChecked(), m_wordBox->isChecked(), m_regexBox->isChecked()};
}

void FindBar::SetStatus(const QString& text, bool error) {
  m_status->setText(text);
  // Style sheets are set only when the error state flips, not on every count update.
  if (error == m_error) return;
  m_error = error;
  // A soft red that reads on light and dark palettes alike.
  const QString style = error ? QStringLiteral("background-color: rgba(230, 60, 60, 70);") : QString();
  m_findEdit->setStyleSheet(style);
  m_status->setStyleSheet(error ? QStringLiteral("color: #c00000;") : QString());
}

QString FindBar::StatusText() const { return m_status->text(); }

namespace {

// The keypad modifier is masked off, so keypad Enter counts as Enter. Escape is claimed only
// without modifiers, and Enter only plain or with Shift.
bool IsBarKey(const QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const int key = event->key();
  if (key == Qt::Key_Escape) return mods == Qt::NoModifier;
  return (key == Qt::Key_Return || key == Qt::Key_Enter) && (mods == Qt::NoModifier || mods == Qt::ShiftModifier);
}

}  // namespace

bool FindBar::event(QEvent* event) {
  // The clear button's picture comes from the icon theme, a slow first
  // look-up that a bar nobody has opened yet does not need.
  if (event->type() == QEvent::Show && !m_findEdit->isClearButtonEnabled()) m_findEdit->setClearButtonEnabled(true);
  // Escape and Enter are the bar's while it has the focus, whatever the
  // window binds them to.
  if (event->type() == QEvent::ShortcutOverride && IsBarKey(static_cast<QKeyEvent*>(event))) {
    // Accepting the override makes Qt deliver the key as an ordinary key press to the focused
    // field, which passes it on to keyPressEvent below.
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void FindBar::keyPressEvent(QKeyEvent* event) {
  // Keys the fields and buttons leave alone end here, so that none of them
  // reaches the editor around the bar (Enter would break its line, Escape
  // stop a run).
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
    emit CloseRequested();
    event->accept();
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // In the replace field plain Enter replaces, while Shift+Enter still goes to the previous
    // match.
    if (m_replaceEdit->hasFocus() && mods == Qt::NoModifier) {
      emit ReplaceRequested();
    } else if (mods == Qt::ShiftModifier) {
      emit PreviousRequested();
    } else if (mods == Qt::NoModifier) {
      emit NextRequested();
    }
    // An Enter with other modifiers, such as Ctrl+Enter, emits nothing but is still accepted, so
    // it never reaches the editor.
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

#include "controls/EditorFind.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QAction>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "controls/EditorText.h"
#include "controls/FindBar.h"
#include "controls/LineNumberedEdit.h"
#include "controls/TextCuts.h"
#include "platform/ui/UiThread.h"

namespace {

// Lines are searched for this long per slice: with the colouring and a
// repaint a key stays within a frame.
constexpr qint64 kScanSliceMs = 6;
// A change touching more text than this is searched again by the slices
// instead of at once.
constexpr int kRescanAtOnce = 64 * 1024;
constexpr int kRescanSettleMs = 50;
// Replace all: the text is taken in pieces of this size; a text up to
// kReplaceAtOnce characters is worked out on the UI thread; the pieces are
// put in place for this long per slice.
constexpr int kTakePiece = 16 * 1024;
constexpr qint64 kTakeSliceMs = 6;
constexpr qsizetype kReplaceAtOnce = 256 * 1024;
constexpr qint64 kApplySliceMs = 2;
// Matches on a line at most this many characters apart are replaced as one
// piece (see TextCuts.h).
constexpr qsizetype kReplaceJoin = 1024;
// Marks beyond this many on screen (a long line full of matches) are left out.
constexpr int kMaxMarks = 2000;
// A text that changes under every attempt to take it is given up.
constexpr int kTakeAttempts = 3;

const QString kNotFound = QStringLiteral("見つかりません");
const QString kWrappedToTop = QStringLiteral("末尾まで検索したので先頭から検索しました");
const QString kWrappedToBottom = QStringLiteral("先頭まで検索したので末尾から検索しました");

// Marks the extra selections that are the find's, so that those of others
// stay.
constexpr int kFindMark = QTextFormat::UserProperty + 0x4649;

QList<QTextEdit::ExtraSelection> OthersSelections(const QPlainTextEdit* editor) {
  QList<QTextEdit::ExtraSelection> others = editor->extraSelections();
  others.removeIf([](const QTextEdit::ExtraSelection& selection) { return selection.format.hasProperty(kFindMark); });
  return others;
}

// Every replacement in text (the editor form), line by line as the search
// goes. Any thread.
std::vector<TextChange> Replacements(const QString& text, const TextSearch& search, const QString& with) {
  std::vector<TextChange> out;
  std::vector<TextSearch::Hit> hits;
  const QStringView all(text);
  qsizetype start = 0;
  const qsizetype size = text.size();
  while (start <= size) {
    qsizetype end = start;
    while (end < size && !EditorText::IsLineBreak(text[end])) ++end;
    hits.clear();
    search.FindAll(all.mid(start, end - start), hits, &with);
    for (TextSearch::Hit& hit : hits) {
      out.push_back({start + hit.start, hit.length, std::move(hit.replacement)});
    }
    start = end + 1;
  }
  return out;
}

// What a replace all puts in place: the text with every match replaced, cut
// into pieces. Any thread.
struct ReplaceAllResult {
  std::vector<TextChange> changes;
  QString changed;
  std::vector<TextCut> cuts;
};

ReplaceAllResult WorkOut(const QString& text, const TextSearch& search, const QString& with) {
  ReplaceAllResult result;
  result.changes = Replacements(text, search, with);
  if (result.changes.empty()) return result;
  result.changed = ChangedText(text, result.changes);
  result.cuts = ChangeCuts(text, result.changes, kReplaceJoin);
  return result;
}

}  // namespace

struct EditorFind::ReplaceAllState {
  enum class Phase { Taking, Working, Applying };
  Phase phase = Phase::Taking;
  TextSearch search;
  QString with;
  QString text;
  int size = 0;
  int takenTo = 0;
  int revision = 0;
  int attempts = 0;
  ReplaceAllResult result;
  std::size_t next = 0;
  bool began = false;
  int bottom = 0;
  int steps = 0;
};

EditorFind::EditorFind(LineNumberedEdit* editor) : QObject(editor), m_editor(editor), m_bar(new FindBar(editor)) {
  editor->SetBottomBar(m_bar);
  const auto addAction = [this](QKeySequence keys, const std::function<void()>& run) {
    auto* action = new QAction(this);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_editor->addAction(action);
    connect(action, &QAction::triggered, this, run);
    return action;
  };
  m_findAction = addAction(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Open(false); });
  m_replaceAction = addAction(QKeySequence(Qt::CTRL | Qt::Key_H), [this] { Open(true); });
  m_nextAction = addAction(QKeySequence(Qt::Key_F3), [this] { FindNext(); });
  m_previousAction = addAction(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindPrevious(); });
  m_editor->installEventFilter(this);

  connect(m_bar, &FindBar::SearchChanged, this, &EditorFind::OnSearchChanged);
  connect(m_bar, &FindBar::NextRequested, this, &EditorFind::FindNext);
  connect(m_bar, &FindBar::PreviousRequested, this, &EditorFind::FindPrevious);
  connect(m_bar, &FindBar::ReplaceRequested, this, &EditorFind::Replace);
  connect(m_bar, &FindBar::ReplaceAllRequested, this, &EditorFind::ReplaceAll);
  connect(m_bar, &FindBar::CloseRequested, this, &EditorFind::Close);

  QTextDocument* doc = m_editor->document();
  m_revision = static_cast<std::uint64_t>(doc->revision());
  connect(doc, &QTextDocument::contentsChange, this, &EditorFind::OnContentsChange);
  // Scrolling, resizing and typing change what is on screen.
  connect(m_editor, &QPlainTextEdit::updateRequest, this, [this] {
    if (m_bar->isVisible()) m_marksTimer.start();
  });
  connect(m_editor, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    if (m_bar->isVisible()) m_marksTimer.start();
  });
  m_scanTimer.setSingleShot(true);
  m_scanTimer.setInterval(0);
  connect(&m_scanTimer, &QTimer::timeout, this, &EditorFind::OnScanTimer);
  m_marksTimer.setSingleShot(true);
  m_marksTimer.setInterval(0);
  connect(&m_marksTimer, &QTimer::timeout, this, [this] {
    RefreshMarks();
    ShowCount();
  });
  m_replaceTimer.setSingleShot(true);
  m_replaceTimer.setInterval(0);
  connect(&m_replaceTimer, &QTimer::timeout, this, &EditorFind::ReplaceAllSlice);
}

EditorFind::~EditorFind() {
  // The worker only posts its result, which is dropped once this is gone.
  if (m_worker.joinable()) m_worker.join();
}

bool EditorFind::IsWritable() const { return !m_editor->isReadOnly(); }

// ---- keys ---------------------------------------------------------------

QAction* EditorFind::ActionForKey(const QKeyEvent* event) const {
  const QKeySequence pressed(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
  for (QAction* action : {m_findAction, m_replaceAction, m_nextAction, m_previousAction}) {
    if (action->shortcut() == pressed) return action;
  }
  return nullptr;
}

bool EditorFind::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_editor) return QObject::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Taking back half a replace all would leave the rest to be put on a
  // different text.
  const bool undoKey = key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                       (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::AltModifier);
  if (IsReplacingAll() && undoKey) {
    event->accept();
    return true;
  }
  QAction* action = ActionForKey(key);
  if (action == nullptr) return false;
  // Taken before the window's shortcuts see the key: the editor's own.
  event->accept();
  if (type == QEvent::KeyPress) action->trigger();
  return true;
}

// ---- the bar --------------------------------------------------------------

void EditorFind::Open(bool replace) {
  const QTextCursor cursor = m_editor->textCursor();
  QString text;
  if (cursor.hasSelection()) {
    const QString selected = cursor.selectedText();
    // selectedText holds a line break as U+2029.
    if (!std::any_of(selected.begin(), selected.end(), EditorText::IsLineBreak)) text = selected;
  }
  m_origin = cursor.selectionStart();
  {
    const QSignalBlocker quiet(m_bar);
    m_bar->Open(replace && IsWritable(), text);
  }
  OnSearchChanged();
}

void EditorFind::Close() {
  m_bar->hide();
  m_step = Step::None;
  ClearMarks();
  m_editor->setFocus(Qt::OtherFocusReason);
}

void EditorFind::OnSearchChanged() {
  m_resultNote.clear();
  m_search = TextSearch(m_bar->FindText(), m_bar->Options());
  m_step = Step::None;
  m_wrapped = false;
  ClearMarks();
  if (!m_search.IsValid()) {
    m_scanTimer.stop();
    m_matches.clear();
    ++m_matchesVersion;
    m_scanDone = true;
    m_current = -1;
    if (m_search.IsEmpty()) {
      m_bar->SetStatus(QString());
    } else {
      m_bar->SetStatus(QStringLiteral("正規表現の誤り: ") + m_search.ErrorText(), true);
    }
    return;
  }
  m_bar->SetStatus(QString());
  Restart();
  m_step = Step::Next;
  m_stepFrom = m_origin;
  ScanSlice(kScanSliceMs);
}

// ---- searching ------------------------------------------------------------

void EditorFind::Restart() {
  m_matches.clear();
  ++m_matchesVersion;
  m_scannedTo = 0;
  m_scanDone = false;
  m_current = -1;
  m_scanTimer.start(0);
}

void EditorFind::OnScanTimer() { ScanSlice(kScanSliceMs); }

void EditorFind::ScanSlice(qint64 budgetMs) {
  if (!m_scanDone && m_search.IsValid()) {
    QElapsedTimer clock;
    clock.start();
    QTextBlock block = m_editor->document()->findBlock(m_scannedTo);
    std::vector<TextSearch::Hit> hits;
    bool onScreen = false;
    while (block.isValid()) {
      hits.clear();
      m_search.FindAll(block.text(), hits);
      for (const TextSearch::Hit& hit : hits) m_matches.push_back({block.position() + hit.start, hit.length});
      // Matches off screen need no repaint.
      onScreen = onScreen || (!hits.empty() && block.position() < m_markedLast &&
                              block.position() + block.length() > m_markedFirst);
      m_scannedTo = block.position() + block.length();
      block = block.next();
      if (clock.elapsed() >= budgetMs) break;
    }
    if (!block.isValid()) m_scanDone = true;
    if (onScreen) ++m_matchesVersion;
    if (!m_scanDone) m_scanTimer.start(0);
  }
  ResolveStep();
  ShowCount();
  RefreshMarks();
}

void EditorFind::Go(Step step) {
  if (m_bar->isVisible() && m_bar->FindText() != m_search.Text()) OnSearchChanged();
  if (m_search.IsEmpty()) {
    // Nothing searched yet: F3 asks for something to find.
    if (!m_bar->isVisible()) Open(false);
    return;
  }
  if (!m_search.IsValid()) return;
  m_resultNote.clear();
  const QTextCursor cursor = m_editor->textCursor();
  m_step = step;
  m_stepFrom = step == Step::Next ? cursor.selectionEnd() : cursor.selectionStart();
  m_wrapped = false;
  ScanSlice(kScanSliceMs);
}

void EditorFind::FindNext() { Go(Step::Next); }

void EditorFind::FindPrevious() { Go(Step::Previous); }

void EditorFind::ResolveStep() {
  if (m_step == Step::None) return;
  const auto after = std::lower_bound(m_matches.begin(), m_matches.end(), m_stepFrom,
                                      [](const Match& match, int position) { return match.position < position; });
  const int index = static_cast<int>(after - m_matches.begin());
  if (m_step == Step::Next) {
    if (after != m_matches.end()) {
      m_step = Step::None;
      Select(index, false);
    } else if (m_scanDone) {
      m_step = Step::None;
      if (!m_matches.empty()) Select(0, true);
    }
    return;
  }
  // Every match before m_stepFrom is known once the lines up to it are.
  if (!m_scanDone && m_scannedTo < m_stepFrom) return;
  if (index > 0) {
    m_step = Step::None;
    Select(index - 1, false);
  } else if (m_scanDone) {
    m_step = Step::None;
    if (!m_matches.empty()) Select(static_cast<int>(m_matches.size()) - 1, true);
  }
}

void EditorFind::Select(int index, bool wrapped) {
  const Match match = m_matches[static_cast<std::size_t>(index)];
  QTextCursor cursor(m_editor->document());
  cursor.setPosition(match.position);
  cursor.setPosition(match.position + match.length, QTextCursor::KeepAnchor);
  m_editor->setTextCursor(cursor);
  // A match off screen comes to the middle, one on screen stays put.
  if (!m_editor->viewport()->rect().contains(m_editor->cursorRect())) m_editor->centerCursor();
  m_editor->ensureCursorVisible();
  m_current = index;
  m_origin = match.position;
  m_wrapped = wrapped;
  if (wrapped) emit Notice(m_stepFrom > match.position ? kWrappedToTop : kWrappedToBottom);
  m_wrapNote = wrapped ? (m_stepFrom > match.position ? QStringLiteral("（先頭に戻りました）")
                                                      : QStringLiteral("（末尾に戻りました）"))
                       : QString();
  ShowCount();
  RefreshMarks(true);
}

void EditorFind::ShowCount() {
  if (!m_search.IsValid() || IsReplacingAll()) return;
  // The current match is the one the selection is, wherever it came from.
  const QTextCursor cursor = m_editor->textCursor();
  const auto at = std::lower_bound(m_matches.begin(), m_matches.end(), cursor.selectionStart(),
                                   [](const Match& match, int position) { return match.position < position; });
  const bool onMatch = cursor.hasSelection() && at != m_matches.end() &&
                       at->position + at->length == cursor.selectionEnd();
  m_current = onMatch ? static_cast<int>(at - m_matches.begin()) : -1;
  if (!onMatch) m_wrapNote.clear();
  if (!m_resultNote.isEmpty()) {
    m_bar->SetStatus(m_resultNote);
    return;
  }
  if (m_scanDone && m_matches.empty()) {
    m_bar->SetStatus(kNotFound);
    return;
  }
  QString text = (m_current >= 0 ? QString::number(m_current + 1) : QStringLiteral("-")) + QStringLiteral(" / ") +
                 QString::number(m_matches.size());
  if (!m_scanDone) text += QStringLiteral(" …");
  m_bar->SetStatus(text + m_wrapNote);
}

void EditorFind::OnContentsChange(int position, int removed, int added) {
  QTextDocument* doc = m_editor->document();
  // The colouring marks text dirty without changing it.
  const auto revision = static_cast<std::uint64_t>(doc->revision());
  if (revision == m_revision) return;
  m_revision = revision;
  if (m_replaceAll != nullptr && m_replaceAll->phase == ReplaceAllState::Phase::Applying) return;
  if (!m_search.IsValid()) return;
  const int delta = added - removed;
  const QTextBlock first = doc->findBlock(position);
  const QTextBlock last = doc->findBlock(position + added);
  if (!first.isValid()) {
    Restart();
    return;
  }
  const int start = first.position();
  const int endNow = last.isValid() ? last.position() + last.length() : doc->characterCount();
  const int endBefore = endNow - delta;
  const auto byPosition = [](const Match& match, int at) { return match.position < at; };
  const auto from = std::lower_bound(m_matches.begin(), m_matches.end(), start, byPosition);
  if (m_scannedTo <= start) return;
  int wait = 0;
  if (m_scannedTo < endBefore || endNow - start > kRescanAtOnce) {
    // The slices go on from the changed lines once the text settles: a
    // large change tends to come in a run of them (an undo or a format put
    // in place a slice at a time), each of which would send them back.
    m_matches.erase(from, m_matches.end());
    m_scannedTo = start;
    m_scanDone = false;
    wait = kRescanSettleMs;
  } else {
    const auto to = std::lower_bound(from, m_matches.end(), endBefore, byPosition);
    for (auto it = to; it != m_matches.end(); ++it) it->position += delta;
    std::vector<Match> found;
    std::vector<TextSearch::Hit> hits;
    for (QTextBlock block = first; block.isValid() && block.position() < endNow; block = block.next()) {
      hits.clear();
      m_search.FindAll(block.text(), hits);
      for (const TextSearch::Hit& hit : hits) found.push_back({block.position() + hit.start, hit.length});
    }
    const auto index = from - m_matches.begin();
    m_matches.erase(from, to);
    m_matches.insert(m_matches.begin() + index, found.begin(), found.end());
    m_scannedTo += delta;
  }
  ++m_matchesVersion;
  m_scanTimer.start(wait);
}

// ---- marks ------------------------------------------------------------------

void EditorFind::RefreshMarks(bool force) {
  // The matches of a text being replaced are those of the old one.
  const bool applying = m_replaceAll != nullptr && m_replaceAll->phase == ReplaceAllState::Phase::Applying;
  if (!m_bar->isVisible() || !m_search.IsValid() || applying) {
    ClearMarks();
    return;
  }
  const QTextBlock top = m_editor->cursorForPosition(QPoint(0, 0)).block();
  if (!top.isValid()) return;
  const QTextBlock bottom = m_editor->cursorForPosition(QPoint(0, m_editor->viewport()->height() - 1)).block();
  const int first = top.position();
  const int last = bottom.position() + bottom.length();
  if (!force && first == m_markedFirst && last == m_markedLast && m_matchesVersion == m_markedVersion) return;
  m_markedFirst = first;
  m_markedLast = last;
  m_markedVersion = m_matchesVersion;
  const QTextCursor caret = m_editor->textCursor();
  QTextCharFormat mark;
  mark.setBackground(QColor(255, 226, 110));
  mark.setProperty(kFindMark, true);
  QTextCharFormat current = mark;
  current.setBackground(QColor(255, 150, 50));
  QList<QTextEdit::ExtraSelection> marks = OthersSelections(m_editor);
  const qsizetype others = marks.size();
  auto it = std::lower_bound(m_matches.begin(), m_matches.end(), first,
                             [](const Match& match, int position) { return match.position < position; });
  for (; it != m_matches.end() && it->position < last && marks.size() - others < kMaxMarks; ++it) {
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(it->position);
    cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
    const bool isCurrent = caret.selectionStart() == it->position && caret.selectionEnd() == it->position + it->length;
    marks.append({cursor, isCurrent ? current : mark});
  }
  if (marks.size() == others && m_markCount == 0) return;
  m_markCount = static_cast<int>(marks.size() - others);
  m_editor->setExtraSelections(marks);
}

void EditorFind::ClearMarks() {
  m_markedFirst = m_markedLast = -1;
  if (m_markCount == 0) return;
  m_markCount = 0;
  m_editor->setExtraSelections(OthersSelections(m_editor));
}

// ---- replacing ----------------------------------------------------------------

void EditorFind::Replace() {
  if (!IsWritable() || IsReplacingAll()) return;
  if (m_bar->isVisible() && m_bar->FindText() != m_search.Text()) OnSearchChanged();
  if (!m_search.IsValid()) return;
  QTextCursor cursor = m_editor->textCursor();
  if (cursor.hasSelection()) {
    const QTextBlock block = m_editor->document()->findBlock(cursor.selectionStart());
    const int start = cursor.selectionStart() - block.position();
    TextSearch::Hit hit;
    if (m_search.MatchAt(block.text(), start, cursor.selectionEnd() - cursor.selectionStart(), m_bar->ReplaceText(),
                         hit)) {
      EditorText::Insert(cursor, hit.replacement);
      m_editor->setTextCursor(cursor);
    }
  }
  FindNext();
}

void EditorFind::ReplaceAll() {
  if (!IsWritable() || IsReplacingAll()) return;
  if (m_bar->FindText() != m_search.Text()) OnSearchChanged();
  if (!m_search.IsValid()) return;
  m_replaceAll = std::make_unique<ReplaceAllState>();
  m_replaceAll->search = m_search;
  m_replaceAll->with = m_bar->ReplaceText();
  m_replaceAll->revision = -1;
  m_bar->SetStatus(QStringLiteral("置換中…"));
  ReplaceAllSlice();
}

void EditorFind::ReplaceAllSlice() {
  if (m_replaceAll == nullptr) return;
  ReplaceAllState& state = *m_replaceAll;
  QTextDocument* doc = m_editor->document();
  if (state.phase == ReplaceAllState::Phase::Applying) {
    ApplyReplacements();
    return;
  }
  if (state.phase != ReplaceAllState::Phase::Taking) return;
  if (state.revision != doc->revision()) {
    // A text changed meanwhile is taken again from the start.
    if (++state.attempts > kTakeAttempts) {
      FinishReplaceAll(-1);
      return;
    }
    state.revision = doc->revision();
    state.size = doc->characterCount() - 1;
    state.takenTo = 0;
    state.text.clear();
    state.text.reserve(state.size);
  }
  QElapsedTimer clock;
  clock.start();
  while (state.takenTo < state.size && clock.elapsed() < kTakeSliceMs) {
    const int to = std::min(state.size, state.takenTo + kTakePiece);
    state.text += EditorText::Between(doc, state.takenTo, to);
    state.takenTo = to;
  }
  if (state.takenTo < state.size) {
    m_replaceTimer.start();
    return;
  }
  if (state.text.size() <= kReplaceAtOnce) {
    state.result = WorkOut(state.text, state.search, state.with);
    state.text.clear();
    state.phase = ReplaceAllState::Phase::Applying;
    ApplyReplacements();
    return;
  }
  // The worker gets copies and builds its own expression.
  state.phase = ReplaceAllState::Phase::Working;
  QPointer<EditorFind> self(this);
  if (m_worker.joinable()) m_worker.join();
  m_worker = std::thread([self, text = std::move(state.text), find = state.search.Text(),
                          options = state.search.GetOptions(), with = state.with] {
    ReplaceAllResult result = WorkOut(text, TextSearch(find, options), with);
    vantrel::ui::PostToUi([self, result = std::move(result)]() mutable {
      if (!self || self->m_replaceAll == nullptr) return;
      self->m_worker.join();
      self->m_replaceAll->result = std::move(result);
      self->m_replaceAll->phase = ReplaceAllState::Phase::Applying;
      // The first piece waits for a turn of its own.
      self->m_replaceTimer.start();
    });
  });
}

void EditorFind::ApplyReplacements() {
  ReplaceAllState& state = *m_replaceAll;
  QTextDocument* doc = m_editor->document();
  if (!state.began) {
    // Typing while the worker ran: the changes belong to an older text.
    if (doc->revision() != state.revision || m_editor->isReadOnly()) {
      state.phase = ReplaceAllState::Phase::Taking;
      state.revision = -1;
      if (m_editor->isReadOnly()) {
        FinishReplaceAll(-1);
      } else {
        ReplaceAllSlice();
      }
      return;
    }
    if (state.result.changes.empty()) {
      FinishReplaceAll(0);
      return;
    }
    m_editor->setReadOnly(true);
    state.began = true;
    state.bottom = doc->availableUndoSteps();
  }
  // The document holds the new text up to the last cut put in place and the
  // old one after it. A caret or selection end in the pieces this slice
  // replaces would end after them: it is put where its text went.
  const TextCut done = state.next == 0 ? TextCut{} : state.result.cuts[state.next - 1];
  const QTextCursor caret = m_editor->textCursor();
  const auto oldPosition = [&](int position) -> qsizetype {
    return position < done.to ? -1 : position - done.to + done.from;
  };
  const qsizetype oldAnchor = oldPosition(caret.anchor());
  const qsizetype oldCaret = oldPosition(caret.position());
  const int stepsBefore = doc->availableUndoSteps();
  const bool last = PutPieces(doc, state.result.changed, state.result.cuts, state.next, kApplySliceMs);
  if (doc->availableUndoSteps() != stepsBefore) ++state.steps;
  const qsizetype replacedTo = last ? state.result.cuts.back().from : state.result.cuts[state.next - 1].from;
  const auto moved = [&](qsizetype old) { return old >= 0 && old < replacedTo; };
  if (moved(oldAnchor) || moved(oldCaret)) {
    QTextCursor cursor = m_editor->textCursor();
    const auto newPosition = [&](qsizetype old, int now) {
      return moved(old) ? static_cast<int>(ChangedPosition(state.result.changes, old)) : now;
    };
    const int anchor = newPosition(oldAnchor, cursor.anchor());
    const int position = newPosition(oldCaret, cursor.position());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    // The view stays where the user has it.
    QScrollBar* vertical = m_editor->verticalScrollBar();
    QScrollBar* horizontal = m_editor->horizontalScrollBar();
    const int top = vertical->value();
    const int left = horizontal->value();
    m_editor->setTextCursor(cursor);
    vertical->setValue(top);
    horizontal->setValue(left);
  }
  if (!last) {
    m_replaceTimer.start();
    return;
  }
  m_editor->setReadOnly(false);
  emit ReplacedInSteps(state.bottom, doc->availableUndoSteps(), state.steps);
  FinishReplaceAll(static_cast<int>(state.result.changes.size()));
}

void EditorFind::FinishReplaceAll(int count) {
  if (m_replaceAll->result.changed.size() > kReplaceAtOnce) {
    // Freeing the changes of a large text takes milliseconds: the worker,
    // done with them, does it.
    if (m_worker.joinable()) m_worker.join();
    m_worker = std::thread([done = std::move(m_replaceAll)] {});
  }
  m_replaceAll.reset();
  m_revision = static_cast<std::uint64_t>(m_editor->document()->revision());
  const QString message = count < 0 ? QStringLiteral("テキストが変更されたため置換できませんでした")
                                    : QStringLiteral("%1 件を置換しました").arg(count);
  // Said until the user searches again.
  m_resultNote = message;
  // The search starts over from the next turn of the events.
  if (m_search.IsValid()) Restart();
  m_bar->SetStatus(message, count < 0);
  emit Notice(message);
}

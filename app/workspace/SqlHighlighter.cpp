#include "app/workspace/SqlHighlighter.h"

#include <algorithm>

#include <QColor>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// A block's user state: whether its formats are up to date in the low bit,
// and above it the number of the lexer state at its end. -1 (Qt's default)
// is a new block.
constexpr int kColoured = 0x1;
constexpr int kStateShift = 1;
// A text of up to this many blocks is coloured whole; a larger one only
// where it is on screen.
constexpr int kColourAtOnce = 400;
// Time one slice of working out states may take before the events get their
// turn: well under a frame, leaving room for the edit's layout and paint.
constexpr qint64 kSliceMs = 4;
// A run of changes made a slice at a time is waited out this long.
constexpr int kSettleMs = 50;

// hue mixed into the text colour: visible but quiet on light and dark
// palettes alike.
QColor Calm(const QColor& text, const QColor& hue, double share) {
  return QColor::fromRgbF(static_cast<float>(text.redF() * (1 - share) + hue.redF() * share),
                          static_cast<float>(text.greenF() * (1 - share) + hue.greenF() * share),
                          static_cast<float>(text.blueF() * (1 - share) + hue.blueF() * share));
}

}  // namespace

SqlHighlighter::SqlHighlighter(QPlainTextEdit* editor) : QObject(editor), m_editor(editor) {
  SetPalette(editor->palette());
  connect(editor->document(), &QTextDocument::contentsChange, this, &SqlHighlighter::OnContentsChange);
  connect(editor, &QPlainTextEdit::updateRequest, this, [this] { ColourVisible(); });
  m_blockCount = editor->document()->blockCount();
  m_slice.setSingleShot(true);
  m_slice.setInterval(0);
  connect(&m_slice, &QTimer::timeout, this, [this] { Advance(kSliceMs); });
}

void SqlHighlighter::ReplaceKeywords(QSet<QString> words) {
  if (words == m_keywords) return;
  m_keywords = std::move(words);
  Recolour();
}

const sqllex::State& SqlHighlighter::EndState(const QTextBlock& block) const {
  const int state = block.isValid() ? block.userState() : -1;
  return m_states[state < 0 ? 0 : state >> kStateShift];
}

int SqlHighlighter::StateNumber(const sqllex::State& state) {
  // Most lines end outside everything.
  if (state.mode == sqllex::Mode::Normal) return 0;
  const auto found = m_stateNumbers.constFind(state);
  if (found != m_stateNumbers.cend()) return *found;
  m_states.append(state);
  m_stateNumbers.insert(state, int(m_states.size() - 1));
  return int(m_states.size() - 1);
}

void SqlHighlighter::SetDialect(kormdb::SqlDialect dialect) {
  if (dialect == m_dialect) return;
  m_dialect = dialect;
  m_syntax = sqllex::SyntaxOf(dialect);
  // Every block may now end in another state: work them all out again, then
  // colour as after any other change of the rules.
  m_frontier = 0;
  m_forceUntil = m_editor->document()->blockCount();
  Recolour();
}

void SqlHighlighter::SetPalette(const QPalette& palette) {
  const QColor text = palette.color(QPalette::Text);
  const QColor link = palette.color(QPalette::Link);
  m_formats[kKeyword].setForeground(Calm(text, link, 0.75));
  m_formats[kKeyword].setFontWeight(QFont::DemiBold);
  m_formats[kString].setForeground(Calm(text, QColor(0x2e, 0x8b, 0x57), 0.7));
  m_formats[kName].setForeground(Calm(text, QColor(0x8b, 0x45, 0x13), 0.6));
  m_formats[kComment].setForeground(palette.color(QPalette::PlaceholderText));
  m_formats[kComment].setFontItalic(true);
  m_formats[kNumber].setForeground(Calm(text, QColor(0x99, 0x33, 0x99), 0.6));
  Recolour();
}

void SqlHighlighter::Recolour() {
  QTextDocument* doc = m_editor->document();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    if (block.userState() >= 0) block.setUserState(block.userState() & ~kColoured);
  }
  if (doc->blockCount() <= kColourAtOnce) {
    // A small text is coloured whole, states first.
    m_frontier = 0;
    m_forceUntil = doc->blockCount();
    Advance(-1);
  } else {
    Advance(kSliceMs);
    ColourVisible();
  }
}

void SqlHighlighter::OnContentsChange(int position, int /*removed*/, int added) {
  if (m_applying) return;
  QTextDocument* doc = m_editor->document();
  const int first = doc->findBlock(position).blockNumber();
  const QTextBlock last = doc->findBlock(position + added);
  const int lastChanged = last.isValid() ? last.blockNumber() : doc->blockCount() - 1;
  const int delta = doc->blockCount() - m_blockCount;
  m_blockCount = doc->blockCount();
  // Block numbers of work still pending behind the change move with it.
  const auto shifted = [&](int number) { return number > first ? std::max(first, number + delta) : number; };
  int force = lastChanged + 1;
  if (m_frontier >= 0) {
    // The old frontier's start state is still unchecked: pass it whatever
    // the states before it say.
    force = std::max({force, shifted(m_forceUntil), shifted(m_frontier)});
    m_frontier = std::min(m_frontier, first);
  } else {
    m_frontier = first;
  }
  m_forceUntil = force;
  if (m_editor->isReadOnly() && doc->blockCount() > kColourAtOnce) {
    // The program changing a large text a slice at a time (a replace all,
    // an undo of one): each slice has the frame to itself, and the states
    // are worked out once the text settles; what is on screen is coloured
    // as it is painted meanwhile.
    m_slice.start(kSettleMs);
    return;
  }
  m_inChange = true;
  Advance(kSliceMs);
  m_inChange = false;
}

std::pair<int, int> SqlHighlighter::VisibleRange() {
  if (m_inChange) return m_visible;
  const int height = m_editor->viewport()->height();
  const QTextBlock first = m_editor->cursorForPosition(QPoint(0, 0)).block();
  const QTextBlock last = m_editor->cursorForPosition(QPoint(0, height)).block();
  const int top = first.isValid() ? first.blockNumber() : 0;
  // A few blocks beyond the bottom so that a small scroll finds them ready.
  m_visible = {top, (last.isValid() ? last.blockNumber() : top) + 20};
  return m_visible;
}

void SqlHighlighter::Advance(qint64 budgetMs) {
  m_slice.stop();
  if (m_frontier < 0) return;
  QTextDocument* doc = m_editor->document();
  const bool small = doc->blockCount() <= kColourAtOnce;
  const auto [firstVisible, lastVisible] = VisibleRange();
  QElapsedTimer clock;
  clock.start();
  QTextBlock block = doc->findBlockByNumber(m_frontier);
  int number = m_frontier;
  int state = StateNumber(EndState(block.previous()));
  // The changed blocks and then on while a block's end state differs from
  // what it was: the next block starts differently.
  while (block.isValid()) {
    const int before = block.userState();
    const bool colour = small || (number >= firstVisible && number <= lastVisible);
    state = Process(block, m_states[state], colour);
    if (number >= m_forceUntil && before >= 0 && (before >> kStateShift) == state) break;
    block = block.next();
    ++number;
    if (budgetMs >= 0 && (number & 63) == 0 && clock.elapsed() >= budgetMs && block.isValid()) {
      m_frontier = number;
      m_slice.start(0);
      // What is on screen past this point keeps its colours until reached.
      return;
    }
  }
  m_frontier = -1;
  m_forceUntil = 0;
  ColourVisible();
}

void SqlHighlighter::ColourVisible() {
  if (m_applying) return;
  const auto [first, last] = VisibleRange();
  QTextBlock block = m_editor->document()->findBlockByNumber(first);
  for (int number = first; block.isValid() && number <= last; ++number, block = block.next()) {
    if (m_frontier >= 0 && number >= m_frontier) {
      // Its start state is not known yet: colour it from the one it had
      // without keeping the result, the slices will set it.
      Process(block, EndState(block.previous()), true, false);
    } else if (block.userState() < 0 || (block.userState() & kColoured) == 0) {
      Process(block, EndState(block.previous()), true);
    }
  }
}

int SqlHighlighter::Process(QTextBlock& block, sqllex::State start, bool colour, bool store) {
  const QString text = block.text();
  QList<QTextLayout::FormatRange> ranges;
  const auto add = [&](const sqllex::Token& token, Role role) {
    ranges.append({static_cast<int>(token.start), static_cast<int>(token.length), m_formats[role]});
  };
  const auto sink = [&](const sqllex::Token& token) {
    if (!colour) return;
    switch (token.kind) {
      case sqllex::TokenKind::Word:
        if (!m_keywords.isEmpty() && m_keywords.contains(text.mid(token.start, token.length).toUpper())) {
          add(token, kKeyword);
        }
        break;
      case sqllex::TokenKind::Number:
        add(token, kNumber);
        break;
      case sqllex::TokenKind::String:
        add(token, kString);
        break;
      case sqllex::TokenKind::QuotedName:
      case sqllex::TokenKind::BracketName:
        add(token, kName);
        break;
      case sqllex::TokenKind::LineComment:
      case sqllex::TokenKind::BlockComment:
        add(token, kComment);
        break;
      case sqllex::TokenKind::Other:
        break;
    }
  };
  const int state = StateNumber(sqllex::Lex(QStringView(text), std::move(start), m_syntax, sink));
  if (store) block.setUserState(state << kStateShift | (colour ? kColoured : 0));
  if (colour) {
    QTextLayout* layout = block.layout();
    if (layout->formats() != ranges) {
      layout->setFormats(ranges);
      // The layout must be redone with the new formats; the change this
      // reports is ours and not an edit.
      m_applying = true;
      m_editor->document()->markContentsDirty(block.position(), block.length());
      m_applying = false;
    }
  }
  return state;
}

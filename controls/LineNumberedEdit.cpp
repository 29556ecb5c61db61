/*
 * A plain-text editor with a line-number gutter. The gutter is a thin child widget whose size hint
 * and painting come back to the editor. UpdateGutterWidth measures the gutter from the font and
 * the line count, and ApplyMargins turns that width into viewport margins and places the gutter
 * and an optional bottom bar. Document and editor signals set the modified flag, repair line
 * breaks through EditorText after removals, resize the gutter and repaint it. The key and
 * clipboard overrides send text through EditorText so that each line break becomes a line of its
 * own.
 */
#include "controls/LineNumberedEdit.h"

#include <algorithm>

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QTextBlock>
#include <QWheelEvent>

#include "controls/EditorText.h"

// Holds no state of its own: its width and painting both come from the editor.
class LineNumberedEdit::GutterArea : public QWidget {
 public:
  explicit GutterArea(LineNumberedEdit* editor) : QWidget(editor), m_editor(editor) {}
  QSize sizeHint() const override { return {m_editor->GutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { m_editor->PaintGutter(event); }

 private:
  LineNumberedEdit* m_editor;
};

LineNumberedEdit::LineNumberedEdit(QWidget* parent) : QPlainTextEdit(parent), m_gutter(new GutterArea(this)) {
  // Text with no font of its own gets a fixed-pitch 16-pixel font, the size
  // SQL is usually read at. It is applied when the editor is first polished,
  // unless a font was set before: loading a font face that is replaced at
  // once costs a start-up several milliseconds.
  m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  m_font.setPixelSize(16);
  // Without wrapping, each line is one row on screen, so each gutter row carries exactly one
  // number.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  m_gutter->hide();
  connect(document(), &QTextDocument::contentsChanged, this, [this] { m_bModified = 1; });
  connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int) {
    // A removal can join two lines, so Repair is given the position where they now meet.
    if (removed > 0) EditorText::Repair(document(), position);
  });
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateGutterWidth(); });
  connect(this, &QPlainTextEdit::updateRequest, this, &LineNumberedEdit::OnUpdateRequest);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    const int line = textCursor().blockNumber();
    // m_nCurLine is set by PaintGutter, so the gutter repaints only when the caret reaches a line
    // other than the highlighted one.
    if (line != m_nCurLine && m_bLineShow) m_gutter->update();
  });
}

LineNumberedEdit::~LineNumberedEdit() = default;

void LineNumberedEdit::SetLineShow(int show) {
  m_bLineShow = show;
  m_gutter->setVisible(show != 0);
  DrawLineNo();
}

void LineNumberedEdit::SetFont(const QFont& font, int redraw) {
  // Clearing the pending flag stops the first polish from replacing this font with the fixed-pitch
  // default.
  m_defaultFontPending = false;
  m_font = font;
  setFont(font);
  document()->setDefaultFont(font);
  m_gutter->setFont(font);
  // Resetting the applied width makes ApplyMargins run even when the width comes out the same.
  m_appliedWidth = -1;
  UpdateGutterWidth();
  if (redraw) {
    viewport()->update();
    m_gutter->update();
  }
}

void LineNumberedEdit::CharFromPos(int& line, int& position) const {
  const QTextCursor cursor = textCursor();
  line = cursor.blockNumber();
  // position counts characters from the start of the whole text, not from the start of the line.
  position = cursor.selectionStart();
}

int LineNumberedEdit::NumberDigits(int lineCount) {
  int digits = 1;
  // Example: 12345 lines give 5 digits, 99 lines give the minimum of 4, and a negative count is
  // treated as 0.
  for (int n = std::max(lineCount, 0); n >= 10; n /= 10) ++digits;
  return std::max(digits, 4);
}

QString LineNumberedEdit::NumberText(int number, int digits) {
  // The field width is a minimum: NumberText(7, 4) is "0007", and NumberText(12345, 4) stays
  // "12345".
  return QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
}

QMargins LineNumberedEdit::TextMargins(int gutterWidth) const {
  return {gutterWidth > 0 ? gutterWidth + 2 : 0, 0, 0, 0};
}

void LineNumberedEdit::UpdateGutterWidth() {
  // Measured once the font is known, at the latest when first polished.
  if (m_defaultFontPending) return;
  // The width is that of (lines + 1) in the editor font, at least four
  // digits, plus 2 pixels: it grows one line before the numbers need it.
  const QString widest = NumberText(std::max(blockCount(), m_reservedLines) + 1, 4);
  m_nLineWidth = QFontMetrics(m_font).horizontalAdvance(widest) + 2;
  const int width = GutterWidth();
  // The margins are applied only on a real change, since new viewport margins make Qt lay out
  // every line again.
  if (width != m_appliedWidth) {
    m_appliedWidth = width;
    ApplyMargins();
  }
}

void LineNumberedEdit::ApplyMargins() {
  // isVisibleTo asks about the bar relative to the editor, so the result holds even while the
  // editor itself is hidden.
  const bool barShown = m_bottomBar != nullptr && m_bottomBar->isVisibleTo(this);
  const int barHeight = barShown ? m_bottomBar->sizeHint().height() : 0;
  QMargins margins = TextMargins(GutterWidth());
  margins.setBottom(margins.bottom() + barHeight);
  if (margins != viewportMargins()) setViewportMargins(margins);
  const QRect cr = contentsRect();
  const QRect text = viewport()->geometry();
  // With a bar, the gutter ends where the text area ends; without one, it fills the contents
  // height.
  const int gutterHeight = barShown ? text.bottom() + 1 - cr.top() : cr.height();
  m_gutter->setGeometry(QRect(cr.left(), cr.top(), m_nLineWidth, gutterHeight));
  // The bar starts at the left edge of the contents, under the gutter, and ends at the right edge
  // of the text area.
  if (barShown) m_bottomBar->setGeometry(QRect(cr.left(), text.bottom() + 1, text.right() + 1 - cr.left(), barHeight));
}

void LineNumberedEdit::SetBottomBar(QWidget* bar) {
  // The old bar's filter is removed so that its show and hide events no longer move the margins.
  if (m_bottomBar != nullptr) m_bottomBar->removeEventFilter(this);
  m_bottomBar = bar;
  if (bar != nullptr) bar->installEventFilter(this);
  ApplyMargins();
}

bool LineNumberedEdit::event(QEvent* event) {
  // The default font is applied here only if no font was set before the first polish.
  if (event->type() == QEvent::Polish && m_defaultFontPending) SetFont(m_font, 1);
  return QPlainTextEdit::event(event);
}

bool LineNumberedEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_bottomBar) {
    const QEvent::Type type = event->type();
    // Showing, hiding or relaying out the bar changes its height, so the text area and gutter are
    // placed again.
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::LayoutRequest) ApplyMargins();
  }
  return QPlainTextEdit::eventFilter(watched, event);
}

void LineNumberedEdit::ReserveGutterLines(int lines) {
  // A negative count is clamped to 0; because the width uses the larger of this and the line
  // count, 0 leaves the text's own count in charge.
  m_reservedLines = std::max(lines, 0);
  UpdateGutterWidth();
}

void LineNumberedEdit::DrawLineNo() {
  m_appliedWidth = -1;
  UpdateGutterWidth();
  m_gutter->update();
}

void LineNumberedEdit::OnUpdateRequest(const QRect& rect, int dy) {
  // While the gutter is hidden, nothing is scrolled, repainted or measured.
  if (!m_bLineShow) return;
  // A scroll moves the painted numbers with the text; anything else repaints
  // the part of the gutter beside the changed text.
  if (dy != 0) {
    m_gutter->scroll(0, dy);
  } else {
    m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
  }
  // A request that covers the whole viewport also rechecks the gutter width.
  if (rect.contains(viewport()->rect())) UpdateGutterWidth();
}

void LineNumberedEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  ApplyMargins();
}

void LineNumberedEdit::wheelEvent(QWheelEvent* event) {
  // Ctrl+wheel zooms text and numbers together, for point- and pixel-sized
  // fonts alike.
  if (event->modifiers() & Qt::ControlModifier) {
    // One wheel notch is 120; a smaller delta gives 0 steps, so the font stays as it is but the
    // event is still consumed rather than scrolling.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) {
      QFont font = m_font;
      if (font.pixelSize() > 0) {
        // Example: a 16-pixel font grows to 18 for one notch up; pixel sizes stay within 6..200
        // and point sizes, which move 1 per notch, within 4..150.
        font.setPixelSize(std::clamp(font.pixelSize() + 2 * steps, 6, 200));
      } else {
        font.setPointSizeF(std::clamp(font.pointSizeF() + steps, 4.0, 150.0));
      }
      SetFont(font, 1);
    }
    event->accept();
    return;
  }
  QPlainTextEdit::wheelEvent(event);
}

void LineNumberedEdit::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  // The gutter paints with palette colours, which can differ when the widget is disabled.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) m_gutter->update();
  // Zooming (Ctrl+wheel) changes the widget's font; the numbers follow it.
  // A font a parent hands down does not replace the default still to come.
  if (event->type() == QEvent::FontChange && font() != m_font &&
      (!m_defaultFontPending || testAttribute(Qt::WA_SetFont))) {
    m_defaultFontPending = false;
    m_font = font();
    m_gutter->setFont(m_font);
    m_appliedWidth = -1;
    UpdateGutterWidth();
    m_gutter->update();
  }
}

// Walks from the first visible block until a block starts below the viewport; hidden blocks are
// stepped over without a row, and numbers count from 1.
std::vector<LineNumberedEdit::GutterRow> LineNumberedEdit::GutterRows() const {
  std::vector<GutterRow> rows;
  const int caretLine = textCursor().blockNumber();
  const int bottom = viewport()->height();
  QTextBlock block = firstVisibleBlock();
  const QPointF offset = contentOffset();
  while (block.isValid()) {
    const QRectF geometry = blockBoundingGeometry(block).translated(offset);
    if (geometry.top() > bottom) break;
    if (block.isVisible()) {
      rows.push_back({block.blockNumber() + 1, static_cast<int>(geometry.top()),
                      static_cast<int>(geometry.height()), block.blockNumber() == caretLine});
    }
    block = block.next();
  }
  return rows;
}

void LineNumberedEdit::PaintGutter(QPaintEvent* event) {
  QPainter painter(m_gutter);
  const QPalette& palette = m_gutter->palette();
  const QRect area = m_gutter->rect();
  painter.fillRect(event->rect(), palette.color(QPalette::Window));
  painter.setPen(palette.color(QPalette::Mid));
  painter.drawLine(area.right(), event->rect().top(), area.right(), event->rect().bottom());
  painter.setFont(m_font);

  const int digits = NumberDigits(blockCount());
  const std::vector<GutterRow> rows = GutterRows();
  // Records the highlighted line for the cursorPositionChanged handler in the constructor.
  m_nCurLine = textCursor().blockNumber();
  m_lastPaintedFirst = rows.empty() ? -1 : rows.front().number;
  for (const GutterRow& row : rows) {
    // The row is one pixel narrower than the gutter, which keeps the separator line at the right
    // edge clear.
    const QRect rowRect(0, row.top, area.width() - 1, row.height);
    // Only rows that touch the dirty area are drawn.
    if (!rowRect.intersects(event->rect())) continue;
    if (row.current) {
      painter.fillRect(rowRect, palette.color(QPalette::Highlight));
      painter.setPen(palette.color(QPalette::HighlightedText));
    } else {
      painter.setPen(palette.color(QPalette::WindowText));
    }
    painter.drawText(rowRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip,
                     NumberText(row.number, digits));
  }
}

QWidget* LineNumberedEdit::Gutter() const { return m_gutter; }

QString LineNumberedEdit::RawText() const { return EditorText::Whole(document()); }

QString LineNumberedEdit::SelectedRawText() const {
  const QTextCursor cursor = textCursor();
  return EditorText::Between(document(), cursor.selectionStart(), cursor.selectionEnd());
}

void LineNumberedEdit::SetRawText(const QString& text) {
  QTextDocument* doc = document();
  // Undo is restored to its earlier state rather than simply switched back on.
  const bool undo = doc->isUndoRedoEnabled();
  // Switching undo off also forgets the earlier steps, as setPlainText does.
  doc->setUndoRedoEnabled(false);
  QTextCursor cursor(doc);
  cursor.select(QTextCursor::Document);
  EditorText::Insert(cursor, text);
  doc->setUndoRedoEnabled(undo);
  setTextCursor(QTextCursor(doc));
}

void LineNumberedEdit::InsertRawText(const QString& text) {
  QTextCursor cursor = textCursor();
  EditorText::Insert(cursor, text);
  // Setting the cursor moves the visible caret past the inserted text.
  setTextCursor(cursor);
  ensureCursorVisible();
}

void LineNumberedEdit::keyPressEvent(QKeyEvent* event) {
  // The keypad modifier is dropped so that keypad Enter counts as plain Enter.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!isReadOnly() && enter && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
    // Shift+Enter would put a line separator inside the line: a second line
    // on screen without a number of its own.
    InsertRawText(QStringLiteral("\n"));
    event->accept();
    return;
  }
  // Joining two lines: done in an edit block, so that the repair of the break
  // records joins it and one undo step takes back both.
  const QTextCursor caret = textCursor();
  const bool joinBack = event->key() == Qt::Key_Backspace &&
                        (mods == Qt::NoModifier || mods == Qt::ShiftModifier) && caret.atBlockStart() &&
                        !caret.atStart();
  const bool joinForward =
      event->key() == Qt::Key_Delete && mods == Qt::NoModifier && caret.atBlockEnd() && !caret.atEnd();
  // A join that has a selection goes to the base handler; its removal still reaches Repair through
  // the contentsChange connection.
  if (!isReadOnly() && !caret.hasSelection() && (joinBack || joinForward)) {
    QTextCursor cursor = caret;
    cursor.beginEditBlock();
    if (joinBack) {
      cursor.deletePreviousChar();
    } else {
      cursor.deleteChar();
    }
    EditorText::Repair(document(), cursor.position());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
    event->accept();
    return;
  }
  const QString typed = event->text();
  // Text from a key that carries line-break characters goes through InsertRawText, so each break
  // becomes its own line; keys pressed with Ctrl, Alt or Meta are left to the base handler.
  if (!isReadOnly() && !enter && (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0 &&
      std::any_of(typed.begin(), typed.end(), EditorText::IsLineBreak)) {
    InsertRawText(typed);
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

QMimeData* LineNumberedEdit::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  // Only plain text is offered: the selection exactly as stored.
  data->setText(SelectedRawText());
  return data;
}

void LineNumberedEdit::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly() || source == nullptr || !source->hasText()) return;
  QString text = source->text();
  // Example: "a\r\nb" becomes "a\nb", one line break instead of two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  InsertRawText(text);
}

/*
 * A separate strip of line numbers for an editor it does not own, reading that editor only through
 * its public geometry. DrawLineNo attaches to the editor's signals so that scrolling, caret moves
 * and typing repaint the strip, and so that a change in the line count resizes it. paintEvent
 * starts from the block at the editor's viewport top and maps each block's caret rectangle into
 * this window, drawing one number per block. It records the numbers it draws for PaintedNumbers.
 */
#include "controls/LineWnd.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

// paintEvent fills the whole dirty area itself, so Qt need not erase the background first.
CLineWnd::CLineWnd(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

CLineWnd::~CLineWnd() = default;

void CLineWnd::DrawLineNo(QPlainTextEdit* editor) {
  if (editor != m_editor) {
    // Every connection from the old editor to this window is dropped, so the old editor stops
    // driving repaints.
    if (m_editor != nullptr) m_editor->disconnect(this);
    m_editor = editor;
    if (editor != nullptr) {
      auto repaint = [this] { update(); };
      connect(editor, &QPlainTextEdit::updateRequest, this, repaint);
      connect(editor, &QPlainTextEdit::cursorPositionChanged, this, repaint);
      connect(editor, &QPlainTextEdit::blockCountChanged, this, [this] { SetMarginFromLine(m_editor); });
    }
  }
  update();
}

void CLineWnd::SetMarginFromLine(QPlainTextEdit* editor) {
  if (editor == nullptr) return;
  // Example: 250 lines measure "250" plus 2 pixels; numbers start at 0, so the widest number
  // drawn, 249, fits.
  m_nLineWidth = QFontMetrics(editor->font()).horizontalAdvance(QString::number(editor->blockCount())) + 2;
  setFixedWidth(m_nLineWidth);
}

void CLineWnd::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  // The list is rebuilt on each paint and stays empty while no editor is attached.
  m_painted.clear();
  if (m_editor == nullptr) return;
  painter.setFont(m_editor->font());
  const int caretLine = m_editor->textCursor().blockNumber();
  // The editor's public geometry: the block at the viewport's top and each
  // block's caret rectangle give the rows in the editor's coordinates.
  const QPoint origin = mapFromGlobal(m_editor->viewport()->mapToGlobal(QPoint(0, 0)));
  QTextBlock block = m_editor->cursorForPosition(QPoint(0, 0)).block();
  const int bottom = m_editor->viewport()->height();
  while (block.isValid()) {
    const QRect caret = m_editor->cursorRect(QTextCursor(block));
    // Caret rectangles are in viewport coordinates, so a top below the viewport height means the
    // block is off screen and the walk stops.
    if (caret.top() > bottom) break;
    const QRect row(0, origin.y() + caret.top(), width() - 1, caret.height());
    QFont font = m_editor->font();
    // The caret's line is marked by an underline and the window-text colour; the other lines use
    // the placeholder colour.
    font.setUnderline(block.blockNumber() == caretLine);
    painter.setFont(font);
    painter.setPen(block.blockNumber() == caretLine ? palette().color(QPalette::WindowText)
                                                    : palette().color(QPalette::PlaceholderText));
    painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, QString::number(block.blockNumber()));
    m_painted.push_back(block.blockNumber());
    block = block.next();
  }
}

#include "controls/EditorText.h"

#include <algorithm>
#include <vector>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Block property holding the break that ends the block before; absent for
// "\n". Kept on the following block because the document keeps the format of
// the first block when two are joined and gives a split-off block the format
// it is inserted with: the property then always describes the break it sits
// behind.
constexpr int kBreakBefore = QTextFormat::UserProperty + 0x4C42;

QChar BreakBefore(const QTextBlock& block) {
  const QVariant value = block.blockFormat().property(kBreakBefore);
  return value.isValid() ? QChar(static_cast<char16_t>(value.toUInt())) : QChar(u'\n');
}

void SetBreakBefore(const QTextBlock& block, QChar c) {
  if (BreakBefore(block) == c) return;
  QTextBlockFormat format = block.blockFormat();
  if (c == u'\n') {
    format.clearProperty(kBreakBefore);
  } else {
    format.setProperty(kBreakBefore, static_cast<uint>(c.unicode()));
  }
  QTextCursor(block).setBlockFormat(format);
}

}  // namespace

bool EditorText::IsLineBreak(QChar c) {
  // U+FDD0 and U+FDD1 are the document's own frame marks.
  return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
         c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

QString EditorText::Between(const QTextDocument* document, int start, int end) {
  const int size = document->characterCount() - 1;
  start = std::clamp(start, 0, size);
  end = std::clamp(end, start, size);
  if (start == end) return {};
  QString text;
  if (start == 0 && end == size) {
    text = document->toRawText();
  } else {
    QTextCursor range(const_cast<QTextDocument*>(document));
    range.setPosition(start);
    range.setPosition(end, QTextCursor::KeepAnchor);
    // Raw, as toRawText: block separators are U+2029.
    text = range.selectedText();
  }
  for (QTextBlock block = document->findBlock(start).next(); block.isValid() && block.position() <= end;
       block = block.next()) {
    text[block.position() - 1 - start] = BreakBefore(block);
  }
  return text;
}

QString EditorText::Whole(const QTextDocument* document) {
  return Between(document, 0, document->characterCount() - 1);
}

void EditorText::Insert(QTextCursor& cursor, const QString& text) {
  cursor.beginEditBlock();
  if (cursor.hasSelection()) cursor.removeSelectedText();
  // insertText splits at most breaks but keeps U+2028 inside the line, and
  // gives every new block the format of the one it splits.
  QString lines = text;
  std::vector<QChar> breaks;
  for (QChar& c : lines) {
    if (IsLineBreak(c)) {
      breaks.push_back(c);
      c = u'\n';
    }
  }
  const int first = cursor.blockNumber();
  const QChar inherited = BreakBefore(cursor.block());
  cursor.insertText(lines);
  if (!breaks.empty()) {
    QTextBlock block = cursor.document()->findBlockByNumber(first);
    for (QChar c : breaks) {
      block = block.next();
      if (c != u'\n' || inherited != u'\n') SetBreakBefore(block, c);
    }
  }
  cursor.endEditBlock();
}

std::string EditorText::FromCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

std::string EditorText::ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

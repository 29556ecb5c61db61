#include "controls/EditorText.h"

#include <algorithm>
#include <vector>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Each line break other than "\n" is recorded on both blocks it separates:
// as the break after the one and before the other. The document keeps one
// block's format when it joins two (the first one's, or the second one's when
// the first is empty), so after a join one of the survivor's two records may
// be stale; the neighbours' records are not, and Repair restores it from them.
constexpr int kBreakBefore = QTextFormat::UserProperty + 0x4C42;
constexpr int kBreakAfter = kBreakBefore + 1;

QChar BreakRecord(const QTextBlock& block, int property) {
  const QVariant value = block.blockFormat().property(property);
  return value.isValid() ? QChar(static_cast<char16_t>(value.toUInt())) : QChar(u'\n');
}

// Joins the change to the edit that made the records stale, so that one
// undo step takes back both.
void SetBreakRecord(const QTextBlock& block, int property, QChar c) {
  if (BreakRecord(block, property) == c) return;
  QTextBlockFormat format = block.blockFormat();
  if (c == u'\n') {
    format.clearProperty(property);
  } else {
    format.setProperty(property, static_cast<uint>(c.unicode()));
  }
  QTextCursor cursor(block);
  cursor.joinPreviousEditBlock();
  cursor.setBlockFormat(format);
  cursor.endEditBlock();
}

void SetBreak(const QTextBlock& before, const QTextBlock& after, QChar c) {
  SetBreakRecord(before, kBreakAfter, c);
  SetBreakRecord(after, kBreakBefore, c);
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
  // Blocks share their formats: only a format that holds a record needs a
  // look, which keeps a text of many lines quick to read.
  int plainFormat = -1;
  const auto breakBefore = [&plainFormat](const QTextBlock& block) {
    const int format = block.blockFormatIndex();
    if (format == plainFormat) return QChar(u'\n');
    if (!block.blockFormat().hasProperty(kBreakBefore)) {
      plainFormat = format;
      return QChar(u'\n');
    }
    return BreakRecord(block, kBreakBefore);
  };
  QString text;
  if (start == 0 && end == size) {
    // Raw: block separators are U+2029.
    text = document->toRawText();
    const QTextBlock first = document->firstBlock();
    for (QTextBlock block = first.next(); block.isValid(); block = block.next()) {
      text[block.position() - 1] = breakBefore(block);
    }
    return text;
  }
  // Block by block rather than through a cursor, whose every move lays out
  // the line it lands on (and may make the layout measure every line).
  text.reserve(end - start);
  for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
       block = block.next()) {
    const int position = block.position();
    const QString line = block.text();
    const int from = std::max(start, position);
    const int to = std::min<int>(end, position + static_cast<int>(line.size()));
    if (to > from) text += QStringView(line).sliced(from - position, to - from);
    const QTextBlock next = block.next();
    if (next.isValid() && next.position() - 1 >= start && next.position() - 1 < end) text += breakBefore(next);
  }
  return text;
}

QString EditorText::Whole(const QTextDocument* document) {
  return Between(document, 0, document->characterCount() - 1);
}

void EditorText::Insert(QTextCursor& cursor, const QString& text) {
  cursor.beginEditBlock();
  if (cursor.hasSelection()) {
    cursor.removeSelectedText();
    Repair(cursor.document(), cursor.position());
  }
  // New blocks copy the format of the block they split, records included.
  const QTextBlockFormat split = cursor.blockFormat();
  const bool recordsToCopy = split.hasProperty(kBreakBefore) || split.hasProperty(kBreakAfter);
  const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype size = text.size();
  qsizetype newlines = 0;
  qsizetype other = 0;
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = data[i];
    if (c == u'\n') {
      ++newlines;
    } else if (c == u'\r' || (c >= 0x2028 && IsLineBreak(QChar(c)))) {
      ++other;
    }
  }
  if (other == 0 && (newlines == 0 || !recordsToCopy)) {
    // Only ordinary breaks, and no records to put right: the common case of
    // typing, pasting and loading.
    cursor.insertText(text);
    cursor.endEditBlock();
    return;
  }
  // insertText splits at most breaks but keeps U+2028 inside the line.
  QString lines = text;
  std::vector<QChar> breaks;
  breaks.reserve(static_cast<std::size_t>(newlines + other));
  for (QChar& c : lines) {
    if (IsLineBreak(c)) {
      breaks.push_back(c);
      c = u'\n';
    }
  }
  const int first = cursor.blockNumber();
  cursor.insertText(lines);
  // The last new block has inherited the break after the split one.
  QTextBlock block = cursor.document()->findBlockByNumber(first);
  for (QChar c : breaks) {
    const QTextBlock next = block.next();
    if (c != u'\n' || recordsToCopy) SetBreak(block, next, c);
    block = next;
  }
  cursor.endEditBlock();
}

void EditorText::Repair(QTextDocument* document, int position) {
  const QTextBlock block = document->findBlock(position);
  if (!block.isValid()) return;
  if (const QTextBlock previous = block.previous(); previous.isValid()) {
    SetBreakRecord(block, kBreakBefore, BreakRecord(previous, kBreakAfter));
  }
  if (const QTextBlock next = block.next(); next.isValid()) {
    SetBreakRecord(block, kBreakAfter, BreakRecord(next, kBreakBefore));
  }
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

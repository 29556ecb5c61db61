/*
 * Applies a sorted list of non-overlapping text changes (position, length and new text, in the old
 * text's coordinates). ChangedText builds the new string in one pass. ChangeCuts splits the old
 * and new texts into matching spans, unchanged or changed. ChangedPosition maps an old offset into
 * the new text. PutPieces writes the changed spans into a QTextDocument a slice at a time within a
 * time budget. Between calls it needs the same cuts, the same index and no other edits to the
 * document.
 */
#include "controls/TextCuts.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

#include "controls/EditorText.h"

QString ChangedText(QStringView text, const std::vector<TextChange>& changes) {
  qsizetype size = text.size();
  for (const TextChange& change : changes) size += change.text.size() - change.length;
  QString out;
  // The final size is known in advance, so a single reservation covers the whole build.
  out.reserve(size);
  qsizetype from = 0;
  for (const TextChange& change : changes) {
    out += text.sliced(from, change.position - from);
    out += change.text;
    from = change.position + change.length;
  }
  out += text.sliced(from);
  return out;
}

std::vector<TextCut> ChangeCuts(QStringView text, const std::vector<TextChange>& changes, qsizetype join) {
  std::vector<TextCut> cuts;
  const qsizetype size = text.size();
  qsizetype from = 0;
  qsizetype delta = 0;
  std::size_t i = 0;
  const auto joins = [&](qsizetype end, qsizetype next) {
    if (next - end > join) return false;
    for (qsizetype at = end; at < next; ++at) {
      if (EditorText::IsLineBreak(text[at])) return false;
    }
    return true;
  };
  while (i < changes.size()) {
    const qsizetype start = changes[i].position;
    // Each cut marks the end of a span: its old end, its new end, and whether the span is
    // unchanged. Example: "abcdef" with {1, 2, "XYZ"} gives {1,1,same}, {3,4,changed} and
    // {6,7,same}.
    if (start > from) cuts.push_back({start, start + delta, true});
    qsizetype end = start;
    do {
      const TextChange& change = changes[i];
      delta += change.text.size() - change.length;
      end = change.position + change.length;
      ++i;
    } while (i < changes.size() && joins(end, changes[i].position));
    cuts.push_back({end, end + delta, false});
    from = end;
  }
  // An empty text with no changes still gets a single cut {0,0,same}.
  if (cuts.empty() || from < size) cuts.push_back({size, size + delta, true});
  return cuts;
}

qsizetype ChangedPosition(const std::vector<TextChange>& changes, qsizetype position) {
  // The changes that start before position move it; the last of them may
  // hold it.
  const auto after = std::lower_bound(changes.begin(), changes.end(), position,
                                      [](const TextChange& change, qsizetype at) { return change.position < at; });
  qsizetype delta = 0;
  for (auto it = changes.begin(); it != after; ++it) delta += it->text.size() - it->length;
  if (after != changes.begin()) {
    const TextChange& last = *(after - 1);
    // Example: with {1, 2, "XYZ"}, offset 2 lies inside the replaced span and maps to its new end
    // 4; offset 5 maps to 6, and offset 1 stays 1.
    if (position < last.position + last.length) return last.position + last.length + delta;
  }
  return position + delta;
}

bool PutPieces(QTextDocument* document, QStringView changed, const std::vector<TextCut>& cuts, std::size_t& next,
               qint64 budgetMs) {
  QElapsedTimer clock;
  clock.start();
  QTextCursor cursor(document);
  bool open = false;
  for (; next < cuts.size(); ++next) {
    const TextCut& cut = cuts[next];
    if (cut.same) continue;
    // The budget is checked only once a slice is open, so every call applies at least one span.
    if (open && clock.elapsed() >= budgetMs) break;
    if (!open) {
      // The colouring and the layout hear of the whole slice once.
      cursor.beginEditBlock();
      open = true;
    }
    const TextCut done = next == 0 ? TextCut{} : cuts[next - 1];
    cursor.setPosition(static_cast<int>(done.to));
    // Earlier spans are already in the document, so the previous cut's new end is where this span
    // starts there; the old span length is then selected and replaced with the new span.
    cursor.setPosition(static_cast<int>(done.to + cut.from - done.from), QTextCursor::KeepAnchor);
    EditorText::Insert(cursor, changed.sliced(done.to, cut.to - done.to).toString());
  }
  if (open) cursor.endEditBlock();
  // A call that breaks early leaves next on the span it did not apply, so the following call
  // resumes there.
  return next == cuts.size();
}

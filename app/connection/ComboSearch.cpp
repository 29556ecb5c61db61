/*
 * Every search and the sorted insert on QComboBox entries rest on one comparison that ignores the
 * case of ASCII letters only. FindExact scans from the first entry. FindPrefix scans in a circle,
 * starting after a given index. AddSorted inserts after every entry that compares lower or equal,
 * so a list that was sorted stays sorted. It also leaves an empty selection, and any typed text,
 * as they were.
 */
#include "app/connection/ComboSearch.h"

#include <algorithm>

#include <QComboBox>
#include <QSignalBlocker>

namespace {

// Only A to Z are lowered. Bytes of multibyte UTF-8 characters are 0x80 or above and pass through
// unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ItemText(const QComboBox* combo, int index) { return combo->itemText(index).toStdString(); }

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Comparing as unsigned puts bytes above 0x7F after all ASCII rather than before it, as
    // negative chars would.
    const auto ca = static_cast<unsigned char>(LowerAscii(a[i]));
    const auto cb = static_cast<unsigned char>(LowerAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // When the common part is equal, the shorter string sorts first: "ab" against "abc" gives -1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

int FindExact(const QComboBox* combo, const std::string& text) {
  for (int i = 0; i < combo->count(); ++i) {
    if (CompareNoCase(ItemText(combo, i), text) == 0) return i;
  }
  return -1;
}

int FindPrefix(const QComboBox* combo, int after, const std::string& prefix) {
  const int count = combo->count();
  for (int step = 1; step <= count; ++step) {
    // The double modulo keeps i in range even for a negative after: count 5 and after -1 give 0,
    // 1, 2, 3, 4. After 2 gives 3, 4, 0, 1, 2, so after itself comes last. A count of 0 skips the
    // loop, so nothing is divided by zero.
    const int i = ((after + step) % count + count) % count;
    if (StartsWithNoCase(ItemText(combo, i), prefix)) return i;
  }
  return -1;
}

int AddSorted(QComboBox* combo, const std::string& text) {
  // Blocked signals keep the insert and any restored selection from reaching handlers of the box's
  // changes.
  const QSignalBlocker blocker(combo);
  const int current = combo->currentIndex();
  const QString shown = combo->currentText();
  // At ends after every entry equal to or lower than text, so a duplicate goes after its equals:
  // entries "a", "B", "c" and text "b" give 2.
  int at = 0;
  while (at < combo->count() && CompareNoCase(ItemText(combo, at), text) <= 0) ++at;
  combo->insertItem(at, QString::fromStdString(text));
  // Nothing was selected before, so the box is put back to no selection. An editable box also gets
  // back the text it showed, which is captured in shown above.
  if (current < 0) {
    combo->setCurrentIndex(-1);
    if (combo->isEditable()) combo->setEditText(shown);
  }
  return at;
}

#pragma once
// The searches and the sorted insertion of the program's drop-down lists.
// Names compare ignoring the case of ASCII letters only; multibyte characters
// stay as they are. UI thread only (QComboBox).

#include <string>
#include <string_view>

class QComboBox;

// <0, 0 or >0 as a compares before, equal to or after b, ASCII case ignored.
int CompareNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The first entry equal to text (ASCII case ignored); -1 when none.
int FindExact(const QComboBox* combo, const std::string& text);

// The first entry after index `after`, wrapping around, that begins with
// prefix (ASCII case ignored); -1 when none.
int FindPrefix(const QComboBox* combo, int after, const std::string& prefix);

// Adds text at its sorted place and returns its index. Adding an entry never
// changes what the box shows: Qt would select the first entry added to an
// empty box.
int AddSorted(QComboBox* combo, const std::string& text);

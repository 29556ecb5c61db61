#pragma once
// Settings files laid out like Windows profile files:
//
//   [section]
//   key=value
//   ; a comment
//
// Section and key names are matched without regard to ASCII case; blanks
// around names and values are ignored. When a section or key appears twice,
// the first one is read and is the one written. Lines that are neither a
// section, a key nor a comment are kept and ignored.
//
// On disk the file is text in the program's code page (cp932, or UTF-8 with a
// BOM when a character does not fit) with CR LF line ends; LF and CR LF are
// both read. A write rewrites the whole file through a temporary file and a
// rename, keeping every other line, so a crash or a full disk leaves the old
// file whole. Any thread; writes are serialised within the process and, by a
// lock file beside the target, with other processes writing the same file.

#include <string>
#include <vector>

#include "kormlib/KormTypes.h"

// Copies the value of key in section of the file at path into buffer, or
// defaultValue (null counts as "") when the file, section or key is missing.
// The text is cut to bufferSize - 1 bytes, never inside a UTF-8 character, and
// always ends with a zero. Returns the number of bytes copied, 0 when buffer is
// null or bufferSize is not positive.
int GetInifileString(const char* section, const char* key, const char* defaultValue, char* buffer, int bufferSize,
                     const char* path);

// The value of key as a decimal integer: blanks, an optional sign and the
// leading digits, as the Windows profile functions read it ("12abc" is 12).
// defaultValue when the key is missing or its value starts without a digit;
// a value beyond the int range gives INT_MAX or INT_MIN.
int GetInifileInt(const char* section, const char* key, int defaultValue, const char* path);

// Stores value under key in section, creating the file, the section (at the
// end of the file) and the key (after the section's last entry) as needed.
// Returns FALSE, leaving the file as it was, when an argument is null, a name
// is empty or would break the layout (a line break, '=' in a key, ']' in a
// section), the value holds a line break, or the file cannot be written.
BOOL WriteInifileString(const char* section, const char* key, const char* value, const char* path);

// WriteInifileString with the decimal text of value.
BOOL WriteInifileInt(const char* section, const char* key, int value, const char* path);

// One key's value for WriteInifileEntries.
struct IniEntry {
  std::string section;
  std::string key;
  std::string value;
};

// Stores every entry, in order, as WriteInifileString would one after the
// other, but reads and replaces the file once: a crash leaves either the old
// file or the one with all entries, never a mix. Returns FALSE, writing
// nothing, when path is null or empty, any entry would be refused by
// WriteInifileString (or holds a NUL byte), or the file cannot be written.
// An empty list writes nothing and gives TRUE.
BOOL WriteInifileEntries(const std::vector<IniEntry>& entries, const char* path);

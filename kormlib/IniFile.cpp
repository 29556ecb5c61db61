#include "kormlib/IniFile.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/TextCodec.h"

namespace {

// Serialises read-modify-write cycles of this process, so two threads writing
// different keys of one file never lose one of the two.
std::mutex g_writeMutex;

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) {
      return false;
    }
  }
  return true;
}

// The decoded text of the file split into lines without their ends. False
// when the file cannot be read (also when it does not exist).
bool ReadLines(const char* path, std::vector<std::string>& lines) {
  std::string text;
  if (!vantrel::files::ReadTextFile(path, text)) {
    return false;
  }
  lines.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    lines.emplace_back(text, start, end - start);
    start = end + 1;
  }
  return true;
}

// What one line of the file is.
struct LineInfo {
  enum Kind { kOther, kSection, kEntry } kind = kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // entry value, trimmed
};

LineInfo Classify(std::string_view line) {
  LineInfo info;
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';') {
    return info;
  }
  if (trimmed.front() == '[') {
    const std::size_t close = trimmed.find(']');
    info.kind = LineInfo::kSection;
    info.name = Trim(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return info;
  }
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) {
    return info;
  }
  info.kind = LineInfo::kEntry;
  info.name = Trim(trimmed.substr(0, equals));
  info.value = Trim(trimmed.substr(equals + 1));
  return info;
}

// Where a key lives: the first section of that name (header line and the
// index after its last line), and the first entry of the key inside it.
struct Location {
  std::size_t section = std::string::npos;
  std::size_t sectionEnd = 0;
  std::size_t entry = std::string::npos;
};

Location Find(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
  Location where;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LineInfo info = Classify(lines[i]);
    if (where.section == std::string::npos) {
      if (info.kind == LineInfo::kSection && EqualNoCase(info.name, section)) {
        where.section = i;
      }
      continue;
    }
    if (info.kind == LineInfo::kSection) {
      where.sectionEnd = i;
      return where;
    }
    if (info.kind == LineInfo::kEntry && where.entry == std::string::npos && EqualNoCase(info.name, key)) {
      where.entry = i;
    }
  }
  where.sectionEnd = lines.size();
  return where;
}


bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// A name or value that would change the file's structure when read back (a
// new line, the end of a section header, a second '=') is refused.
bool IsWritable(const IniEntry& entry) {
  const std::string_view section = Trim(entry.section);
  const std::string_view key = Trim(entry.key);
  return !section.empty() && !key.empty() && !HasLineBreak(section) && !HasLineBreak(key) &&
         !HasLineBreak(entry.value) && section.find(']') == std::string_view::npos &&
         key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';' &&
         entry.section.find('\0') == std::string::npos && entry.key.find('\0') == std::string::npos &&
         entry.value.find('\0') == std::string::npos;
}

// Stores one entry in the lines of a file, creating its section and key as needed.
void Apply(std::vector<std::string>& lines, std::string_view section, std::string_view key,
           std::string_view value) {
  std::string entry = std::string(key) + "=" + std::string(value);
  const Location where = Find(lines, section, key);
  if (where.section == std::string::npos) {
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(std::move(entry));
  } else if (where.entry != std::string::npos) {
    lines[where.entry] = std::move(entry);
  } else {
    // After the section's last entry: blank lines and comments at its end
    // usually introduce the next section and stay in front of it.
    std::size_t at = where.sectionEnd;
    while (at > where.section + 1) {
      const std::string_view previous = Trim(lines[at - 1]);
      if (!previous.empty() && previous.front() != ';') {
        break;
      }
      --at;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  }
}

}  // namespace

int GetInifileString(const char* section, const char* key, const char* defaultValue, char* buffer, int bufferSize,
                     const char* path) {
  if (buffer == nullptr || bufferSize <= 0) {
    return 0;
  }
  std::string_view result = defaultValue != nullptr ? defaultValue : "";
  std::vector<std::string> lines;
  if (section != nullptr && key != nullptr && path != nullptr && ReadLines(path, lines)) {
    const Location where = Find(lines, Trim(section), Trim(key));
    if (where.entry != std::string::npos) {
      result = Classify(lines[where.entry]).value;
    }
  }
  const std::size_t length = vantrel::codec::Utf8CutLength(result, static_cast<std::size_t>(bufferSize) - 1);
  if (length > 0) {
    std::memcpy(buffer, result.data(), length);
  }
  buffer[length] = '\0';
  return static_cast<int>(length);
}

int GetInifileInt(const char* section, const char* key, int defaultValue, const char* path) {
  if (section == nullptr || key == nullptr || path == nullptr) {
    return defaultValue;
  }
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) {
    return defaultValue;
  }
  const Location where = Find(lines, Trim(section), Trim(key));
  if (where.entry == std::string::npos) {
    return defaultValue;
  }
  const std::string_view value = Classify(lines[where.entry]).value;
  std::size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) {
    negative = value[i] == '-';
    ++i;
  }
  if (i >= value.size() || value[i] < '0' || value[i] > '9') {
    return defaultValue;
  }
  // Accumulated as a magnitude and capped, so a long run of digits cannot overflow.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (value[i] - '0');
    if (magnitude > limit) {
      magnitude = limit;
    }
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

BOOL WriteInifileEntries(const std::vector<IniEntry>& entries, const char* path) {
  if (path == nullptr || *path == '\0') {
    return FALSE;
  }
  for (const IniEntry& entry : entries) {
    if (!IsWritable(entry)) {
      return FALSE;
    }
  }
  if (entries.empty()) {
    return TRUE;
  }
  std::lock_guard lock(g_writeMutex);
  // Other copies of the program write the same files: their read-modify-write
  // must not interleave with this one, or one side's keys are lost.
  const vantrel::files::UpdateLock fileLock(path);
  std::vector<std::string> lines;
  // A missing file is created; an unreadable existing one is not replaced.
  if (!ReadLines(path, lines) && access(path, F_OK) == 0) {
    return FALSE;
  }
  for (const IniEntry& entry : entries) {
    Apply(lines, Trim(entry.section), Trim(entry.key), entry.value);
  }
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return vantrel::files::WriteTextFile(path, text) ? TRUE : FALSE;
}

BOOL WriteInifileString(const char* section, const char* key, const char* value, const char* path) {
  if (section == nullptr || key == nullptr || value == nullptr) {
    return FALSE;
  }
  return WriteInifileEntries({{section, key, value}}, path);
}

BOOL WriteInifileInt(const char* section, const char* key, int value, const char* path) {
  return WriteInifileString(section, key, std::to_string(value).c_str(), path);
}

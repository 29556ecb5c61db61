#include "app/execution/SqlHistory.h"

#include <cstddef>
#include <iterator>
#include <new>
#include <utility>

#include "platform/core/AtomicFile.h"
#include "platform/core/TextCodec.h"

namespace {

// Every line break of text as one space: a CR LF pair first, then a lone LF;
// a lone CR stays.
std::string FoldLineBreaks(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      folded += ' ';
      ++i;
    } else if (text[i] == '\n') {
      folded += ' ';
    } else {
      folded += text[i];
    }
  }
  return folded;
}

}  // namespace

std::string SqlHistoryPath(const std::string& baseFolder) { return baseFolder + "SQLHistory.dat"; }

bool AddSqlHistory(std::vector<std::string>& history, std::string_view sql) {
  try {
    history.push_back(FoldLineBreaks(sql));
    const std::size_t limit = static_cast<std::size_t>(kSqlHistoryLimit);
    if (history.size() > limit) {
      history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(history.size() - limit));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void LoadSqlHistory(const std::string& path, std::vector<std::string>& history) {
  try {
    std::string bytes;
    if (!vantrel::files::ReadWholeFile(path, bytes)) return;
    // Lines are split here rather than by ReadTextFile, which would also turn a
    // lone CR into a line end: an entry may hold one, and it must stay one entry.
    const std::string text = vantrel::codec::DecodeFileText(bytes);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      const std::size_t next = end == std::string::npos ? text.size() : end + 1;
      if (end == std::string::npos) end = text.size();
      std::size_t length = end - start;
      if (next != end && length > 0 && text[end - 1] == '\r') --length;
      lines.emplace_back(text, start, length);
      start = next;
    }
    // Appended only once complete, so a failure part way leaves history as it was.
    history.reserve(history.size() + lines.size());
    history.insert(history.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
  } catch (...) {
  }
}

bool SaveSqlHistory(const std::string& path, const std::vector<std::string>& history) {
  try {
    std::string text;
    for (const std::string& entry : history) {
      text += entry;
      text += "\r\n";
    }
    // Line ends are written as they are, not through ToCrLf, so a lone CR
    // inside an entry does not become a line end.
    return vantrel::files::WriteFileAtomic(path, vantrel::codec::EncodeFileText(text));
  } catch (...) {
    return false;
  }
}

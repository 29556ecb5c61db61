#include "app/shell/NameList.h"

#include <string_view>
#include <utility>

#include "app/connection/PasswordAttributes.h"
#include "kormlib/FileEnum.h"
#include "platform/core/AtomicFile.h"

namespace {

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos; }

}  // namespace

CNameList::CNameList(std::string path) : m_path(std::move(path)) {}

void CNameList::Load() {
  if (!IsFileExsist(m_path.c_str())) {
    return;
  }
  std::string text;
  // The file is read whole, so a read error is an open error: the list stays as it was.
  if (!vantrel::files::ReadTextFile(m_path, text)) {
    return;
  }
  m_names.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      // The last line may lack its line end.
      m_names.push_back(text.substr(start));
      break;
    }
    m_names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool CNameList::Save() const {
  std::string text;
  for (const std::string& entry : m_names) {
    // A password typed into a connection string is never kept in the clear,
    // not even from a list written before this rule.
    const std::string name = vantrel::connection::WithoutPasswordAttributes(entry);
    if (IsBlank(name)) {
      continue;
    }
    text += name;
    text += '\n';
  }
  return vantrel::files::WriteTextFile(m_path, text);
}

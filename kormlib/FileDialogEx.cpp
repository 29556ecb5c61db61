/*
 * Turns Windows-style dialog arguments into one chooser request at construction and asks the
 * platform chooser in DoModal, keeping the chosen path. The filter text is split at zero bytes
 * into description and pattern pairs.
 */
#include "kormlib/FileDialogEx.h"

#include <optional>

namespace {

std::string Text(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

// "SQL\0*.sql\0\0" gives one pair, "*.mdb" alone gives the pair (*.mdb, *.mdb), and "A\0*.a\0B"
// gives only the pair for A.
std::vector<vantrel::ui::FileFilter> CFileDialogEx::Filter::Pairs() const {
  // The list ends at the first empty string, as a Windows filter does.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < m_text.size()) {
    std::size_t end = m_text.find('\0', start);
    if (end == std::string::npos) {
      end = m_text.size();
    }
    if (end == start) {
      break;
    }
    parts.push_back(m_text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<vantrel::ui::FileFilter> pairs;
  if (parts.size() == 1) {
    pairs.push_back({parts[0], parts[0]});
    return pairs;
  }
  // A description left without its pattern is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    pairs.push_back({parts[i], parts[i + 1]});
  }
  return pairs;
}

CFileDialogEx::CFileDialogEx(QWidget* owner, void* /*instance*/, const char* fileText, const char* /*secondText*/,
                             const Filter& filter, unsigned /*flags*/, void* /*reserved*/, const char* title,
                             const char* defaultExtension) {
  m_request.parent = owner;
  m_request.initialFileName = Text(fileText);
  // Save or open is decided only by whether the file text is empty.
  m_request.save = !m_request.initialFileName.empty();
  m_request.title = Text(title);
  m_request.filters = filter.Pairs();
  m_request.defaultExtension = Text(defaultExtension);
}

int CFileDialogEx::DoModal() {
  const std::optional<std::string> chosen = vantrel::ui::ChooseFile(m_request);
  // An empty path counts as a cancel and leaves any earlier chosen name in place.
  if (!chosen || chosen->empty()) {
    return 0;
  }
  m_fileName = *chosen;
  return 1;
}

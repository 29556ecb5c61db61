#pragma once
// The open-file and save-file chooser of the library's callers.
//
// Open or save is told by the file text: an empty file text opens an existing
// file, a non-empty one ("*.sql", a preset name) saves. A file text with '*' or
// '?' presets no name. The filter is either one pattern ("*.mdb") or a
// zero-separated list of description and pattern pairs ending with an empty
// string ("SQLファイル\0*.sql\0全てのファイル\0*.*\0\0"). Shown through the
// chooser seam of platform/ui, so tests answer it from a script.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ui/FileChooser.h"

class QWidget;

class CFileDialogEx {
 public:
  // The filter argument. A string literal is taken whole, with the zeros inside
  // it; a std::string keeps its zeros too; a plain pointer ends at its first
  // zero, so it can carry only a single pattern (reading on could run past the
  // caller's text).
  class Filter {
   public:
    template <std::size_t N>
    Filter(const char (&literal)[N]) : m_text(literal, N - 1) {}  // NOLINT: literals convert as Windows callers pass them
    template <typename Pointer,
              std::enable_if_t<std::is_same_v<Pointer, const char*> || std::is_same_v<Pointer, char*>, int> = 0>
    Filter(Pointer text) : m_text(text != nullptr ? text : "") {}  // NOLINT
    Filter(const std::string& text) : m_text(text) {}              // NOLINT

    // The pairs, or one pair (pattern, pattern) for a single pattern.
    std::vector<vantrel::ui::FileFilter> Pairs() const;

   private:
    std::string m_text;
  };

  // owner: the chooser's parent window (may be null). instance, flags and
  // reserved are not used on this platform. fileText: see above. secondText is
  // not used by the chooser (title gives the window title). defaultExtension is
  // without the dot. Null texts count as empty. UI thread.
  CFileDialogEx(QWidget* owner, void* instance, const char* fileText, const char* secondText, const Filter& filter,
                unsigned flags, void* reserved, const char* title, const char* defaultExtension);

  // Shows the chooser. Returns 1 when the user chose a file, 0 when cancelled.
  int DoModal();

  // The chosen file's full path; empty before a confirmed DoModal.
  const std::string& GetFileName() const { return m_fileName; }

  // What DoModal asks the chooser.
  const vantrel::ui::FileChooserRequest& Request() const { return m_request; }

 private:
  vantrel::ui::FileChooserRequest m_request;
  std::string m_fileName;
};

#pragma once
// CExportFile: a text file written piece by piece that replaces its target
// only once it is complete. The pieces go to a temporary file in the target's
// folder, named and recorded as the program's other whole-file writes do
// theirs (so the next start, or the next export to that folder, removes one a
// crash left behind), and Commit renames it over the target. An export that fails or is abandoned leaves the target as
// it was.
//
// Text arrives as UTF-8, each piece ending at a line end. The file is cp932
// while every piece fits it and the bytes can only be read back as cp932;
// when a piece does not fit, or its cp932 bytes would also read as UTF-8,
// what was written so far is converted and the file becomes UTF-8 with a BOM.
// So the file reads back as exactly the text given, by the program's own
// reading rule. Memory stays at one buffer whatever the size. Any thread; one
// thread at a time.

#include <string>
#include <string_view>

#include "platform/core/AtomicFile.h"

class CExportFile {
 public:
  CExportFile() = default;
  ~CExportFile();
  CExportFile(const CExportFile&) = delete;
  CExportFile& operator=(const CExportFile&) = delete;

  // Creates the temporary beside path. False with *error when it cannot be
  // created. Every *error is the system's text for the failure.
  bool Open(const std::string& path, std::string* error);
  // Appends text, which ends at a line end. False with *error on failure.
  bool Write(std::string_view utf8, std::string* error);
  // Writes what is buffered, flushes it to disk and renames the temporary
  // over the target. False with *error; the target is then untouched.
  bool Commit(std::string* error);
  // Removes the temporary; the target stays as it was.
  void Abort();

  // True once the file switched to UTF-8 with a BOM.
  bool IsUtf8() const { return m_utf8; }

 private:
  bool Flush(std::string* error);
  bool SwitchToUtf8(std::string* error);
  bool Fail(int errorNumber, std::string* error);

  std::string m_path;
  vantrel::files::AtomicFileWriter m_file;
  bool m_utf8 = false;
  std::string m_buffer;   // encoded bytes not written yet
  std::string m_encoded;  // reused for each piece's cp932 form
};

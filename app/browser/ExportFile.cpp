#include "app/browser/ExportFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/TextCodec.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

}  // namespace

CExportFile::~CExportFile() { Abort(); }

bool CExportFile::Fail(int errorNumber, std::string* error) {
  // The caller names the file; the system's text says what went wrong.
  if (error != nullptr) *error = std::strerror(errorNumber);
  Abort();
  return false;
}

bool CExportFile::Open(const std::string& path, std::string* error) {
  Abort();
  m_path = path;
  m_utf8 = false;
  m_buffer.reserve(kBufferSize + 4096);
  // Exports killed earlier may have left large temporaries in this folder.
  const std::size_t slash = path.rfind('/');
  vantrel::files::RemoveStaleTemporaries(slash == std::string::npos ? "." : path.substr(0, slash + 1));
  return m_file.Open(path) || Fail(errno, error);
}

bool CExportFile::Write(std::string_view utf8, std::string* error) {
  if (!m_file.IsOpen()) {
    if (error != nullptr) *error = "the file is not open";
    return false;
  }
  if (!m_utf8) {
    // A piece of cp932 that is also valid UTF-8 (and not plain ASCII) could
    // make the whole file read as UTF-8: such a file is written as UTF-8.
    if (vantrel::codec::IsAscii(utf8)) {
      m_buffer.append(utf8);
    } else if (vantrel::codec::Utf8ToCp932(utf8, m_encoded) && !vantrel::codec::IsValidUtf8(m_encoded)) {
      m_buffer.append(m_encoded);
    } else {
      if (!SwitchToUtf8(error)) return false;
      m_buffer.append(utf8);
    }
  } else {
    m_buffer.append(utf8);
  }
  return m_buffer.size() < kBufferSize || Flush(error);
}

bool CExportFile::Flush(std::string* error) {
  if (!m_file.Write(m_buffer)) return Fail(errno, error);
  m_buffer.clear();
  return true;
}

bool CExportFile::SwitchToUtf8(std::string* error) {
  // Everything so far is cp932 that reads back exactly; pieces end at line
  // ends and no cp932 trail byte is a line feed, so it converts line by line.
  if (!Flush(error)) return false;
  const int reader = m_file.OpenTemporaryForReading();
  if (reader < 0) return Fail(errno, error);
  vantrel::files::AtomicFileWriter converted;
  if (!converted.Open(m_path)) {
    const int saved = errno;
    close(reader);
    return Fail(saved, error);
  }
  std::string out(kUtf8Bom);
  std::string pending;
  char block[65536];
  for (;;) {
    const ssize_t got = read(reader, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      const int saved = errno;
      close(reader);
      if (got < 0) return Fail(saved, error);
      break;
    }
    pending.append(block, static_cast<std::size_t>(got));
    const std::size_t lineEnd = pending.rfind('\n');
    if (lineEnd == std::string::npos) continue;
    out += vantrel::codec::Cp932ToUtf8(std::string_view(pending).substr(0, lineEnd + 1));
    pending.erase(0, lineEnd + 1);
    if (!converted.Write(out)) {
      const int saved = errno;
      close(reader);
      return Fail(saved, error);
    }
    out.clear();
  }
  out += vantrel::codec::Cp932ToUtf8(pending);
  if (!converted.Write(out)) return Fail(errno, error);
  m_file = std::move(converted);
  m_utf8 = true;
  return true;
}

bool CExportFile::Commit(std::string* error) {
  if (!m_file.IsOpen()) {
    if (error != nullptr) *error = "the file is not open";
    return false;
  }
  if (!Flush(error)) return false;
  return m_file.Commit() || Fail(errno, error);
}

void CExportFile::Abort() {
  m_file.Abort();
  m_buffer.clear();
}

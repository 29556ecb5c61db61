#include "platform/core/WriterRecord.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <signal.h>
#include <unistd.h>

#include "platform/core/AtomicFile.h"

namespace vantrel::files {
namespace {

std::string ReadSmallFile(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return {};
  return bytes;
}

std::string BootId() {
  std::string id = ReadSmallFile("/proc/sys/kernel/random/boot_id");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

}  // namespace

unsigned long long ProcessStartTime(pid_t pid) {
  const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may hold spaces and ')': the fields
  // after it are counted from the last ')'. The start time is field 22, the
  // 20th after the name.
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return 0;
  std::size_t at = nameEnd + 1;
  for (int field = 0; field < 20; ++field) {
    at = stat.find(' ', at);
    if (at == std::string::npos) return 0;
    ++at;
  }
  return std::strtoull(stat.c_str() + at, nullptr, 10);
}

WriterRecord CurrentWriter() {
  WriterRecord writer;
  writer.pid = getpid();
  writer.startTime = ProcessStartTime(writer.pid);
  writer.bootId = BootId();
  return writer;
}

bool HasWriterGone(const WriterRecord& writer) {
  if (writer.pid <= 0) return true;
  // Process ids and start times mean nothing across a reboot.
  if (!writer.bootId.empty() && writer.bootId != BootId()) return true;
  if (kill(writer.pid, 0) != 0 && errno != EPERM) return true;
  if (writer.startTime == 0) return false;
  const unsigned long long started = ProcessStartTime(writer.pid);
  return started != 0 && started != writer.startTime;
}

}  // namespace vantrel::files

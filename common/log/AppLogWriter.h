#pragma once
// The application-log writer that every library carries its own copy of.
//
// This code is built as a static library with hidden symbols and linked into
// each shared library (kormdb, kormctl, kormbuf), so each library has its own
// process-wide switches, all off when it is loaded. A line is written only when
// the writer switch and the switch of its log are both on.
//
// Line format: "%Y/%m/%d %H:%M:%S : text" followed by CR LF, appended with one
// write so that lines from several threads never interleave. The Log folder is
// never created; every file error is swallowed, and a log path that holds
// anything but a regular file (a FIFO, a symbolic link) is left alone. Any
// thread.

#include <atomic>
#include <string>

namespace vantrel::applog {

// Each switch is 0 (off) or 1 (on). They are atomics only so that a library
// may turn them on while another thread is logging; read and assign them like
// plain ints ("LibrarySwitches().writer = 1").
struct Switches {
  std::atomic<int> writer{0};     // the writer switch
  std::atomic<int> appLog{0};     // AppLog.txt
  std::atomic<int> exceptLog{0};  // ExceptionLog.txt
};

// This library's switches (process-wide, 0 at load).
Switches& LibrarySwitches();

// Appends one log line to path when the writer switch is on. Null path or
// text, an unopenable file or a failed write: nothing happens. A lone LF in
// the text is written as CR LF, as every line end of the file is.
void WriteLogLine(const char* path, const char* text) noexcept;

// "<log folder>/AppLog.txt" when the application-log switch is on.
void WriteAppLog(const char* text) noexcept;
// "<log folder>/ExceptionLog.txt" when the exception-log switch is on.
void WriteExceptionLog(const char* text) noexcept;

// Folder of the running executable, from /proc/self/exe, ending with '/';
// empty when it cannot be read.
std::string ExecutableFolder();
// "<base folder>/Log/" (with a trailing '/'): VANTREL_HOME, else the
// executable's folder of a portable copy, else the user configuration folder
// (~/.config/vantrel/) of an installed one. Empty when nothing is known, and
// then nothing is logged.
std::string LogFolder();

}  // namespace vantrel::applog

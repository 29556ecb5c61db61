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
// never created; every file error is swallowed. Any thread.

#include <string>

namespace vantrel::applog {

struct Switches {
  int writer;     // the writer switch
  int appLog;     // AppLog.txt
  int exceptLog;  // ExceptionLog.txt
};

// This library's switches (plain process-wide integers, 0 at load).
Switches& LibrarySwitches();

// Appends one log line to path when the writer switch is on. Null path or
// text, an unopenable file or a failed write: nothing happens.
void WriteLogLine(const char* path, const char* text);

// "<log folder>/AppLog.txt" when the application-log switch is on.
void WriteAppLog(const char* text);
// "<log folder>/ExceptionLog.txt" when the exception-log switch is on.
void WriteExceptionLog(const char* text);

// Folder of the running executable, from /proc/self/exe, ending with '/'.
std::string ExecutableFolder();
// "<VANTREL_HOME or the executable's folder>/Log/" (with a trailing '/').
std::string LogFolder();

}  // namespace vantrel::applog

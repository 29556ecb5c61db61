#pragma once
// The switches of kormctl's own copy of the application-log writer (see
// common/log/AppLogWriter.h): all off when the library loads, and nothing in
// the library turns them on. A program that wants kormctl's lines in
// Log/AppLog.txt and Log/ExceptionLog.txt turns them on here; the Log folder
// must exist, it is never created. Any thread.

// Each argument 1 (on) or 0 (off): the writer switch, the application-log
// switch, the exception-log switch. A line is written only when the writer
// switch and the switch of its log are both on.
void SetControlLogSwitches(int writer, int appLog, int exceptLog);

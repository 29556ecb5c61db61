/*
 * Sets the three switches of kormctl's application-log writer, any non-zero argument counting as
 * on.
 */
#include "controls/ControlLog.h"

#include "common/log/AppLogWriter.h"

void SetControlLogSwitches(int writer, int appLog, int exceptLog) {
  auto& switches = vantrel::applog::LibrarySwitches();
  switches.writer = writer != 0 ? 1 : 0;
  switches.appLog = appLog != 0 ? 1 : 0;
  switches.exceptLog = exceptLog != 0 ? 1 : 0;
}

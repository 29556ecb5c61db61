#pragma once
// The program's execute event "VANTREL_SQL_EXECUTE_EVENT": set while an SQL
// execution worker of any running copy (same user) is running. Any thread.

#include "platform/core/NamedEvent.h"

namespace vantrel::platform {

inline constexpr const char* kExecuteEventName = "VANTREL_SQL_EXECUTE_EVENT";

// The one execute event of this process, made unset on first use and kept
// for the life of the process. The worker sets and resets it; the editor tests it.
NamedEvent& ExecuteEvent();

}  // namespace vantrel::platform

#include "platform/core/ExecuteEvent.h"

namespace vantrel::platform {

NamedEvent& ExecuteEvent() {
  // Never destroyed: a worker may still reset it while static objects of the
  // ending process are torn down. The kernel releases the hold at exit.
  static NamedEvent* event = new NamedEvent(kExecuteEventName);
  return *event;
}

}  // namespace vantrel::platform

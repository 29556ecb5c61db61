/*
 * Looks up a target's command and update handlers by command number and runs them, returning
 * whether this target had one so that the router can go on to the next target; setting an empty
 * handler removes the entry rather than storing it.
 */
#include "platform/docview/CommandTarget.h"

#include <utility>

namespace vantrel::docview {

bool CommandTarget::OnCommand(int id) {
  const auto found = m_commandHandlers.find(id);
  if (found == m_commandHandlers.end()) {
    return false;
  }
  // A copy, so that a handler that replaces or removes itself keeps running
  // on a live function object.
  const CommandHandler handler = found->second;
  handler();
  return true;
}

bool CommandTarget::OnUpdateCommand(CommandState& state) {
  const auto found = m_updateHandlers.find(state.Id());
  if (found == m_updateHandlers.end()) {
    return false;
  }
  // Copied for the same reason as the command handler above.
  const UpdateHandler handler = found->second;
  handler(state);
  return true;
}

bool CommandTarget::HasCommandHandler(int id) const { return m_commandHandlers.contains(id); }

void CommandTarget::SetCommandHandler(int id, CommandHandler handler) {
  // An empty std::function is erased instead of stored, so HasCommandHandler never reports a
  // handler that could not run.
  if (handler) {
    m_commandHandlers[id] = std::move(handler);
  } else {
    m_commandHandlers.erase(id);
  }
}

void CommandTarget::SetUpdateHandler(int id, UpdateHandler handler) {
  if (handler) {
    m_updateHandlers[id] = std::move(handler);
  } else {
    m_updateHandlers.erase(id);
  }
}

}  // namespace vantrel::docview

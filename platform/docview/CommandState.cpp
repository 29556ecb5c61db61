/*
 * Records what an update handler decides; Enable also flags that a decision was made, so the
 * router stops applying its default.
 */
#include "platform/docview/CommandState.h"

namespace vantrel::docview {

void CommandState::Enable(bool enable) {
  m_enabled = enable;
  m_enableChanged = true;
}

void CommandState::SetCheck(int check) { m_check = check; }

void CommandState::SetText(const std::string& text) { m_text = text; }

}  // namespace vantrel::docview

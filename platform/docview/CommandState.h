#pragma once
// The state of one command while its update handler runs: the handler says
// whether the command is enabled, checked, and what its label reads. The
// command router collects these and applies them to the command's action and
// bound controls. UI thread only.

#include <optional>
#include <string>

namespace vantrel::docview {

class CommandState {
 public:
  explicit CommandState(int id) : m_id(id) {}

  // The command number being updated.
  int Id() const { return m_id; }

  // Enables or disables the command.
  void Enable(bool enable = true);
  // Sets the check mark: 0 clears it, any other value sets it.
  void SetCheck(int check = 1);
  // Replaces the command's label (with & mnemonics and an optional "\t" part
  // that menus show as the shortcut text).
  void SetText(const std::string& text);

  bool IsEnabled() const { return m_enabled; }
  // True once Enable was called; an update handler that never calls it leaves
  // the decision to the router (enabled exactly when a command handler exists).
  bool IsEnableChanged() const { return m_enableChanged; }
  const std::optional<int>& Check() const { return m_check; }
  const std::optional<std::string>& Text() const { return m_text; }

 private:
  int m_id;
  bool m_enabled = true;
  bool m_enableChanged = false;
  std::optional<int> m_check;
  std::optional<std::string> m_text;
};

}  // namespace vantrel::docview

#include "platform/docview/CommandRouter.h"

#include <algorithm>
#include <utility>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QWidget>

#include "platform/docview/CommandLabel.h"
#include "platform/docview/CommandTarget.h"

namespace vantrel::docview {

namespace {

// Sets the label on action: the text keeps its mnemonics and the tab part,
// which menus show in their shortcut column; tool bar buttons get the text
// without either.
void SetLabel(QAction& action, const std::string& label) {
  const CommandLabel parsed = CommandLabel::Parse(label);
  action.setText(QString::fromUtf8(label));
  action.setIconText(QString::fromUtf8(parsed.plainText));
}

}  // namespace

CommandRouter::CommandRouter(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {
  m_timer.setInterval(kRefreshIntervalMs);
  connect(&m_timer, &QTimer::timeout, this, &CommandRouter::UpdateCommandStates);
}

CommandRouter::~CommandRouter() = default;

QAction* CommandRouter::EnsureAction(int id) {
  Command& command = m_commands[id];
  if (command.action == nullptr) {
    auto* action = new QAction(this);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    if (m_window != nullptr) {
      m_window->addAction(action);
    }
    command.action = action;
  }
  return command.action;
}

QAction* CommandRouter::AddCommand(int id, const std::string& label, const std::string& prompt) {
  QAction* action = EnsureAction(id);
  SetLabel(*action, label);
  const auto [statusTip, toolTip] = CommandLabel::SplitPrompt(prompt);
  action->setStatusTip(QString::fromUtf8(statusTip));
  const std::string& tip = toolTip.empty() ? CommandLabel::Parse(label).plainText : toolTip;
  action->setToolTip(QString::fromUtf8(tip));
  return action;
}

QAction* CommandRouter::Action(int id) const {
  const auto found = m_commands.find(id);
  return found == m_commands.end() ? nullptr : found->second.action.data();
}

bool CommandRouter::AddAccelerator(int id, std::string_view keys) {
  const QList<QKeySequence> sequences = CommandLabel::ParseKeys(keys);
  if (sequences.isEmpty()) {
    return false;
  }
  QAction* action = EnsureAction(id);
  QList<QKeySequence> shortcuts = action->shortcuts();
  for (const QKeySequence& sequence : sequences) {
    if (!shortcuts.contains(sequence)) {
      shortcuts.append(sequence);
    }
  }
  action->setShortcuts(shortcuts);
  return true;
}

void CommandRouter::BindControl(int id, QWidget* control) {
  if (control == nullptr) {
    return;
  }
  m_commands[id].controls.emplace_back(control);
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    connect(button, &QAbstractButton::clicked, this, [this, id] { Execute(id); });
  }
}

void CommandRouter::UpdateBeforeShowing(QMenu* menu) {
  if (menu != nullptr) {
    connect(menu, &QMenu::aboutToShow, this, &CommandRouter::UpdateCommandStates);
  }
}

void CommandRouter::SetActiveViewSource(std::function<CommandTarget*()> source) {
  m_activeViewSource = std::move(source);
}

void CommandRouter::SetFrame(CommandTarget* frame) { m_frame = frame; }

void CommandRouter::SetApplication(CommandTarget* application) { m_application = application; }

std::vector<CommandTarget*> CommandRouter::Route() const {
  std::vector<CommandTarget*> route;
  const auto add = [&route](CommandTarget* target) {
    // The same object may be both the active view and the frame (a frame
    // without views); asking it twice would change nothing.
    if (target != nullptr && std::find(route.begin(), route.end(), target) == route.end()) {
      route.push_back(target);
    }
  };
  if (m_activeViewSource) {
    add(m_activeViewSource());
  }
  add(m_frame);
  add(m_application);
  return route;
}

CommandState CommandRouter::QueryState(int id) const {
  CommandState state(id);
  const std::vector<CommandTarget*> route = Route();
  for (CommandTarget* target : route) {
    if (target->OnUpdateCommand(state)) {
      break;
    }
  }
  if (!state.IsEnableChanged()) {
    const bool handled = std::any_of(route.begin(), route.end(),
                                     [id](const CommandTarget* target) { return target->HasCommandHandler(id); });
    state.Enable(handled);
  }
  return state;
}

bool CommandRouter::Execute(int id) {
  // A shortcut or a programmatic call may arrive between two refreshes, so
  // the state is checked now rather than trusted from the last tick.
  if (!QueryState(id).IsEnabled()) {
    return false;
  }
  // A handler may close the window and with it this router (a modal dialog
  // inside the handler can run the deferred deletion).
  const QPointer<CommandRouter> self(this);
  bool handled = false;
  for (CommandTarget* target : Route()) {
    if (target->OnCommand(id)) {
      handled = true;
      break;
    }
  }
  if (self != nullptr) {
    UpdateCommandStates();
  }
  return handled;
}

void CommandRouter::Apply(Command& command, const CommandState& state) {
  if (QAction* action = command.action.data()) {
    action->setEnabled(state.IsEnabled());
    if (state.Check().has_value()) {
      action->setCheckable(true);
      action->setChecked(*state.Check() != 0);
    }
    if (state.Text().has_value()) {
      SetLabel(*action, *state.Text());
    }
  }
  std::erase_if(command.controls, [](const QPointer<QWidget>& control) { return control == nullptr; });
  for (const QPointer<QWidget>& control : command.controls) {
    control->setEnabled(state.IsEnabled());
  }
}

void CommandRouter::UpdateCommandStates() {
  // Collect the ids first: an update handler must not add commands, but the
  // map must stay safe to walk if one does.
  std::vector<int> ids;
  ids.reserve(m_commands.size());
  for (const auto& entry : m_commands) {
    ids.push_back(entry.first);
  }
  for (int id : ids) {
    const CommandState state = QueryState(id);
    const auto found = m_commands.find(id);
    if (found != m_commands.end()) {
      Apply(found->second, state);
    }
  }
  emit CommandStatesUpdated();
}

void CommandRouter::Start() {
  UpdateCommandStates();
  m_timer.start();
}

void CommandRouter::Stop() { m_timer.stop(); }

}  // namespace vantrel::docview

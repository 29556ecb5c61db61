#pragma once
// The command layer of the main window: every command is a numbered QAction
// (label, status prompt, accelerators) that menus and toolbars show, and
// running a command asks the command targets in turn — the active view, then
// the frame, then the application — until one handles it.
//
// Command states (enabled, checked, label) come from the targets' update
// handlers, asked in the same order; the first target with an update handler
// decides. A handler that does not call Enable, or a command no target has an
// update handler for, is enabled exactly when some target has a command
// handler for it, so a command nobody handles shows disabled. States are
// refreshed on a 100 ms timer (once started) and after every command.
//
// UI thread only.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "platform/docview/CommandState.h"

class QAction;
class QMenu;
class QWidget;

namespace vantrel::docview {

class CommandTarget;

class CommandRouter : public QObject {
  Q_OBJECT

 public:
  // Interval of the refresh timer.
  static constexpr int kRefreshIntervalMs = 100;

  // window is the widget the accelerators work in (the main frame); every
  // command's action is added to it. It may be null (no accelerators).
  explicit CommandRouter(QWidget* window, QObject* parent = nullptr);
  ~CommandRouter() override;

  // Creates the action of command id, or relabels it when it exists, and
  // returns it (owned by the router). label is "text\tshortcut text": the
  // text with its & mnemonics becomes the action's text, the part after the
  // tab is what menus show as its shortcut; the key itself comes from
  // AddAccelerator, so a label may name a key that is not bound. prompt is
  // the status tip, optionally followed by "\n" and a tool tip.
  QAction* AddCommand(int id, const std::string& label, const std::string& prompt = {});

  // The action of command id, or null.
  QAction* Action(int id) const;

  // Binds keys (see CommandLabel::ParseKeys, e.g. "Ctrl+Enter") to command id,
  // creating an unlabelled action for a command that has no menu item. A
  // command may have several accelerators. Returns false, binding nothing,
  // when keys cannot be read.
  bool AddAccelerator(int id, std::string_view keys);

  // Makes control follow the enabled state of command id; a button also runs
  // the command when clicked (the selector bar's buttons). The router does not
  // own control and forgets it when it is destroyed.
  void BindControl(int id, QWidget* control);

  // Refreshes the command states just before menu opens, so a popup never
  // shows a state up to one tick old.
  void UpdateBeforeShowing(QMenu* menu);

  // The first target asked: source() is called for every command and state
  // refresh and may return null (no active view).
  void SetActiveViewSource(std::function<CommandTarget*()> source);
  // The second and third targets; null for none. They must outlive the router
  // or be reset to null before they go.
  void SetFrame(CommandTarget* frame);
  void SetApplication(CommandTarget* application);

  // Runs command id when it is enabled now: the first target whose command
  // handler takes it runs it. Then refreshes every command state. Returns true
  // when a handler ran; false when the command is disabled or nobody handles it.
  bool Execute(int id);

  // The state command id has now, from the targets' update handlers (see the
  // top of this file). Changes no action.
  CommandState QueryState(int id) const;

  // Asks the update handlers about every command and applies the results to
  // the actions and bound controls, then emits CommandStatesUpdated.
  void UpdateCommandStates();

  // Starts the refresh timer (refreshing at once) and stops it.
  void Start();
  void Stop();
  bool IsRunning() const { return m_timer.isActive(); }

 signals:
  // After each refresh of the command states; the frame hooks its idle-time
  // work here (enabling panes by the busy state).
  void CommandStatesUpdated();

 private:
  struct Command {
    QPointer<QAction> action;
    std::vector<QPointer<QWidget>> controls;
  };

  QAction* EnsureAction(int id);
  std::vector<CommandTarget*> Route() const;
  void Apply(Command& command, const CommandState& state);

  QPointer<QWidget> m_window;
  std::function<CommandTarget*()> m_activeViewSource;
  CommandTarget* m_frame = nullptr;
  CommandTarget* m_application = nullptr;
  std::map<int, Command> m_commands;
  QTimer m_timer;
};

}  // namespace vantrel::docview

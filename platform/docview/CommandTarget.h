#pragma once
// Something that handles commands: a view, the frame, the application. Each
// target keeps a table of command handlers (what a command does) and update
// handlers (whether it is available now); the command router asks the targets
// in turn and the first one that has a handler wins. Subclasses may also
// override the virtual functions, for example to handle a range of numbers.
// UI thread only.

#include <functional>
#include <unordered_map>

#include "platform/docview/CommandState.h"

namespace vantrel::docview {

class CommandTarget {
 public:
  using CommandHandler = std::function<void()>;
  using UpdateHandler = std::function<void(CommandState&)>;

  CommandTarget() = default;
  CommandTarget(const CommandTarget&) = delete;
  CommandTarget& operator=(const CommandTarget&) = delete;
  virtual ~CommandTarget() = default;

  // Runs the command handler of id. Returns false when this target has none.
  virtual bool OnCommand(int id);
  // Runs the update handler of state.Id(). Returns false when this target has none.
  virtual bool OnUpdateCommand(CommandState& state);
  // True when OnCommand(id) would handle id, without running anything.
  virtual bool HasCommandHandler(int id) const;

  // Sets (or, with an empty handler, removes) the command handler of id.
  // Other modules may add handlers to a target they do not own, the way the
  // administration commands live beside their dialogs but act on the frame.
  void SetCommandHandler(int id, CommandHandler handler);
  // Sets (or, with an empty handler, removes) the update handler of id.
  void SetUpdateHandler(int id, UpdateHandler handler);

 private:
  std::unordered_map<int, CommandHandler> m_commandHandlers;
  std::unordered_map<int, UpdateHandler> m_updateHandlers;
};

}  // namespace vantrel::docview

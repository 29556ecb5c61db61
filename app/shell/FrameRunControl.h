#pragma once
// Control over the SQL run and the session's connection that parts share:
// ending a run before the session is used, giving a run up with its
// session, noticing a lost connection, and running a command as the menus do.
// UI thread only.

#include <vector>

namespace ado {
struct FieldInfo;
}
namespace vantrel::docview {
class View;
}

class FrameRunControl {
 public:
  // Ends an SQL run in progress before the UI thread uses or replaces the
  // session. A run whose server does not answer within a short wait is
  // given up with its session (see OnSqlRunAbandoned); false then.
  virtual bool EndSqlRun() = 0;
  // A run was given up with the session it used: the frame takes a new,
  // unconnected session and goes to the disconnected state, logging reason.
  // sender, when given, is left out of the disconnect hint.
  virtual void OnSqlRunAbandoned(const char* reason, vantrel::docview::View* sender) = 0;
  // When the session's connection is gone, no worker uses the session and no
  // dialog is open: logs it and disconnects; true then. Otherwise nothing
  // happens.
  virtual bool OnConnectionLost() = 0;
  // The fields of the result the user's run shows, for the column page.
  virtual void ShowQueryFields(const std::vector<ado::FieldInfo>& fields) = 0;
  // Routes command id as the menus do; false when no target ran it.
  virtual bool ExecuteCommand(int id) = 0;
  // Refreshes which commands are available now, as after every command.
  virtual void UpdateCommandStates() = 0;

 protected:
  ~FrameRunControl() = default;
};

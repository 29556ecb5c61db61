#pragma once
// The lower right pane of the main window: one tab control with the property
// pages ("プロパティ"), the log ("Log") and, from index 2 on, the SQL editor
// tabs. It shows every log line of the frame, brings the log to the front when
// the settings ask for it, and answers the frame's questions at close. UI
// thread only.

#include <string>

#include <QWidget>

#include "platform/docview/View.h"

class CSqlEditCtrl;
class QPlainTextEdit;
class QTabWidget;

class CFuncTabView : public QWidget, public vantrel::docview::View {
  Q_OBJECT

 public:
  // Index of the property tab and of the log tab; SQL tabs follow.
  static constexpr int kPropertyTab = 0;
  static constexpr int kLogTab = 1;
  static constexpr int kFirstSqlTab = 2;

  explicit CFuncTabView(QWidget* parent = nullptr);

  // True when the window may close: no SQL tab holds unsaved text, or the user
  // agreed to close anyway.
  bool CheckUnsavedSql();
  // Enables or disables the editors of every SQL tab.
  void EnableSqlTabs(bool enable);

  QTabWidget* Tabs() const { return m_tabs; }
  QPlainTextEdit* LogEdit() const { return m_log; }
  // The log as shown (lines ended by CR LF).
  std::string LogText() const;

  void OnUpdate(vantrel::docview::View* sender, int hint, const std::string* object) override;

  // The editor's commands (run, format, edit) go to the selected tab's SQL
  // editor, when that tab holds one.
  bool OnCommand(int id) override;
  bool OnUpdateCommand(vantrel::docview::CommandState& state) override;
  bool HasCommandHandler(int id) const override;

 private:
  void AppendLog(const std::string& line);
  CSqlEditCtrl* CurrentSqlEdit() const;

  QTabWidget* m_tabs = nullptr;
  QPlainTextEdit* m_log = nullptr;
};

#pragma once
// The application object: where the program's files live, the settings
// record, the three remembered-name lists the login dialog offers, the
// version dialog and the command that starts another copy of the program.
// It is the last command target the frame's router asks (after the active
// view and the frame). Nothing is written to disk until something is saved,
// and the lists are not read until asked. One per process; UI thread only.

#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "app/shell/NameList.h"
#include "app/shell/Settings.h"
#include "platform/docview/CommandTarget.h"

class CMainFrame;
class FrameServices;

class CTolvaneApp : public vantrel::docview::CommandTarget {
 public:
  // An application on the process's base folder (vantrel::paths::BaseFolder()).
  CTolvaneApp();
  // An application whose files live in baseFolder (a '/' is added when
  // missing). From here on the temporaries of the process are recorded in the
  // journal of that folder.
  explicit CTolvaneApp(std::string baseFolder);
  ~CTolvaneApp() override;

  // The application object of the process: the one constructed last that
  // still exists, or null.
  static CTolvaneApp* Current();

  // Start-up: installs Qt's Japanese texts, creates the base folder and its
  // sql folder (0700) when missing, removes what writers killed earlier left
  // behind (temporaries the journal records, in any folder; unheld lock files
  // of the base folder), tells the user when something that is not a regular
  // file sits at a lock or journal path of the program, loads the settings,
  // creates the main frame with its views and shows it. False when the frame
  // could not be created.
  bool InitInstance();
  // The main frame from InitInstance until ExitInstance, or null.
  CMainFrame* MainFrame() const { return m_mainFrame.get(); }
  // The same window as the parts see it, or null.
  FrameServices* Services() const;

  // Reads the settings record from the settings file; missing keys give their defaults.
  void LoadSettings();
  // Writes all twelve keys of the settings record, creating the base folder
  // when needed. Errors are ignored.
  void SaveSettings();
  // The end of a run: destroys the main frame (its panes store their sizes),
  // then SaveSettings. Returns the exit code 0.
  int ExitInstance();

  // Fill one remembered-name list from its file (a missing file leaves it as it was).
  void LoadDBList();
  void LoadServerList();
  void LoadUserList();
  // Rewrite one list's file from the list. Errors are ignored.
  void SaveDBList();
  void SaveServerList();
  void SaveUserList();

  // Version information (command 57664): shows CAboutDlg modally over the main window.
  void OnAppAbout();
  // Command 32802: starts another copy of the program (the running
  // executable) through the shell's "open". Returns false when the
  // executable's path is unknown or it could not be started.
  bool OnNewInstance();

  // The window dialogs of the application are shown over (may be null).
  void SetMainWindow(QWidget* window) { m_mainWindow = window; }
  QWidget* MainWindow() const { return m_mainWindow; }

  CSettings& Settings() { return m_settings; }
  const CSettings& Settings() const { return m_settings; }

  std::vector<std::string>& DBNames() { return m_dbList.Names(); }
  std::vector<std::string>& ServerNames() { return m_serverList.Names(); }
  std::vector<std::string>& UserNames() { return m_userList.Names(); }

  // Folder of every file of the program, ending with '/'.
  const std::string& BaseFolder() const { return m_baseFolder; }
  const std::string& SettingsPath() const { return m_settingsPath; }
  const std::string& DBListPath() const { return m_dbList.Path(); }
  const std::string& ServerListPath() const { return m_serverList.Path(); }
  const std::string& UserListPath() const { return m_userList.Path(); }

 private:
  void SaveList(const CNameList& list);
  void RemoveLeftovers() const;
  void WarnAboutBlockedPaths() const;

  std::string m_baseFolder;
  std::string m_settingsPath;
  CSettings m_settings;
  CNameList m_dbList;
  CNameList m_serverList;
  CNameList m_userList;
  QPointer<QWidget> m_mainWindow;
  std::unique_ptr<CMainFrame> m_mainFrame;
  CTolvaneApp* m_previousCurrent = nullptr;
  std::string m_journalPath;
  std::string m_previousJournal;
};

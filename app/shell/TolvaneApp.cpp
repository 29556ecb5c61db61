#include "app/shell/TolvaneApp.h"

#include <utility>

#include "app/shell/AboutDlg.h"
#include "app/shell/CommandIds.h"
#include "app/shell/MainFrame.h"
#include "app/shell/QtTranslations.h"
#include "app/shell/TolvaneDoc.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/BaseFolder.h"
#include "platform/core/ExecuteEvent.h"
#include "platform/core/LargeAllocations.h"
#include "platform/core/ProtectedData.h"
#include "platform/core/SafeOpen.h"
#include "platform/core/TemporaryJournal.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"

namespace {

CTolvaneApp* g_currentApp = nullptr;

std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') {
    folder += '/';
  }
  return folder;
}

}  // namespace

CTolvaneApp::CTolvaneApp() : CTolvaneApp(vantrel::paths::BaseFolder()) {}

CTolvaneApp::CTolvaneApp(std::string baseFolder)
    : m_baseFolder(WithTrailingSlash(std::move(baseFolder))),
      m_settingsPath(m_baseFolder + "Vantrel.ini"),
      m_dbList(m_baseFolder + "DBList.dat"),
      m_serverList(m_baseFolder + "ServerList.dat"),
      m_userList(m_baseFolder + "UserList.dat"),
      m_previousCurrent(g_currentApp),
      m_journalPath(m_baseFolder + std::string(vantrel::files::TemporaryJournal::kFileName)) {
  g_currentApp = this;
  m_previousJournal = vantrel::files::TemporaryJournal::Use(m_journalPath);
  SetCommandHandler(ID_APP_ABOUT, [this] { OnAppAbout(); });
  SetCommandHandler(ID_APP_NEW_INSTANCE, [this] { OnNewInstance(); });
}

CTolvaneApp::~CTolvaneApp() {
  m_mainFrame.reset();
  if (g_currentApp == this) {
    g_currentApp = m_previousCurrent;
  }
  if (vantrel::files::TemporaryJournal::InUse() == m_journalPath) {
    vantrel::files::TemporaryJournal::Use(m_previousJournal);
  }
}

FrameServices* CTolvaneApp::Services() const { return m_mainFrame.get(); }

CTolvaneApp* CTolvaneApp::Current() { return g_currentApp; }

void CTolvaneApp::RemoveLeftovers() const {
  // Saves and exports cut short by a crash or a kill leave their temporary
  // files behind, exports in whatever folder the user chose.
  vantrel::files::TemporaryJournal(m_journalPath).RemoveAbandoned();
  vantrel::files::RemoveStaleTemporaries(m_baseFolder);
}

void CTolvaneApp::WarnAboutBlockedPaths() const {
  // These are never waited on or written through, and the program works on
  // without them (saves unlocked, temporaries unrecorded, passwords not
  // stored), so the user should know what stands in the way.
  const std::string paths[] = {vantrel::files::UpdateLock::LockPathOf(m_settingsPath), m_journalPath,
                               vantrel::platform::ExecuteEvent().LockPath(), vantrel::protect::KeyFilePath()};
  for (const std::string& path : paths) {
    if (vantrel::files::IsOccupiedByNonRegularFile(path)) {
      vantrel::ui::MessageBox(m_mainWindow, vantrel::files::NotRegularFileMessage(path), "",
                              vantrel::ui::MB_OK | vantrel::ui::MB_ICONEXCLAMATION);
    }
  }
}

bool CTolvaneApp::InitInstance() {
  vantrel::platform::KeepLargeAllocationsMapped();
  InstallQtTranslations();
  // An installed copy's folder does not exist on a fresh account; the lock
  // and journal files need it from the start, the SQL file choosers open in
  // its sql folder.
  vantrel::paths::EnsureFolder(m_baseFolder + "sql/");
  RemoveLeftovers();
  WarnAboutBlockedPaths();
  LoadSettings();
  auto frame = std::make_unique<CMainFrame>(*this);
  if (!frame->Create()) {
    return false;
  }
  m_mainFrame = std::move(frame);
  SetMainWindow(m_mainFrame.get());
  m_mainFrame->show();
  m_mainFrame->activateWindow();
  m_mainFrame->repaint();
  return true;
}

void CTolvaneApp::LoadSettings() { m_settings.Load(m_settingsPath); }

void CTolvaneApp::SaveSettings() {
  // The fallback base folder of an installed copy does not exist on a fresh account.
  vantrel::paths::EnsureFolder(m_baseFolder);
  m_settings.Save(m_settingsPath);
}

int CTolvaneApp::ExitInstance() {
  m_mainFrame.reset();
  SaveSettings();
  return 0;
}

void CTolvaneApp::LoadDBList() { m_dbList.Load(); }
void CTolvaneApp::LoadServerList() { m_serverList.Load(); }
void CTolvaneApp::LoadUserList() { m_userList.Load(); }

void CTolvaneApp::SaveDBList() { SaveList(m_dbList); }
void CTolvaneApp::SaveServerList() { SaveList(m_serverList); }
void CTolvaneApp::SaveUserList() { SaveList(m_userList); }

void CTolvaneApp::SaveList(const CNameList& list) {
  vantrel::paths::EnsureFolder(m_baseFolder);
  list.Save();
}

void CTolvaneApp::OnAppAbout() {
  CAboutDlg dialog(m_mainWindow);
  dialog.exec();
}

bool CTolvaneApp::OnNewInstance() {
  const std::string executable = vantrel::paths::ExecutablePath();
  if (executable.empty()) {
    return false;
  }
  return vantrel::ui::ShellOpen(executable);
}


#include "app/connection/ConnectionCommands.h"

#include <exception>
#include <new>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QPushButton>

#include "app/connection/DbListThread.h"
#include "app/connection/DbSelectBar.h"
#include "app/connection/LoginDlg.h"
#include "app/connection/OdbcType.h"
#include "app/shell/CommandIds.h"
#include "app/shell/FrameServices.h"
#include "app/shell/Hints.h"
#include "app/shell/StringResources.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "db/AdoDatabase.h"
#include "db/SqlNames.h"
#include "db/ado/Recordset.h"

namespace {

// Provider of a database file connection.
constexpr const char* kFileProvider = "Microsoft.Jet.OLEDB.4.0";

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

CConnectionCommands::CConnectionCommands(FrameServices& frame, CDbSelectBar* bar) : m_frame(frame), m_dbSelectBar(bar) {}

CConnectionCommands::~CConnectionCommands() = default;

bool CConnectionCommands::ConnectDatabase() {
  CTolvaneApp& app = m_frame.App();
  CSettings& settings = app.Settings();
  CLoginDlg::Inputs inputs{app.DBNames(),
                           app.ServerNames(),
                           app.UserNames(),
                           [&app] {
                             app.LoadDBList();
                             app.LoadServerList();
                             app.LoadUserList();
                           },
                           [&app] { app.SaveDBList(); },
                           [&app] { app.SaveServerList(); },
                           [&app] { app.SaveUserList(); },
                           settings.m_password,
                           settings.m_server,
                           settings.m_user,
                           settings.m_database,
                           settings.PasswordUnreadable()};
  CLoginDlg dialog(m_frame.Window(), std::move(inputs));
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  WaitCursor wait;
  // A session whose connection is gone is not connected to anything, even
  // before the frame has noticed.
  if (m_frame.GetDatabase()->IsConnected() && !m_frame.GetDatabase()->IsConnectionLost() && dialog.Server() == settings.m_server &&
      dialog.User() == settings.m_user && dialog.Database() == settings.m_database) {
    return true;
  }

  // The session is about to be replaced: a run in progress must not use it
  // meanwhile. One given up took the old session along; a new one connects.
  m_frame.EndSqlRun();
  settings.m_password = dialog.Password();
  settings.m_server = dialog.Server();
  settings.m_user = dialog.User();
  settings.m_database = dialog.Database();
  m_bDbSelectMode = false;

  int connected = 0;
  switch (dialog.TypeIndex()) {
    case CLoginDlg::kTypeSqlServer:
      m_bDbSelectMode = dialog.ChooseDatabase() != 0;
      if (m_bDbSelectMode) settings.m_database.clear();
      connected = m_frame.GetDatabase()->ConnectSqlServer(settings.m_server.c_str(), settings.m_user.c_str(),
                                               settings.m_password.c_str(), settings.m_database.c_str());
      break;
    case CLoginDlg::kTypeOdbc:
      m_frame.GetDatabase()->SetODBCType(OdbcTypeFromText(dialog.OdbcType()));
      connected = m_frame.GetDatabase()->ConnectODBC(settings.m_server.c_str(), settings.m_user.c_str(),
                                          settings.m_password.c_str(), settings.m_database.c_str());
      break;
    case CLoginDlg::kTypeAccess:
      connected = m_frame.GetDatabase()->ConnectAccess(settings.m_database.c_str(), kFileProvider);
      break;
    default:
      // The dialog refuses OK without a type; nothing to connect to.
      return false;
  }
  if (connected == 0) {
    m_frame.AddLog(m_frame.GetDatabase()->GetError());
    return false;
  }

  m_frame.GetDocument()->UpdateAllViews(nullptr, HINT_CONNECT);
  m_frame.GetDocument()->SetTitle("");
  if (m_bDbSelectMode) {
    StartDbListThread();
  } else {
    m_frame.GetDocument()->SetTitle(dialog.Database());
  }
  m_frame.AddLog("接続が完了しました");
  return true;
}

void CConnectionCommands::OnFileConnect() {
  const bool connected = ConnectDatabase();
  QWidget* refresh = m_dbSelectBar->Control(IDC_DBSELECT_REFRESH);
  refresh->setEnabled(connected);
  refresh->repaint();
}

void CConnectionCommands::OnFileDisconnect() {
  CSettings& settings = m_frame.App().Settings();
  settings.m_database.clear();
  settings.m_password.clear();
  settings.m_server.clear();
  settings.m_user.clear();
  if (!m_frame.EndSqlRun()) {
    // The connection went with the run given up.
    m_frame.AddLog("切断しました。");
    return;
  }
  if (m_frame.GetDatabase()->Close() != 0) {
    m_frame.GetDocument()->UpdateAllViews(nullptr, HINT_DISCONNECT);
    m_frame.AddLog("切断しました。");
    m_frame.GetDocument()->SetTitle(CTolvaneDoc::kDisconnectedTitle);
  } else {
    m_frame.AddLog(m_frame.GetDatabase()->GetError());
  }
}

bool CConnectionCommands::OnConnectionLost() {
  if (!m_frame.GetDatabase()->IsConnected() || m_frame.IsBusy() || m_frame.IsSqlRunHeld()) return false;
  // Timers also run inside a dialog or message box: the action that opened
  // it is still under way and may hold on to tree items or the session.
  if (QApplication::activeModalWidget() != nullptr) return false;
  if (!m_frame.GetDatabase()->IsConnectionLost()) return false;
  m_frame.AddLog(kConnectionLostText);
  OnFileDisconnect();
  if (m_frame.GetDatabase()->IsConnected()) {
    // The driver refused even to close a link that is gone: the session is
    // let go instead, so the frame is disconnected all the same.
    m_frame.OnSqlRunAbandoned("切断しました。", nullptr);
  }
  return true;
}

void CConnectionCommands::OnDbSelect() {
  if (!m_frame.GetDatabase()->IsConnected()) return;
  std::string name;
  if (!m_dbSelectBar->GetSelectedText(name)) return;
  if (name == m_frame.App().Settings().m_database) return;
  ChangeDatabase(name);
}

void CConnectionCommands::OnDbMaster() {
  if (!m_frame.GetDatabase()->IsConnected()) return;
  if (!m_dbSelectBar->SelectExact("master")) return;
  if (m_frame.App().Settings().m_database == "master") return;
  ChangeDatabase("master");
}

void CConnectionCommands::OnDbRefresh() {
  // The views and the list worker use the session: a run ends first (the
  // result view runs its query again once the list worker is done).
  if (!m_frame.EndSqlRun()) return;
  m_frame.GetDocument()->UpdateAllViews(nullptr, HINT_REFRESH_ALL);
  StartDbListThread();
}

void CConnectionCommands::ChangeDatabase(const std::string& name) {
  // The name comes from the server's list, but is still only ever a name.
  const sqlnames::QuoteStyle style = m_frame.IsSqlServerLike() || m_frame.GetDatabase()->DBType() == DB_ACCESS
                                         ? sqlnames::QuoteStyle::Brackets
                                         : sqlnames::QuoteStyle::DoubleQuotes;
  const std::string sql = "USE " + sqlnames::QuoteIdentifier(name, style, m_frame.GetDatabase()->IdentifierQuote());
  // One statement at a time on the session: a run in progress ends first.
  if (!m_frame.EndSqlRun()) return;
  {
    RecordsetPtr result = m_frame.GetDatabase()->ExecSQL(sql.c_str());
  }
  const std::string error = m_frame.GetDatabase()->GetError();
  if (!error.empty()) {
    m_frame.GetDocument()->SetTitle("");
    m_frame.AddLog(error.c_str());
    return;
  }
  m_frame.GetDocument()->SetTitle(name);
  m_frame.GetDocument()->UpdateAllViews(nullptr, HINT_CONNECT);
  m_frame.App().Settings().m_database = name;
  m_frame.AddLog(FormatText("データベース %s に接続しました。", name).c_str());
}

void CConnectionCommands::OnDbListEnd() {
  m_dbListThread.Finish();
  m_pDbListParam.reset();
}

void CConnectionCommands::StopDbListThread() {
  if (m_pDbListParam) m_pDbListParam->stop = true;
}

void CConnectionCommands::StartDbListThread() {
  if (m_pDbListParam != nullptr || m_dbListThread.IsHeld()) return;
  try {
    auto param = std::make_shared<DBLISTTHREADPARAM>();
    param->log = &m_frame;
    param->bar = m_dbSelectBar;
    param->database = m_frame.SharedDatabase();
    param->selectMode = m_bDbSelectMode;
    param->onEnd = [this] { OnDbListEnd(); };
    param->ownerAlive = m_alive;
    m_pDbListParam = param;
    std::string error;
    if (!m_dbListThread.Start([param] { DbListThreadProc(param.get()); }, &error)) {
      m_frame.AddLog(FormatStringResource(IDS_THREAD_CREATE_FAILED_DETAIL, error).c_str());
      m_pDbListParam.reset();
    }
  } catch (const std::exception& e) {
    m_frame.AddLog(FormatStringResource(IDS_THREAD_CREATE_FAILED_DETAIL, e.what()).c_str());
    m_pDbListParam.reset();
  } catch (...) {
    m_frame.AddLog(IDS_THREAD_CREATE_FAILED);
    m_pDbListParam.reset();
  }
}

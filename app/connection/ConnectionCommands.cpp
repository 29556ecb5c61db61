// The main frame's connection life: connect, disconnect, the database selector
// bar and the database-list worker.

#include <new>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QPushButton>

#include "app/connection/DbSelectBar.h"
#include "app/connection/LoginDlg.h"
#include "app/connection/OdbcType.h"
#include "app/execution/ResultView.h"
#include "app/shell/CommandIds.h"
#include "app/shell/Hints.h"
#include "app/shell/MainFrame.h"
#include "app/shell/StringResources.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "db/AdoDatabase.h"
#include "db/SqlNames.h"
#include "db/ado/Recordset.h"
#include "platform/docview/CommandRouter.h"
#include "platform/ui/UiThread.h"

namespace {

// Provider of a database file connection.
constexpr const char* kFileProvider = "Microsoft.Jet.OLEDB.4.0";

// Logged when ending a run meant giving up its connection.
constexpr const char* kRunAbandonedText = "サーバーが応答しないため、実行中のSQLを打ち切って接続を切断しました。";

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

bool CMainFrame::ConnectDatabase() {
  CSettings& settings = m_app.Settings();
  CLoginDlg::Inputs inputs{m_app.DBNames(),
                           m_app.ServerNames(),
                           m_app.UserNames(),
                           [this] {
                             m_app.LoadDBList();
                             m_app.LoadServerList();
                             m_app.LoadUserList();
                           },
                           [this] { m_app.SaveDBList(); },
                           [this] { m_app.SaveServerList(); },
                           [this] { m_app.SaveUserList(); },
                           settings.m_password,
                           settings.m_server,
                           settings.m_user,
                           settings.m_database,
                           settings.PasswordUnreadable()};
  CLoginDlg dialog(this, std::move(inputs));
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  WaitCursor wait;
  // A session whose connection is gone is not connected to anything, even
  // before the frame has noticed.
  if (m_database->IsConnected() && !m_database->IsConnectionLost() && dialog.Server() == settings.m_server &&
      dialog.User() == settings.m_user && dialog.Database() == settings.m_database) {
    return true;
  }

  // The session is about to be replaced: a run in progress must not use it
  // meanwhile. One given up took the old session along; a new one connects.
  EndSqlRun();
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
      connected = m_database->ConnectSqlServer(settings.m_server.c_str(), settings.m_user.c_str(),
                                               settings.m_password.c_str(), settings.m_database.c_str());
      break;
    case CLoginDlg::kTypeOdbc:
      m_database->SetODBCType(OdbcTypeFromText(dialog.OdbcType()));
      connected = m_database->ConnectODBC(settings.m_server.c_str(), settings.m_user.c_str(),
                                          settings.m_password.c_str(), settings.m_database.c_str());
      break;
    case CLoginDlg::kTypeAccess:
      connected = m_database->ConnectAccess(settings.m_database.c_str(), kFileProvider);
      break;
    default:
      // The dialog refuses OK without a type; nothing to connect to.
      return false;
  }
  if (connected == 0) {
    AddLog(m_database->GetError());
    return false;
  }

  m_document->UpdateAllViews(nullptr, HINT_CONNECT);
  m_document->SetTitle("");
  if (m_bDbSelectMode) {
    StartDbListThread();
  } else {
    m_document->SetTitle(dialog.Database());
  }
  AddLog("接続が完了しました");
  return true;
}

void CMainFrame::OnFileConnect() {
  const bool connected = ConnectDatabase();
  QWidget* refresh = m_dbSelectBar->Control(IDC_DBSELECT_REFRESH);
  refresh->setEnabled(connected);
  refresh->repaint();
}

void CMainFrame::OnFileDisconnect() {
  CSettings& settings = m_app.Settings();
  settings.m_database.clear();
  settings.m_password.clear();
  settings.m_server.clear();
  settings.m_user.clear();
  if (!EndSqlRun()) {
    // The connection went with the run given up.
    AddLog("切断しました。");
    return;
  }
  if (m_database->Close() != 0) {
    m_document->UpdateAllViews(nullptr, HINT_DISCONNECT);
    AddLog("切断しました。");
    m_document->SetTitle(CTolvaneDoc::kDisconnectedTitle);
  } else {
    AddLog(m_database->GetError());
  }
}

bool CMainFrame::OnConnectionLost() {
  if (!m_database->IsConnected() || IsBusy() || m_resultView->IsExecThreadHeld()) return false;
  // Timers also run inside a dialog or message box: the action that opened
  // it is still under way and may hold on to tree items or the session.
  if (QApplication::activeModalWidget() != nullptr) return false;
  if (!m_database->IsConnectionLost()) return false;
  AddLog(kConnectionLostText);
  OnFileDisconnect();
  if (m_database->IsConnected()) {
    // The driver refused even to close a link that is gone: the session is
    // let go instead, so the frame is disconnected all the same.
    OnSqlRunAbandoned("切断しました。");
  }
  return true;
}

void CMainFrame::OnDbSelect() {
  if (!m_database->IsConnected()) return;
  std::string name;
  if (!m_dbSelectBar->GetSelectedText(name)) return;
  if (name == m_app.Settings().m_database) return;
  ChangeDatabase(name);
}

void CMainFrame::OnDbMaster() {
  if (!m_database->IsConnected()) return;
  if (!m_dbSelectBar->SelectExact("master")) return;
  if (m_app.Settings().m_database == "master") return;
  ChangeDatabase("master");
}

void CMainFrame::OnDbRefresh() {
  // The views and the list worker use the session: a run ends first (the
  // result view runs its query again once the list worker is done).
  if (!EndSqlRun()) return;
  m_document->UpdateAllViews(nullptr, HINT_REFRESH_ALL);
  StartDbListThread();
}

bool CMainFrame::EndSqlRun() {
  if (m_resultView->StopSqlExecThread()) return true;
  OnSqlRunAbandoned(kRunAbandonedText);
  return false;
}

void CMainFrame::OnSqlRunAbandoned(const char* reason, vantrel::docview::View* sender) {
  RenewSession();
  CSettings& settings = m_app.Settings();
  settings.m_database.clear();
  settings.m_password.clear();
  settings.m_server.clear();
  settings.m_user.clear();
  m_document->UpdateAllViews(sender, HINT_DISCONNECT);
  m_document->SetTitle(CTolvaneDoc::kDisconnectedTitle);
  AddLog(reason);
}

void CMainFrame::RenewSession() {
  auto fresh = std::make_shared<CAdoDatabase>();
  fresh->Create();
  fresh->SetODBCType(m_database->GetODBCType());
  m_database = std::move(fresh);
}

void CMainFrame::ChangeDatabase(const std::string& name) {
  // The name comes from the server's list, but is still only ever a name.
  const sqlnames::QuoteStyle style = IsSqlServerLike() || m_database->DBType() == DB_ACCESS
                                         ? sqlnames::QuoteStyle::Brackets
                                         : sqlnames::QuoteStyle::DoubleQuotes;
  const std::string sql = "USE " + sqlnames::QuoteIdentifier(name, style);
  // One statement at a time on the session: a run in progress ends first.
  if (!EndSqlRun()) return;
  {
    RecordsetPtr result = m_database->ExecSQL(sql.c_str());
  }
  const std::string error = m_database->GetError();
  if (!error.empty()) {
    m_document->SetTitle("");
    AddLog(error.c_str());
    return;
  }
  m_document->SetTitle(name);
  m_document->UpdateAllViews(nullptr, HINT_CONNECT);
  m_app.Settings().m_database = name;
  AddLog(FormatText("データベース %s に接続しました。", name).c_str());
}

void CMainFrame::StartDbListThread() {
  if (m_pDbListParam != nullptr || m_dbListThread.IsHeld()) return;
  try {
    auto param = std::make_shared<DBLISTTHREADPARAM>();
    param->frame = this;
    param->document = m_document;
    param->database = m_database;
    param->selectMode = m_bDbSelectMode;
    param->frameAlive = m_alive;
    m_pDbListParam = param;
    std::string error;
    if (!m_dbListThread.Start([param] { DbListThreadProc(param.get()); }, &error)) {
      AddLog(FormatStringResource(IDS_THREAD_CREATE_FAILED_DETAIL, error).c_str());
      m_pDbListParam.reset();
    }
  } catch (const std::exception& e) {
    AddLog(FormatStringResource(IDS_THREAD_CREATE_FAILED_DETAIL, e.what()).c_str());
    m_pDbListParam.reset();
  } catch (...) {
    AddLog(IDS_THREAD_CREATE_FAILED);
    m_pDbListParam.reset();
  }
}

int CMainFrame::DbListThreadProc(DBLISTTHREADPARAM* param) {
  // The frame is reached only through calls to the UI thread, which are
  // dropped once the frame has given this worker up.
  CMainFrame* frame = param->frame;
  // Every way out ends with the end message.
  struct EndMessage {
    const DBLISTTHREADPARAM& param;
    ~EndMessage() { PostDbListEnd(param); }
  } endMessage{*param};

  if (!param->selectMode) return 0;
  SendLogText(frame, "データベース一覧を取得しています。");

  std::string selected;
  bool hadSelection = false;
  bool found = false;
  vantrel::ui::SendToUi([&] {
    CDbSelectBar* bar = frame->DbSelectBar();
    if (bar == nullptr) return;
    found = true;
    hadSelection = bar->GetSelectedText(selected);
    bar->ResetContent();
    bar->List()->setEnabled(false);
  });
  if (!found || param->stop.load()) return 0;

  CAdoDatabase* database = param->database.get();
  RecordsetPtr databases = database->GetDatabases();
  if (!databases) {
    SendLogText(frame, std::string(database->GetError()).c_str());
    return 0;
  }
  while (!databases->IsEOF() && !param->stop.load()) {
    const ado::Variant value = database->GetFieldValue(databases, "DATABASE_NAME");
    if (!value.IsNull()) {
      const std::string name = value.ToString();
      SendLogText(frame, FormatText("データベース %s を登録", name).c_str());
      vantrel::ui::SendToUi([&] { frame->DbSelectBar()->AddName(name); });
    }
    databases->MoveNext();
  }
  databases->Close();
  if (param->stop.load()) return 0;

  vantrel::ui::SendToUi([&] {
    CDbSelectBar* bar = frame->DbSelectBar();
    if (hadSelection) bar->SelectString(0, selected);
    bar->List()->setEnabled(true);
  });
  SendLogText(frame, "データベース一覧を取得しました。");
  return 0;
}

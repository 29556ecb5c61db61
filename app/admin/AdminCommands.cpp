/*
 * Runs the backup, restore and drop commands: each asks its dialog, ends any SQL run on the
 * session, logs the statement built by the admin helpers, then hands it to RunServerStatement.
 * RunServerStatement executes it on m_serverStatementThread while a local event loop keeps the
 * window responsive. Optional before and after steps travel with the statement onto the worker, so
 * the file copies of a backup or restore happen off the UI thread. On success a command restarts
 * the connection's database-list thread so the selector sees the change. A false result means the
 * window went away, and each caller returns at once.
 */
#include "app/admin/AdminCommands.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "app/admin/AdminStatements.h"
#include "app/admin/BackupDlg.h"
#include "app/admin/DatabaseEraserDlg.h"
#include "app/admin/RestoreDlg.h"
#include "app/connection/ConnectionCommands.h"
#include "app/connection/DbSelectBar.h"
#include "app/shell/FrameServices.h"
#include "app/shell/StringResources.h"
#include "app/shell/TolvaneDoc.h"
#include "db/AdoDatabase.h"
#include "platform/ui/UiThread.h"

namespace {

namespace fs = std::filesystem;

// Copies from to to unless to exists; true when this call made the copy.
// Failures are not reported: the statement tells whether the server found
// what it needs.
bool CopyIfAbsent(const std::string& from, const std::string& to) {
  // The error_code overloads keep filesystem failures from throwing on the worker. An exists()
  // failure reads as false, so the copy is still tried.
  std::error_code error;
  if (fs::exists(fs::path(to), error)) return false;
  // skip_existing also covers a file created between the check and the copy. copy_file then
  // returns false, so the caller does not treat that file as its own.
  return fs::copy_file(fs::path(from), fs::path(to), fs::copy_options::skip_existing, error) && !error;
}

}  // namespace

CAdminCommands::CAdminCommands(FrameServices& frame, CConnectionCommands& connection)
    : m_frame(frame), m_connection(connection) {}

bool CAdminCommands::RunServerStatement(const std::string& sql, std::string& error, std::function<void()> before,
                                    std::function<void()> after) {
  // Shared with the worker through a shared_ptr, so it stays valid when this call returns false
  // and leaves the worker running.
  struct Outcome {
    std::atomic<bool> done{false};
    std::string error;
  };
  auto outcome = std::make_shared<Outcome>();
  // The lambda holds its own reference to the session, which keeps it alive for the worker even if
  // the window lets go of it.
  const std::shared_ptr<CAdoDatabase> database = m_frame.SharedDatabase();
  std::string startError;
  const bool started = m_serverStatementThread.Start(
      [database, outcome, sql, before = std::move(before), after = std::move(after)] {
        if (before) before();
        {
          // The returned recordset is not used. Its scope ends here, so it is released before the
          // error is read and before the after step runs.
          RecordsetPtr unread = database->ExecSQL(sql.c_str());
        }
        outcome->error = database->GetError();
        if (after) after();
        // done is set only after the after step, so once the UI thread sees done, the file work
        // has ended and outcome->error is written.
        outcome->done = true;
        // Wakes the waiting loop below.
        vantrel::ui::PostToUi([] {});
      },
      &startError);
  // A start failure comes back as true with the error text, so the caller logs it as a failed
  // statement instead of stopping.
  if (!started) {
    error = FormatStringResource(IDS_THREAD_CREATE_FAILED_DETAIL, startError);
    return true;
  }
  // The held worker now marks the session busy, so the command states are refreshed before
  // waiting.
  m_frame.UpdateCommandStates();
  // WaitForMoreEvents sleeps until an event arrives; the empty post from the worker is that event
  // once done is set. The loop also ends if the window's shutdown released the worker.
  while (m_serverStatementThread.IsHeld() && !outcome->done.load()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // The window closed meanwhile and finished or gave up the statement.
  if (!m_serverStatementThread.IsHeld() || m_frame.IsStopping()) return false;
  // Finish releases the worker, so IsServerStatementRunning turns false before the states are
  // refreshed again.
  m_serverStatementThread.Finish();
  m_frame.UpdateCommandStates();
  error = outcome->error;
  return true;
}

void CAdminCommands::OnBackupDatabase() {
  // Only one server statement runs at a time; the command does nothing while one is held.
  if (IsServerStatementRunning()) return;
  CBackupDlg dialog(m_frame.Window(), m_frame.GetDocument()->GetTitle());
  if (dialog.exec() != QDialog::Accepted) return;
  const std::string database = dialog.DatabaseName();
  const std::string path = dialog.BackupPath();

  // The session must be free of the running SQL. When EndSqlRun returns false the command stops
  // here, after the dialog, with nothing run.
  if (!m_frame.EndSqlRun()) return;
  const std::string sql = admin::BackupStatement(database, path);
  m_frame.AddLog(FormatText("\r\nデータベース %s をバックアップします\r\n", database).c_str());
  m_frame.AddLog(FormatStringResource(IDS_SQL_LOG_FORMAT, sql).c_str());
  // The old file is kept beside, once: the server may overwrite it.
  auto keepOld = [path] {
    std::error_code error;
    if (!path.empty() && fs::exists(fs::path(path), error)) CopyIfAbsent(path, path + ".bak");
  };
  std::string failure;
  if (!RunServerStatement(sql, failure, keepOld)) return;
  if (!failure.empty()) {
    m_frame.AddLog(failure.c_str());
    m_frame.AddLog(FormatText("%s のバックアップに失敗しました。", database).c_str());
    return;
  }
  // The list is refreshed only after a backup that succeeded.
  m_connection.StartDbListThread();
  m_frame.AddLog(FormatText("%s のバックアップを完了しました。", database).c_str());
}

void CAdminCommands::OnRestoreDatabase() {
  if (IsServerStatementRunning()) return;
  CRestoreDlg dialog(m_frame.Window());
  if (dialog.exec() != QDialog::Accepted) return;
  const std::string database = dialog.DatabaseName();
  // The working copy, data file and log file all go into the chosen folder and are named after the
  // target database.
  const admin::RestorePlan plan =
      admin::MakeRestorePlan(dialog.BackupFile(), database, dialog.RestoreFolder());

  if (!m_frame.EndSqlRun()) return;
  const std::string sql = admin::RestoreStatement(database, plan);
  m_frame.AddLog(FormatText("\r\n%s を復元します\r\n", database).c_str());
  m_frame.AddLog(FormatStringResource(IDS_SQL_LOG_FORMAT, sql).c_str());
  // The copy and its removal run beside the statement, as a backup file may
  // be large. Only a working copy made here is removed afterwards: a file
  // that already had its name (the backup itself, for one) is the user's.
  auto madeCopy = std::make_shared<bool>(false);
  // Runs on the worker before the statement. madeCopy records whether this run created the working
  // copy, so that only such a copy is removed later.
  auto copy = [madeCopy, from = dialog.BackupFile(), to = plan.workingCopy] { *madeCopy = CopyIfAbsent(from, to); };
  auto removeCopy = [madeCopy, to = plan.workingCopy] {
    std::error_code error;
    // The error_code overload keeps a failed removal silent.
    if (*madeCopy) fs::remove(fs::path(to), error);
  };
  std::string failure;
  // removeCopy runs on the worker after the statement, also when this call then returns false
  // because the window went away.
  if (!RunServerStatement(sql, failure, copy, removeCopy)) return;
  if (!failure.empty()) {
    m_frame.AddLog(failure.c_str());
    m_frame.AddLog(FormatText("%s の復元に失敗しました。", database).c_str());
    return;
  }
  m_connection.StartDbListThread();
  m_frame.AddLog(FormatText("%s の復元を完了しました。", database).c_str());
}

void CAdminCommands::OnDropDatabase() {
  if (IsServerStatementRunning()) return;
  // Without the selector bar there are no names to hand to the dialog.
  if (m_connection.DbSelectBar() == nullptr) return;
  // The dialog may ask the session for the list.
  if (!m_frame.EndSqlRun()) return;
  // When the bar's names are empty, the dialog queries the session itself.
  CDatabaseEraserDlg dialog(m_frame.Window(), m_frame.GetDatabase(), m_connection.DbSelectBar()->Names());
  if (dialog.exec() != QDialog::Accepted) return;
  // The statements run one by one in list order. A failure is logged and the loop goes on with the
  // next name; only a closed window stops it.
  for (const std::string& name : dialog.DatabaseNames()) {
    m_frame.AddLog(FormatText("\r\nデータベース %s を削除します\r\n", name).c_str());
    const std::string sql = admin::DropStatement(name);
    m_frame.AddLog(FormatStringResource(IDS_SQL_LOG_FORMAT, sql).c_str());
    std::string failure;
    if (!RunServerStatement(sql, failure)) return;
    if (!failure.empty()) m_frame.AddLog(failure.c_str());
  }
  // The list is refreshed once after every drop has run, including those that failed.
  m_connection.StartDbListThread();
}

// The commands on the object tree's selected node: table export, dropping a
// stored procedure, deleting an SQL file and opening a folder.

#include <cerrno>
#include <memory>
#include <string>

#include <unistd.h>

#include <QTreeWidget>

#include "app/browser/ExportDisplay.h"
#include "app/browser/ExportPrompts.h"
#include "app/browser/ObjectNames.h"
#include "app/browser/ObjectTreeCtrl.h"
#include "app/browser/TableExport.h"
#include "app/browser/TolvaneView.h"
#include "app/shell/FrameServices.h"
#include "app/shell/StringResources.h"
#include "app/shell/TolvaneApp.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "kormlib/DebugSupport.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"

// Exports only a direct child of the table or system table root, and only while the session is
// free and the frame is not stopping.
void CTolvaneView::ExportTable(ExportFormat format) {
  QTreeWidgetItem* item = m_tree->currentItem();
  QTreeWidgetItem* parent = item == nullptr ? nullptr : item->parent();
  if (parent == nullptr || (parent != m_hTables && parent != m_hSystemTables)) return;
  FrameServices* frame = Frame();
  if (frame == nullptr || !IsSessionFree() || frame->IsStopping()) return;
  CAdoDatabase* database = frame->GetDatabase();
  // The rows are queried before the file is chosen, so a failing query is logged without asking
  // for a path.
  RecordsetPtr rows = database->OpenRecordSet(SelectAllSql(item->text(0).toStdString(), QuoteStyle(), IdentifierQuote()).c_str());
  if (!rows) {
    frame->AddLog(database->GetError());
    return;
  }

  const vantrel::ui::FileChooserRequest request = ExportFileRequest(format, this, frame->App().BaseFolder());
  const std::optional<std::string> chosen = vantrel::ui::ChooseFile(request);
  if (!chosen) return;

  const std::string path = *chosen;
  std::string error;
  // The progress callback gets the running count of written rows. The end callback keeps its own
  // copy of path for the message after the export finishes.
  const bool started = m_export.Start(
      frame->SharedDatabase(), rows, format, path,
      [frame](long written) { frame->SetStatusMessage(ExportProgressText(written).c_str()); },
      [this, path](const CTableExportJob::Outcome& outcome) { OnExportEnd(outcome, path); }, &error);
  if (!started) {
    // The job did not start, so the record set is closed here and the display is never begun.
    rows->Close();
    frame->AddLog(FormatStringResource(IDS_THREAD_CREATE_FAILED_DETAIL, error).c_str());
    return;
  }
  // The display starts only after a successful start; its stop action goes through StopExport.
  m_exportDisplay.Begin(*frame, [this] { StopExport(); });
}

void CTolvaneView::StopExport() {
  // Does nothing when no export runs or a stop was already asked for.
  if (!CanStopExport()) return;
  m_export.Stop();
  // Command states are refreshed so the stop command shows as unavailable at once.
  if (FrameServices* frame = Frame()) frame->UpdateCommandStates();
}

bool CTolvaneView::EndExport(CWorkerThread::Clock::time_point deadline) {
  if (!m_export.IsRunning()) return true;
  // The display stops listening before the wait, so it does not react while the export ends.
  m_exportDisplay.StopListening();
  return m_export.End(deadline);
}

void CTolvaneView::OnExportEnd(const CTableExportJob::Outcome& outcome, const std::string& path) {
  FrameServices* frame = Frame();
  // The display is ended even without a frame.
  m_exportDisplay.End(frame);
  if (frame == nullptr) return;
  // Checked in this order: a given-up session, then a user stop, then a write failure. A
  // successful export shows nothing here.
  if (outcome.sessionGivenUp) {
    frame->OnSqlRunAbandoned(kExportStopUnansweredText, nullptr);
  } else if (outcome.stopped) {
    frame->AddLog(kExportStoppedText);
  } else if (!outcome.written) {
    const std::string message = ExportWriteFailedText(path);
    vantrel::ui::MessageBox(this, message + "\n" + outcome.error, "", vantrel::ui::MB_OK | vantrel::ui::MB_ICONERROR);
    frame->AddLog((message + " : " + outcome.error).c_str());
  }
}

void CTolvaneView::DropSelectedProcedure() {
  QTreeWidgetItem* item = m_tree->currentItem();
  // Only direct children of the procedures root can be dropped.
  if (item == nullptr || item->parent() != m_hProcedures) return;
  FrameServices* frame = Frame();
  if (frame == nullptr || !IsSessionFree()) return;
  CAdoDatabase* database = frame->GetDatabase();
  // Whatever record set comes back is released at once.
  database->ExecSQL(DropProcedureSql(item->text(0).toStdString(), QuoteStyle(), IdentifierQuote()).c_str());
  const std::string error = database->GetError();
  // A non-empty error text after the statement is shown; the tree is refreshed either way.
  if (!error.empty()) vantrel::ui::MessageBox(this, error, "", vantrel::ui::MB_OK);
  m_tree->CancelSearch();
  RefreshTree();
}

void CTolvaneView::DeleteSelectedSqlFile() {
  std::string path;
  if (!GetSelectedSqlFile(path)) return;
  if (vantrel::ui::MessageBox(this, FormatText("%s を削除しますか？", path), "", vantrel::ui::MB_OKCANCEL) !=
      vantrel::ui::IDOK) {
    return;
  }
  if (unlink(path.c_str()) != 0) {
    // errno is saved before any call that could overwrite it.
    const int saved = errno;
    vantrel::ui::MessageBox(this,
                            FormatText("%s の削除に失敗しました", path) + "\n" + CDebugSupport::GetLastErrorText(saved),
                            "", vantrel::ui::MB_OK);
  }
  // Only the files changed: the database groups keep their state, and a run
  // in progress keeps the session to itself.
  m_tree->CancelSearch();
  // The group is refilled even when the delete failed.
  RefreshSqlFiles();
}

void CTolvaneView::OpenInExplorer() {
  std::string path;
  if (!GetSelectedSqlPath(path)) return;
  std::string file;
  if (path.find('.') != std::string::npos && GetSelectedSqlFile(file)) {
    // A file is replaced by its folder, so ".../sql/a/b.sql" opens ".../sql/a"; folders and the
    // root are opened as they are.
    path = path.substr(0, path.rfind('/'));
  }
  vantrel::ui::ShellOpen(path);
}

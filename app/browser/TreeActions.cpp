// The commands on the object tree's selected node: table export, dropping a
// stored procedure, deleting an SQL file and opening a folder.

#include <cerrno>
#include <chrono>

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTreeWidget>

#include "app/browser/ObjectNames.h"
#include "app/browser/ObjectTreeCtrl.h"
#include "app/browser/TableExport.h"
#include "app/browser/TolvaneView.h"
#include "app/shell/FrameServices.h"
#include "app/shell/StringResources.h"
#include "app/shell/TolvaneApp.h"
#include "controls/ProgressStatusBar.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "kormlib/DebugSupport.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"

namespace {

// How often a running export lets the window paint.
constexpr std::chrono::milliseconds kPaintInterval{40};

// Keeps the window from closing while an export holds the session: the
// export lets the window paint, and a close then would free the session
// under it. The user closes the window once the export has ended.
class CloseBlocker : public QObject {
 public:
  explicit CloseBlocker(QObject* window) : m_window(window) { m_window->installEventFilter(this); }
  ~CloseBlocker() override { m_window->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_window && event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    return false;
  }

 private:
  QObject* m_window;
};

}  // namespace

void CTolvaneView::ExportTable(ExportFormat format) {
  QTreeWidgetItem* item = m_tree->currentItem();
  QTreeWidgetItem* parent = item == nullptr ? nullptr : item->parent();
  if (parent == nullptr || (parent != m_hTables && parent != m_hSystemTables)) return;
  FrameServices* frame = Frame();
  if (frame == nullptr || !IsSessionFree()) return;
  CAdoDatabase* database = frame->GetDatabase();
  RecordsetPtr rows = database->OpenRecordSet(SelectAllSql(item->text(0).toStdString(), QuoteStyle()).c_str());
  if (!rows) {
    frame->AddLog(database->GetError());
    return;
  }

  vantrel::ui::FileChooserRequest request;
  request.parent = this;
  request.save = true;
  request.initialFolder = frame->App().BaseFolder();
  request.overwritePrompt = true;
  if (format == ExportFormat::Csv) {
    request.filters = {{"CSV形式(*.csv)", "*.csv"}, {"すべてのファイル(*.*)", "*.*"}};
    request.initialFileName = "*.csv";
    request.defaultExtension = "csv";
  } else {
    request.filters = {{"HTML形式(*.htm;*.html)", "*.htm;*.html"}, {"すべてのファイル(*.*)", "*.*"}};
    request.initialFileName = "*.htm;*.html";
    request.defaultExtension = "html";
  }
  const std::optional<std::string> chosen = vantrel::ui::ChooseFile(request);
  if (!chosen) return;

  // Written in blocks on this thread with the user's input held back, so
  // nothing else reaches the session meanwhile; the window keeps painting
  // and the status bar shows how far the export has come.
  CProgressStatusBar* statusBar = frame->ProgressStatusBar();
  if (statusBar != nullptr) {
    statusBar->SetRange32(0, 0);
    statusBar->ShowProgressBar(0);
  }
  CloseBlocker blocker(frame->Window());
  auto lastPaint = std::chrono::steady_clock::now();
  const auto progress = [&](long written) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPaint < kPaintInterval) return true;
    lastPaint = now;
    frame->SetStatusMessage(FormatText("エクスポートしています... %s 行", std::to_string(written)).c_str());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
  };
  std::string error;
  const bool written = ExportRecordset(rows, format, *chosen, progress, &error);
  rows->Close();
  if (statusBar != nullptr) statusBar->ShowProgressBar(-1);
  frame->SetStatusMessage("");
  if (!written) {
    const std::string message = FormatText("%s の書き込みに失敗しました", *chosen);
    vantrel::ui::MessageBox(this, message + "\n" + error, "", vantrel::ui::MB_OK | vantrel::ui::MB_ICONERROR);
    frame->AddLog((message + " : " + error).c_str());
  }
}

void CTolvaneView::DropSelectedProcedure() {
  QTreeWidgetItem* item = m_tree->currentItem();
  if (item == nullptr || item->parent() != m_hProcedures) return;
  FrameServices* frame = Frame();
  if (frame == nullptr || !IsSessionFree()) return;
  CAdoDatabase* database = frame->GetDatabase();
  // Whatever record set comes back is released at once.
  database->ExecSQL(DropProcedureSql(item->text(0).toStdString(), QuoteStyle()).c_str());
  const std::string error = database->GetError();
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
    const int saved = errno;
    vantrel::ui::MessageBox(this,
                            FormatText("%s の削除に失敗しました", path) + "\n" + CDebugSupport::GetLastErrorText(saved),
                            "", vantrel::ui::MB_OK);
  }
  // Only the files changed: the database groups keep their state, and a run
  // in progress keeps the session to itself.
  m_tree->CancelSearch();
  RefreshSqlFiles();
}

void CTolvaneView::OpenInExplorer() {
  std::string path;
  if (!GetSelectedSqlPath(path)) return;
  std::string file;
  if (path.find('.') != std::string::npos && GetSelectedSqlFile(file)) {
    path = path.substr(0, path.rfind('/'));
  }
  vantrel::ui::ShellOpen(path);
}

// The main frame's reproduction generator: the command that asks for the
// tables, procedures and options, the worker that builds the script, and the
// dialog that shows it at the end.

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "app/admin/GenerateSqlDlg.h"
#include "app/admin/GenerateSqlThread.h"
#include "app/admin/GeneratedSqlDlg.h"
#include "app/shell/MainFrame.h"
#include "app/shell/StringResources.h"
#include "db/AdoDatabase.h"
#include "db/TableInfo.h"
#include "db/ado/Recordset.h"
#include "platform/docview/CommandRouter.h"
#include "platform/ui/UiThread.h"

void CMainFrame::OnGenerateSql() {
  if (m_generateThread.IsHeld()) return;
  // The catalog queries below use the session.
  if (!EndSqlRun()) return;
  if (!m_database->IsConnected()) return;
  RecordsetPtr tables = m_database->GetTables(nullptr);
  if (!tables || tables->RecordCount() == 0) return;

  CGenerateSqlDlg dialog(this);
  while (!tables->IsEOF()) {
    const ado::Variant name = m_database->GetFieldValue(tables, "TABLE_NAME");
    if (!name.IsNull()) {
      const std::string text = name.ToString();
      const tagTABLEINFO* info = m_database->GetTableInfo(text.c_str());
      if (info != nullptr && info->nKind == TABLE_KIND_TABLE) dialog.m_arrTableNames.push_back(text);
    }
    tables->MoveNext();
  }
  tables->Close();
  if (RecordsetPtr procedures = m_database->GetProcedures()) {
    while (!procedures->IsEOF()) {
      const ado::Variant name = m_database->GetFieldValue(procedures, "name");
      if (!name.IsNullOrEmpty() && !name.ToString().empty()) dialog.m_arrProcedureNames.push_back(name.ToString());
      procedures->MoveNext();
    }
  }

  if (dialog.exec() != QDialog::Accepted) return;
  m_bIgnoreIdentity = dialog.m_bIgnoreIdentity;
  m_bAllNullable = dialog.m_bAllNullable;
  m_bOutputProcedures = dialog.m_bOutputProcedures;
  m_arrGenerateTables = dialog.m_arrTableNames;
  m_arrGenerateProcedures.clear();
  if (m_bOutputProcedures) m_arrGenerateProcedures = dialog.m_arrProcedureNames;
  if (m_generateThread.IsHeld()) return;

  try {
    auto param = std::make_shared<GENERATESQLPARAM>();
    param->frame = this;
    param->database = m_database;
    param->tables = m_arrGenerateTables;
    param->procedures = m_arrGenerateProcedures;
    param->options = {m_bIgnoreIdentity, m_bAllNullable, m_bOutputProcedures};
    param->frameAlive = m_alive;
    m_pGenerateParam = param;
    std::string error;
    if (!m_generateThread.Start([param] { GenerateSqlThreadProc(param.get()); }, &error)) {
      AddLog(FormatStringResource(IDS_THREAD_CREATE_FAILED_DETAIL, error).c_str());
      m_pGenerateParam.reset();
    }
  } catch (const std::exception& e) {
    AddLog(FormatStringResource(IDS_THREAD_CREATE_FAILED_DETAIL, e.what()).c_str());
    m_pGenerateParam.reset();
  }
  m_router->UpdateCommandStates();
}

int CMainFrame::GenerateSqlThreadProc(GENERATESQLPARAM* param) {
  CMainFrame* frame = param->frame;
  std::weak_ptr<int> alive = param->frameAlive;
  // Posted as the worker's last act; the script travels with it. Without a
  // connection the frame keeps the text it has.
  auto end = [frame, alive](std::shared_ptr<std::string> script) {
    vantrel::ui::PostToUi([frame, alive, script] {
      if (!alive.lock()) return;
      frame->m_pGenerateParam.reset();
      if (script) frame->m_strGeneratedSql = std::move(*script);
      // A window that is closing finishes the worker itself and shows nothing.
      if (frame->IsStopping()) return;
      frame->OnGenerateEnd();
    });
  };
  if (!param->database->IsConnected()) {
    end(nullptr);
    return 0;
  }
  auto script = std::make_shared<std::string>();
  try {
    admin::SqlScriptGenerator generator(
        *param->database, param->options,
        [frame](bool log, const std::string& text) {
          vantrel::ui::SendToUi([frame, log, &text] { frame->OnThreadMessage(log ? 1 : 0, text.c_str()); });
        },
        &param->stop);
    generator.Generate(param->tables, param->procedures, *script);
  } catch (const std::exception& e) {
    // Memory ran out or a call to the UI failed: what was built so far is shown.
    vantrel::ui::SendToUi([frame, &e] { frame->OnThreadMessage(1, (std::string("Error : ") + e.what()).c_str()); });
  }
  end(std::move(script));
  return 0;
}

void CMainFrame::StopGenerator() {
  if (m_pGenerateParam) m_pGenerateParam->stop = true;
}

void CMainFrame::ShowGeneratedSql() {
  CGeneratedSqlDlg dialog(this, m_strGeneratedSql);
  dialog.exec();
}

/*
 * Drives the reproduction SQL generator. OnGenerateSql reads table and procedure names from the
 * session's catalog into the dialog, stores the chosen options, and starts GenerateSqlThreadProc
 * on m_generateThread with a shared GENERATESQLPARAM. The worker runs admin::SqlScriptGenerator,
 * sending its log lines to the UI, and posts one end message that carries the script. That message
 * clears the param, stores the script and, unless the window is stopping, calls OnGenerateEnd,
 * which finishes the worker and runs m_showGeneratedSql. The weak reference to m_alive lets a late
 * end message find the command gone and do nothing.
 */
#include "app/admin/GenerateSqlCommand.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "app/admin/GenerateSqlDlg.h"
#include "app/admin/GenerateSqlThread.h"
#include "app/admin/GeneratedSqlDlg.h"
#include "app/shell/FrameServices.h"
#include "app/shell/StringResources.h"
#include "db/AdoDatabase.h"
#include "db/TableInfo.h"
#include "db/ado/Recordset.h"
#include "platform/ui/UiThread.h"

CGenerateSqlCommand::CGenerateSqlCommand(FrameServices& frame)
    : m_showGeneratedSql([](CGenerateSqlCommand& command) { command.ShowGeneratedSql(); }), m_frame(frame) {}

CGenerateSqlCommand::~CGenerateSqlCommand() = default;

void CGenerateSqlCommand::OnGenerateSql() {
  // Only one generator runs at a time.
  if (m_generateThread.IsHeld()) return;
  // The catalog queries below use the session.
  if (!m_frame.EndSqlRun()) return;
  CAdoDatabase* database = m_frame.GetDatabase();
  if (!database->IsConnected()) return;
  RecordsetPtr tables = database->GetTables(nullptr);
  // With no tables the command stops, even if there are procedures.
  if (!tables || tables->RecordCount() == 0) return;

  CGenerateSqlDlg dialog(m_frame.Window());
  while (!tables->IsEOF()) {
    const ado::Variant name = database->GetFieldValue(tables, "TABLE_NAME");
    if (!name.IsNull()) {
      const std::string text = name.ToString();
      const tagTABLEINFO* info = database->GetTableInfo(text.c_str());
      // Only entries of kind TABLE_KIND_TABLE are offered; names without table info are skipped.
      if (info != nullptr && info->nKind == TABLE_KIND_TABLE) dialog.m_arrTableNames.push_back(text);
    }
    tables->MoveNext();
  }
  // The tables recordset is closed before the procedures are queried on the same session.
  tables->Close();
  if (RecordsetPtr procedures = database->GetProcedures()) {
    while (!procedures->IsEOF()) {
      const ado::Variant name = database->GetFieldValue(procedures, "name");
      // Both null or empty values and values whose text is empty are skipped.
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
  // The procedure names are kept only when their output was chosen; otherwise the list stays
  // empty.
  if (m_bOutputProcedures) m_arrGenerateProcedures = dialog.m_arrProcedureNames;
  // The dialog's event loop ran meanwhile, so the check is repeated before starting.
  if (m_generateThread.IsHeld()) return;

  try {
    auto param = std::make_shared<GENERATESQLPARAM>();
    param->command = this;
    param->log = &m_frame;
    param->database = m_frame.SharedDatabase();
    param->tables = m_arrGenerateTables;
    param->procedures = m_arrGenerateProcedures;
    param->options = {m_bIgnoreIdentity, m_bAllNullable, m_bOutputProcedures};
    // The worker gets the alive token, which its end message turns into a weak reference.
    param->alive = m_alive;
    // Kept so that StopGenerator can reach the stop flag while the worker runs.
    m_pGenerateParam = param;
    std::string error;
    // The lambda holds its own shared_ptr, so the param outlives a reset of m_pGenerateParam.
    if (!m_generateThread.Start([param] { GenerateSqlThreadProc(param.get()); }, &error)) {
      m_frame.AddLog(FormatStringResource(IDS_THREAD_CREATE_FAILED_DETAIL, error).c_str());
      // Reset on failure, so StopGenerator finds nothing to stop.
      m_pGenerateParam.reset();
    }
  } catch (const std::exception& e) {
    m_frame.AddLog(FormatStringResource(IDS_THREAD_CREATE_FAILED_DETAIL, e.what()).c_str());
    m_pGenerateParam.reset();
  }
  // Refreshed whether or not the worker started.
  m_frame.UpdateCommandStates();
}

int CGenerateSqlCommand::GenerateSqlThreadProc(GENERATESQLPARAM* param) {
  CGenerateSqlCommand* command = param->command;
  FrameLog* log = param->log;
  std::weak_ptr<int> alive = param->alive;
  // Posted as the worker's last act; the script travels with it. Without a
  // connection the command keeps the text it has.
  auto end = [command, alive](std::shared_ptr<std::string> script) {
    vantrel::ui::PostToUi([command, alive, script] {
      // lock fails once the command, and with it m_alive, is destroyed; command is then never
      // touched.
      if (!alive.lock()) return;
      command->m_pGenerateParam.reset();
      // A null script, sent when there is no connection, keeps the previous m_strGeneratedSql.
      if (script) command->m_strGeneratedSql = std::move(*script);
      // A window that is closing finishes the worker itself and shows nothing.
      if (command->m_frame.IsStopping()) return;
      command->OnGenerateEnd();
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
        [log](bool toLog, const std::string& text) {
          // text is captured by reference, so this relies on SendToUi returning only after the
          // lambda has run. toLog becomes the message's first argument, 1 or 0.
          vantrel::ui::SendToUi([log, toLog, &text] { log->OnThreadMessage(toLog ? 1 : 0, text.c_str()); });
        },
        &param->stop);
    generator.Generate(param->tables, param->procedures, *script);
  } catch (const std::exception& e) {
    // Memory ran out or a call to the UI failed: what was built so far is shown.
    vantrel::ui::SendToUi([log, &e] { log->OnThreadMessage(1, (std::string("Error : ") + e.what()).c_str()); });
  }
  // After an exception this is the partial script built so far.
  end(std::move(script));
  return 0;
}

void CGenerateSqlCommand::OnGenerateEnd() {
  // Releases the worker so IsHeld turns false before the dialog opens.
  m_generateThread.Finish();
  m_frame.SetStatusMessage("完了");
  // An empty function skips showing the script.
  if (m_showGeneratedSql) m_showGeneratedSql(*this);
}

void CGenerateSqlCommand::StopGenerator() {
  // After the end message the param is reset, so this does nothing.
  if (m_pGenerateParam) m_pGenerateParam->stop = true;
}

void CGenerateSqlCommand::ShowGeneratedSql() {
  CGeneratedSqlDlg dialog(m_frame.Window(), m_strGeneratedSql);
  dialog.exec();
}

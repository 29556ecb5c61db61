#pragma once
// The reproduction generator of the main window: the command that asks for
// the tables, procedures and options, the worker that builds the script, and
// the dialog that shows it at the end. It keeps the options chosen last and
// the script produced last. The window owns one and routes its command here;
// everything it needs of the window goes through FrameServices.
//
// UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/WorkerThread.h"

class FrameServices;
struct GENERATESQLPARAM;

class CGenerateSqlCommand {
 public:
  explicit CGenerateSqlCommand(FrameServices& frame);
  ~CGenerateSqlCommand();
  CGenerateSqlCommand(const CGenerateSqlCommand&) = delete;
  CGenerateSqlCommand& operator=(const CGenerateSqlCommand&) = delete;

  // The command: reads the catalog, runs the dialog and starts the worker.
  void OnGenerateSql();
  // The worker; returns 0.
  static int GenerateSqlThreadProc(GENERATESQLPARAM* param);
  // The worker's end message (WM_GENERATE_END): releases the worker and shows
  // the script.
  void OnGenerateEnd();
  // Asks a running generator to stop at its next step.
  void StopGenerator();
  // Shows the generated SQL in its dialog (the generator's end).
  void ShowGeneratedSql();

  // The worker, held from its start until its end is handled.
  CWorkerThread& Thread() { return m_generateThread; }
  bool IsHeld() const { return m_generateThread.IsHeld(); }

  // Options chosen last.
  bool m_bIgnoreIdentity = false;
  bool m_bAllNullable = false;
  bool m_bOutputProcedures = false;
  std::vector<std::string> m_arrGenerateTables;
  std::vector<std::string> m_arrGenerateProcedures;
  // The script produced last.
  std::string m_strGeneratedSql;
  // Shows the generated SQL when the generator ends (ShowGeneratedSql unless
  // replaced).
  std::function<void(CGenerateSqlCommand&)> m_showGeneratedSql;

 private:
  FrameServices& m_frame;
  CWorkerThread m_generateThread;
  std::shared_ptr<GENERATESQLPARAM> m_pGenerateParam;
  // Lets posted end messages find out whether this object still exists.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

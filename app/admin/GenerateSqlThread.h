#pragma once
// The generator worker's record: everything the worker reads, copied when it
// starts, so that the command may change its own members or go away
// meanwhile. Shared by the command and the worker.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/admin/SqlScriptGenerator.h"

class CAdoDatabase;
class CGenerateSqlCommand;
class FrameLog;

struct GENERATESQLPARAM {
  // Reached only inside calls sent or posted to the UI thread.
  CGenerateSqlCommand* command = nullptr;
  FrameLog* log = nullptr;
  std::shared_ptr<CAdoDatabase> database;
  std::vector<std::string> tables;
  std::vector<std::string> procedures;
  admin::GeneratorOptions options;
  // Set when the window goes away: the worker stops at its next step.
  std::atomic<bool> stop{false};
  // Expires with the command: the end message is dropped then.
  std::weak_ptr<int> alive;
};

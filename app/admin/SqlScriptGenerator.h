#pragma once
// Builds the reproduction script of chosen tables and procedures from a
// session: per table a CREATE TABLE block and one INSERT line per row, then
// the text of each chosen procedure. Every table and column name is written as
// a bracketed identifier, so that no name can add to or cut the script (a
// procedure's text is written as the server gives it). Reports its progress
// through a callback and stops at the next step once the stop flag is set.
// Runs on whichever thread owns the session for the time being (the generator
// worker).

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "db/ado/Forward.h"

class CAdoDatabase;

namespace admin {

struct GeneratorOptions {
  bool ignoreIdentity = false;
  bool allNullable = false;
  bool outputProcedures = false;
};

class SqlScriptGenerator {
 public:
  // A progress text: a log line (log true) or a status-bar text.
  using Progress = std::function<void(bool log, const std::string& text)>;

  SqlScriptGenerator(CAdoDatabase& database, GeneratorOptions options, Progress progress,
                     const std::atomic<bool>* stop = nullptr);

  // Appends the script of tables and, when procedures are output, of
  // procedures to script.
  void Generate(const std::vector<std::string>& tables, const std::vector<std::string>& procedures,
                std::string& script);

  // One table's block and insert lines; i of n for the progress texts.
  void AppendTable(const std::string& table, std::size_t i, std::size_t n, std::string& script);
  // One procedure's text; j of m for the progress line.
  void AppendProcedure(const std::string& procedure, std::size_t j, std::size_t m, std::string& script);

 private:
  bool Stopped() const { return m_stop != nullptr && m_stop->load(); }
  std::string Identifier(const std::string& name) const;
  void Report(bool log, const std::string& text) const {
    if (m_progress) m_progress(log, text);
  }

  CAdoDatabase& m_database;
  GeneratorOptions m_options;
  Progress m_progress;
  const std::atomic<bool>* m_stop;
};

}  // namespace admin

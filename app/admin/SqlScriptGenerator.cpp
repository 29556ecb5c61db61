/*
 * Builds the reproduction script: Generate takes each table and then, when procedures are output,
 * each procedure, checking the stop flag before each one. AppendTable selects every row of a
 * table, writes a CREATE TABLE block from the fields' metadata, then one INSERT per row;
 * AppendProcedure appends the text GetProcedureText returns. The query names a table in the
 * session's own quoting through Identifier, while the script always uses brackets through
 * ScriptName. Every progress text goes through Report.
 */
#include "app/admin/SqlScriptGenerator.h"

#include <cstdio>
#include <utility>

#include "app/admin/ScriptValues.h"
#include "app/workspace/ProcedureText.h"
#include "db/AdoDatabase.h"
#include "db/SqlNames.h"
#include "db/ado/DataTypes.h"
#include "db/ado/Field.h"
#include "db/ado/Recordset.h"

namespace admin {

namespace {

// A field property that is there and the boolean true.
bool PropertyIsTrue(const ado::Field& field, const char* name) {
  // False when the property is absent or holds anything but a boolean.
  ado::Variant value;
  return field.GetProperty(name, value) && value.Kind() == ado::VariantKind::Bool && value.AsBool();
}

// A catalog name as the script writes it: the script is Transact-SQL, so a
// bracketed identifier whatever the session's own quoting.
std::string ScriptName(const std::string& name) {
  return sqlnames::QuoteIdentifier(name, sqlnames::QuoteStyle::Brackets);
}

// The first snprintf only measures; the second writes with size + 1 for the terminator, and a
// negative length leaves an empty string. The counts go to int for the two %d.
std::string Printf(const char* format, std::size_t a, std::size_t b, const std::string& text) {
  const int length = std::snprintf(nullptr, 0, format, static_cast<int>(a), static_cast<int>(b), text.c_str());
  std::string out(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, format, static_cast<int>(a), static_cast<int>(b), text.c_str());
  return out;
}

}  // namespace

SqlScriptGenerator::SqlScriptGenerator(CAdoDatabase& database, GeneratorOptions options, Progress progress,
                                       const std::atomic<bool>* stop)
    : m_database(database), m_options(options), m_progress(std::move(progress)), m_stop(stop) {}

std::string SqlScriptGenerator::Identifier(const std::string& name) const {
  // Brackets for SQL Server, Access and Microsoft ODBC sources; double quotes for any other, with
  // the session's identifier quote passed along.
  const eDBType type = m_database.DBType();
  const bool brackets = type == DB_SQLSERVER || type == DB_ACCESS ||
                        (type == DB_ODBC && m_database.GetODBCType() == ODBC_MICROSOFT);
  return sqlnames::QuoteIdentifier(name, brackets ? sqlnames::QuoteStyle::Brackets : sqlnames::QuoteStyle::DoubleQuotes,
                                   m_database.IdentifierQuote());
}

void SqlScriptGenerator::Generate(const std::vector<std::string>& tables, const std::vector<std::string>& procedures,
                                  std::string& script) {
  for (std::size_t i = 0; i < tables.size() && !Stopped(); ++i) {
    // Counts start at 1 for the texts: the first of three tables reads "(1/3)".
    AppendTable(tables[i], i + 1, tables.size(), script);
  }
  if (!m_options.outputProcedures) return;
  for (std::size_t j = 0; j < procedures.size() && !Stopped(); ++j) {
    AppendProcedure(procedures[j], j + 1, procedures.size(), script);
  }
}

void SqlScriptGenerator::AppendTable(const std::string& table, std::size_t i, std::size_t n, std::string& script) {
  const std::string progress = Printf("(%d/%d) %s テーブルの SQL生成中", i, n, table);
  Report(true, progress);
  const std::string query = "SELECT * FROM " + Identifier(table);
  RecordsetPtr rows = m_database.ExecSQL(query.c_str());
  // On failure the table is skipped with nothing added to script; the error is logged only when
  // the session has one.
  if (!rows || !rows->IsOpen()) {
    const std::string error = m_database.GetError();
    if (!error.empty()) Report(true, "Error : " + error);
    return;
  }

  // One flag per column, in field order; the insert loop reads it to leave identity columns out of
  // VALUES, since the server gives those their values.
  std::vector<bool> identity;
  std::string block = "CREATE TABLE " + ScriptName(table) + "(";
  const long count = rows->FieldCount();
  for (long k = 0; k < count; ++k) {
    Report(false, progress + " 処理カラム " + std::to_string(k + 1) + "/" + std::to_string(count));
    const ado::Field field = rows->GetField(k);
    const std::string& name = field.Name();
    // No comma before the first column; each column starts on its own tab-indented CR LF line.
    block += k == 0 ? "\r\n\t" : ",\r\n\t";
    block += ScriptName(name) + "\t";
    block += GeneratorTypeName(field.Type(), std::to_string(field.DefinedSize()));
    block += "\t";
    // NULL when the field may be null or allNullable forces it; otherwise NOT NULL.
    block += (field.Attributes() & ado::adFldMayBeNull) != 0 || m_options.allNullable ? "NULL " : "NOT NULL ";
    // With ignoreIdentity no column gets IDENTITY, so its flag stays false and its values are
    // written like any other.
    const bool isIdentity = !m_options.ignoreIdentity && PropertyIsTrue(field, "ISAUTOINCREMENT");
    if (isIdentity) block += " IDENTITY";
    if (PropertyIsTrue(field, "KEYCOLUMN")) block += " PRIMARY KEY NONCLUSTERED";
    identity.push_back(isIdentity);
  }
  block += ") \r\n\r\n";
  script += block;

  const std::string head = "INSERT INTO " + ScriptName(table) + " VALUES(";
  // The stop flag is checked per row; stopping leaves the table with only the rows written so far.
  while (!rows->IsEOF() && !Stopped()) {
    script += head;
    bool first = true;
    for (std::size_t k = 0; k < identity.size(); ++k) {
      if (identity[k]) continue;
      if (!first) script += ", ";
      first = false;
      // By position: columns may differ only in case, and a look-up by name
      // ignores case.
      script += InsertValueText(m_database.GetFieldValue(rows, static_cast<long>(k)));
    }
    script += ")\r\n\r\n";
    rows->MoveNext();
  }
  // A fetch that failed part-way must not pass for the whole table.
  if (!rows->ErrorText().empty()) Report(true, "Error : " + rows->ErrorText());
  rows->Close();
}

void SqlScriptGenerator::AppendProcedure(const std::string& procedure, std::size_t j, std::size_t m,
                                         std::string& script) {
  Report(true, Printf("(%d/%d)ストアドプロシージャ %s 出力中", j, m, procedure));
  std::string text;
  // On failure nothing is appended and the error, if any, is logged.
  if (!GetProcedureText(m_database, procedure.c_str(), text)) {
    const std::string error = m_database.GetError();
    if (!error.empty()) Report(true, "Error : " + error);
    return;
  }
  script += text;
  script += "\r\n\r\n";
}

}  // namespace admin

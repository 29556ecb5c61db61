/*
 * Reads a stored procedure's text by running sp_helptext on the session and joining the Text value
 * of each returned row in order.
 */
#include "app/workspace/ProcedureText.h"

#include "db/AdoDatabase.h"
#include "db/SqlNames.h"
#include "db/ado/Recordset.h"

bool GetProcedureText(CAdoDatabase& database, const char* name, std::string& text) {
  text.clear();
  // The name goes in as a quoted string literal, and a null name is quoted as an empty one.
  const std::string call = "sp_helptext " + sqlnames::QuoteLiteral(name == nullptr ? "" : name);
  const RecordsetPtr rows = database.OpenRecordSet(call.c_str());
  if (rows == nullptr) return false;
  for (; !rows->IsEOF(); rows->MoveNext()) {
    const ado::Variant value = database.GetFieldValue(rows, "Text");
    if (!value.IsNullOrEmpty()) text += value.ToString();
  }
  // The record set is closed only after every row has been read.
  rows->Close();
  return true;
}

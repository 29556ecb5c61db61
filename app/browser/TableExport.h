#pragma once
// Table export to CSV and HTML: the layout of each format and the streaming
// loop that writes a record set to a file through CExportFile.
//
// CSV: every cell, the header's names too, in double quotes with a comma after
// it (also after the last), a double quote inside doubled; each line ends
// with CR LF. HTML: a fixed head, the header row and one row per record as
// "<tr><td>...</td></tr>", and a fixed tail; &, <, > and " are written as
// character references. A null value is an empty cell, a boolean its number
// (-1 true, 0 false); other values are written as the result view shows them
// (binary as "0x" and hex). Line breaks
// inside a value are written as they are, so a reader gets the value back
// exactly. No Qt; any thread (one record set per call).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/AdoDatabase.h"
#include "db/ado/Variant.h"

enum class ExportFormat { Csv, Html };

// The text of a value in an export: empty for null, -1 or 0 for a boolean,
// else the result view's text.
std::string ExportValueText(const ado::Variant& value);

// Appends one cell (a field name or a value's text) in the format's layout.
void AppendCsvCell(std::string& line, std::string_view text);
void AppendHtmlCell(std::string& line, std::string_view text);

// The format's text before the header cells, after them, before and after
// each row's cells, and at the very end.
struct ExportLayout {
  const char* head;
  const char* headerEnd;
  const char* rowStart;
  const char* rowEnd;
  const char* tail;
  void (*appendCell)(std::string& line, std::string_view text);
};
const ExportLayout& LayoutOf(ExportFormat format);

// Writes the field names and every remaining row of recordset to path in
// format, in blocks: after each block, and once more before the file is
// committed, onProgress(rows written so far) runs; it returns false to stop,
// which fails the export with an empty *error. The target is replaced only
// when everything was written; on failure *error holds the reason (a fetch
// error or the system's text) and the target is untouched. Runs on the
// caller's thread, which it keeps until the file is on disk.
bool ExportRecordset(const RecordsetPtr& recordset, ExportFormat format, const std::string& path,
                     const std::function<bool(long)>& onProgress, std::string* error);

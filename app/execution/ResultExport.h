#pragma once
// Export of rows a result grid holds to CSV or HTML, in the table export's
// layout (TableExport.h), through CExportFile. The values are the grid's own
// texts, exactly as the run delivered them, never queried again: a NULL
// cell (marked) is empty, and in a boolean column "TRUE(-1)" and "FALSE(0)"
// are written as -1 and 0, as the table export writes a boolean.
//
// Any thread: the rows are read from the grid's storage in place, so the
// caller makes sure that no row or column of the model changes until the
// export returns.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/browser/TableExport.h"

class CMarkListModel;

struct ResultExportRows {
  const CMarkListModel* model = nullptr;
  std::vector<std::string> headers;  // one per column written
  std::vector<bool> booleanColumns;  // per column; a missing entry is false
  // The rows to write, as ascending [first, last] ranges.
  std::vector<std::pair<int, int>> ranges;
};

// The text a grid cell is written as (see the file comment).
std::string_view ResultExportText(std::string_view cell, int mark, bool booleanColumn);

// Writes the headers and the rows to path in format, in blocks; after each
// block, and once more before the file is committed, onProgress(rows written)
// runs and returns false to stop, which fails the export with an empty
// *error. The target is replaced only when everything was written; otherwise
// *error holds the system's text and the target is untouched.
bool ExportResultRows(const ResultExportRows& rows, ExportFormat format, const std::string& path,
                      const std::function<bool(long)>& onProgress, std::string* error);

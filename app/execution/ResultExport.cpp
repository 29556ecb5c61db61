/*
 * Writes a CMarkListModel's rows to an export file. ResultExportText maps each cell to the text
 * written. ExportResultRows builds the header and the rows into one string with the format's
 * ExportLayout, and writes it through CExportFile every kRowsPerBlock rows. Progress runs after
 * each write and once more before the single Commit at the end.
 */
#include "app/execution/ResultExport.h"

#include <string_view>

#include "app/browser/ExportFile.h"
#include "app/execution/MarkListModel.h"

namespace {

constexpr long kRowsPerBlock = 4096;

}  // namespace

std::string_view ResultExportText(std::string_view cell, int mark, bool booleanColumn) {
  // A marked cell is written empty, whatever text it holds.
  if (mark != 0) return {};
  if (booleanColumn) {
    // The grid shows a boolean with its number; a file carries the number.
    if (cell == "TRUE(-1)") return "-1";
    if (cell == "FALSE(0)") return "0";
  }
  return cell;
}

bool ExportResultRows(const ResultExportRows& rows, ExportFormat format, const std::string& path,
                      const std::function<bool(long)>& onProgress, std::string* error) {
  if (rows.model == nullptr) {
    if (error != nullptr) *error = "no rows";
    return false;
  }
  const ExportLayout& layout = LayoutOf(format);
  CExportFile file;
  if (!file.Open(path, error)) return false;

  std::string block(layout.head);
  for (const std::string& header : rows.headers) layout.appendCell(block, header);
  block.append(layout.headerEnd);

  const int columns = static_cast<int>(rows.headers.size());
  std::vector<bool> booleans = rows.booleanColumns;
  // Padded with false, so booleans[c] exists for every written column even when booleanColumns is
  // shorter.
  booleans.resize(rows.headers.size(), false);
  std::vector<std::string_view> texts;
  std::vector<int> marks;
  long written = 0;
  for (const auto& [first, last] : rows.ranges) {
    for (int row = first; row <= last; ++row) {
      // A row that does not exist is skipped and not counted. On success, texts and marks hold
      // columns entries, so indexing by c stays in range.
      if (!rows.model->GetRowCells(row, columns, texts, marks)) continue;
      block.append(layout.rowStart);
      for (int c = 0; c < columns; ++c) {
        layout.appendCell(block, ResultExportText(texts[c], marks[c], booleans[c]));
      }
      block.append(layout.rowEnd);
      // The block goes out after rows 4096, 8192 and so on, and progress then reports that count;
      // any rows after the last multiple wait for the tail's write.
      if (++written % kRowsPerBlock != 0) continue;
      if (!file.Write(block, error)) return false;
      block.clear();
      if (onProgress && !onProgress(written)) {
        // A stop by the caller leaves error empty, which tells it apart from a write failure; the
        // file is not committed.
        if (error != nullptr) error->clear();
        return false;
      }
    }
  }
  block.append(layout.tail);
  if (!file.Write(block, error)) return false;
  // A stop that came with the last rows still keeps the target as it was.
  if (onProgress && !onProgress(written)) {
    if (error != nullptr) error->clear();
    return false;
  }
  return file.Commit(error);
}

#include "app/browser/TableExport.h"

#include "app/browser/ExportFile.h"
#include "app/execution/ValueText.h"
#include "db/ado/Recordset.h"

namespace {

constexpr long kRowsPerBlock = 4096;

const ExportLayout kCsv = {"", "\r\n", "", "\r\n", "", &AppendCsvCell};
const ExportLayout kHtml = {
    "<html lang=\"ja\">\r\n<head>\r\n<title></title>\r\n</head>\r\n<body>\r\n<table border>\r\n<tr>",
    "</tr>\r\n",
    "<tr>",
    "</tr>\r\n",
    "</table>\r\n</body>\r\n</html>",
    &AppendHtmlCell};

}  // namespace

std::string ExportValueText(const ado::Variant& value) {
  if (value.IsNullOrEmpty()) return {};
  // A file is read by other programs: a boolean is its plain number (-1, 0),
  // not the grid's TRUE(-1) / FALSE(0).
  if (value.Kind() == ado::VariantKind::Bool) return std::to_string(value.AsInt64());
  return CValueText::FromVariant(value).text;
}

void AppendCsvCell(std::string& line, std::string_view text) {
  line.push_back('"');
  // The text between quotes goes in one piece: a cell is mostly one piece.
  for (std::size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"')) {
    line.append(text.substr(0, quote + 1));
    line.push_back('"');
    text.remove_prefix(quote + 1);
  }
  line.append(text);
  line.append("\",");
}

void AppendHtmlCell(std::string& line, std::string_view text) {
  line.append("<td>");
  for (std::size_t special = text.find_first_of("&<>\""); special != std::string_view::npos;
       special = text.find_first_of("&<>\"")) {
    line.append(text.substr(0, special));
    switch (text[special]) {
      case '&':
        line.append("&amp;");
        break;
      case '<':
        line.append("&lt;");
        break;
      case '>':
        line.append("&gt;");
        break;
      default:
        line.append("&quot;");
        break;
    }
    text.remove_prefix(special + 1);
  }
  line.append(text);
  line.append("</td>");
}

const ExportLayout& LayoutOf(ExportFormat format) { return format == ExportFormat::Csv ? kCsv : kHtml; }

bool ExportRecordset(const RecordsetPtr& recordset, ExportFormat format, const std::string& path,
                     const std::function<bool(long)>& onProgress, std::string* error) {
  if (!recordset) {
    if (error != nullptr) *error = "no record set";
    return false;
  }
  const ExportLayout& layout = LayoutOf(format);
  CExportFile file;
  if (!file.Open(path, error)) return false;

  std::string block(layout.head);
  const long fields = recordset->FieldCount();
  for (long i = 0; i < fields; ++i) layout.appendCell(block, recordset->GetFieldInfo(i).name);
  block.append(layout.headerEnd);

  // Values by position: a result may hold two columns of one name, and each
  // keeps its own value.
  long rows = 0;
  std::string cell;
  while (!recordset->IsEOF()) {
    block.append(layout.rowStart);
    for (long i = 0; i < fields; ++i) {
      const ado::Variant& value = recordset->ValueAt(i);
      if (value.Kind() == ado::VariantKind::String) {
        layout.appendCell(block, value.Text());
      } else {
        cell = ExportValueText(value);
        layout.appendCell(block, cell);
      }
    }
    block.append(layout.rowEnd);
    ++rows;
    if (!recordset->MoveNext()) {
      // A fetch that failed midway: the file would lack rows.
      if (error != nullptr) *error = recordset->ErrorText();
      return false;
    }
    if (rows % kRowsPerBlock == 0) {
      if (!file.Write(block, error)) return false;
      block.clear();
      if (onProgress && !onProgress(rows)) {
        if (error != nullptr) error->clear();
        return false;
      }
    }
  }
  block.append(layout.tail);
  if (!file.Write(block, error)) return false;
  // A stop that came with the last rows still keeps the target as it was.
  if (onProgress && !onProgress(rows)) {
    if (error != nullptr) error->clear();
    return false;
  }
  return file.Commit(error);
}

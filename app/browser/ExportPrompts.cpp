/*
 * Builds what an export shows the user: a save request per format, with its filters and default
 * extension, and the progress and write-failure messages made with FormatText.
 */
#include "app/browser/ExportPrompts.h"

#include "app/shell/StringResources.h"

vantrel::ui::FileChooserRequest ExportFileRequest(ExportFormat format, QWidget* parent, const std::string& folder) {
  vantrel::ui::FileChooserRequest request;
  request.parent = parent;
  request.save = true;
  request.initialFolder = folder;
  request.overwritePrompt = true;
  // Any format other than Csv gets the HTML filters and extension.
  if (format == ExportFormat::Csv) {
    request.filters = {{"CSV形式(*.csv)", "*.csv"}, {"すべてのファイル(*.*)", "*.*"}};
    request.initialFileName = "*.csv";
    request.defaultExtension = "csv";
  } else {
    request.filters = {{"HTML形式(*.htm;*.html)", "*.htm;*.html"}, {"すべてのファイル(*.*)", "*.*"}};
    request.initialFileName = "*.htm;*.html";
    request.defaultExtension = "html";
  }
  return request;
}

std::string ExportProgressText(long rows) {
  return FormatText("エクスポートしています... %s 行", std::to_string(rows));
}

std::string ExportWriteFailedText(const std::string& path) { return FormatText("%s の書き込みに失敗しました", path); }

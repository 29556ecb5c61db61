#pragma once
// What every export shows the user: the save-file chooser of each format, the
// progress in the status bar and the log lines of a stop. UI thread only.

#include <string>

#include "app/browser/TableExport.h"
#include "platform/ui/FileChooser.h"

class QWidget;

inline constexpr const char* kExportStoppedText = "エクスポートを中止しました。";
inline constexpr const char* kExportStopUnansweredText =
    "エクスポートを中止しましたが、サーバーが応答しないため接続を切断しました。";

// The save-file chooser for an export in format, over parent, opening in folder.
vantrel::ui::FileChooserRequest ExportFileRequest(ExportFormat format, QWidget* parent, const std::string& folder);

// The status bar's text while rows are written.
std::string ExportProgressText(long rows);

// The message and log line of a file that could not be written.
std::string ExportWriteFailedText(const std::string& path);

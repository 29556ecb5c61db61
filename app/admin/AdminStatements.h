#pragma once
// The statements of the backup, restore and drop commands and the files a
// restore works with. Every name and path goes into the statement quoted: a
// database name as a bracketed identifier, a path or logical file name as a
// literal with its single quotes doubled, so that nothing typed can change
// what the statement does. Any thread (plain functions).

#include <string>

namespace admin {

// BACKUP DATABASE [database] TO DISK='path'
std::string BackupStatement(const std::string& database, const std::string& path);

// DROP DATABASE [database]
std::string DropStatement(const std::string& database);

// The files of one restore of backupFile as database into folder.
struct RestorePlan {
  std::string workingCopy;  // folder/database + the backup file's extension
  std::string dataFile;     // folder/database.mdf
  std::string logFile;      // folder/database.ldf
};
RestorePlan MakeRestorePlan(const std::string& backupFile, const std::string& database, const std::string& folder);

// RESTORE DATABASE [database] FROM DISK='working copy' WITH REPLACE,
// MOVE 'database' TO 'data file',MOVE 'database_log' TO 'log file'
std::string RestoreStatement(const std::string& database, const RestorePlan& plan);

// The name a restore offers for a chosen backup file: its file name without
// the folder, cut before its first dot.
std::string DatabaseNameFromBackupFile(const std::string& path);

}  // namespace admin

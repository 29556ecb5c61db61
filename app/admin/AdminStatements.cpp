/*
 * Builds the statement text of the admin commands from user-typed names and paths. Every database
 * name goes through bracket quoting and every path or logical name goes through literal quoting
 * from sqlnames. MakeRestorePlan derives the restore's file paths, which RestoreStatement then
 * quotes. The path helpers treat only '/' as a separator.
 */
#include "app/admin/AdminStatements.h"

#include "db/SqlNames.h"

namespace admin {

namespace {

std::string Identifier(const std::string& name) {
  return sqlnames::QuoteIdentifier(name, sqlnames::QuoteStyle::Brackets);
}

std::string FileNameOf(const std::string& path) {
  // Only '/' splits: a path with no '/' is taken whole as the file name.
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of path's file name with its dot, or empty.
std::string ExtensionOf(const std::string& path) {
  const std::string name = FileNameOf(path);
  // The last dot counts: "shop.full.bak" gives ".bak", and "shop" gives an empty extension.
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string InFolder(const std::string& folder, const std::string& name) {
  // This avoids a doubled separator: "/data/" and "/data" both give "/data/x". An empty folder
  // gives "/x".
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

std::string BackupStatement(const std::string& database, const std::string& path) {
  return "BACKUP DATABASE " + Identifier(database) + " TO DISK=" + sqlnames::QuoteLiteral(path);
}

std::string DropStatement(const std::string& database) { return "DROP DATABASE " + Identifier(database); }

RestorePlan MakeRestorePlan(const std::string& backupFile, const std::string& database, const std::string& folder) {
  RestorePlan plan;
  // For example, backup "/b/sales.bak", database "shop" and folder "/r" give "/r/shop.bak",
  // "/r/shop.mdf" and "/r/shop.ldf". A backup without an extension gives "/r/shop".
  plan.workingCopy = InFolder(folder, database + ExtensionOf(backupFile));
  plan.dataFile = InFolder(folder, database + ".mdf");
  plan.logFile = InFolder(folder, database + ".ldf");
  return plan;
}

std::string RestoreStatement(const std::string& database, const RestorePlan& plan) {
  using sqlnames::QuoteLiteral;
  // MOVE names the logical files as the database name and that name plus "_log". REPLACE lets the
  // restore overwrite an existing database of that name.
  return "RESTORE DATABASE " + Identifier(database) + " FROM DISK=" + QuoteLiteral(plan.workingCopy) +
         " WITH REPLACE, MOVE " + QuoteLiteral(database) + " TO " + QuoteLiteral(plan.dataFile) + ",MOVE " +
         QuoteLiteral(database + "_log") + " TO " + QuoteLiteral(plan.logFile);
}

std::string DatabaseNameFromBackupFile(const std::string& path) {
  const std::string name = FileNameOf(path);
  // The first dot counts here, unlike in ExtensionOf: "shop.full.bak" gives "shop". A name without
  // a dot gives an empty string.
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

}  // namespace admin

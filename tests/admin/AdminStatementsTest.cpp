// The backup, restore and drop statements and the restore's files: every
// name quoted so that what the user typed cannot change the statement.

#include <gtest/gtest.h>

#include <string>

#include "app/admin/AdminStatements.h"

namespace {

// Each row pairs a database name and a backup path with the exact backup and drop statements
// expected for them, compared byte for byte, so the Japanese row must come back with no change to
// its UTF-8 bytes.
struct StatementCase {
  const char* database;
  const char* path;
  const char* backup;
  const char* drop;
};

// The rows cover an empty path, which still yields an empty quoted literal; a ']' in the name,
// doubled to "]]" inside the brackets; a quote in the path, doubled; and a path that tries to
// close its literal and add a statement but stays inside one literal.
TEST(AdminStatementsTest, BackupAndDropQuoteTheNameAndThePath) {
  const StatementCase cases[] = {
      {"sales", "/backup/sales.bak", "BACKUP DATABASE [sales] TO DISK='/backup/sales.bak'", "DROP DATABASE [sales]"},
      {"shop-2", "", "BACKUP DATABASE [shop-2] TO DISK=''", "DROP DATABASE [shop-2]"},
      {"a]b", "/x/O'Brien/a.bak", "BACKUP DATABASE [a]]b] TO DISK='/x/O''Brien/a.bak'", "DROP DATABASE [a]]b]"},
      {"my db", "/d/x'; DROP DATABASE master --",
       "BACKUP DATABASE [my db] TO DISK='/d/x''; DROP DATABASE master --'", "DROP DATABASE [my db]"},
      {"売上データ", "/バックアップ/売上.bak", "BACKUP DATABASE [売上データ] TO DISK='/バックアップ/売上.bak'",
       "DROP DATABASE [売上データ]"},
  };
  for (const StatementCase& c : cases) {
    EXPECT_EQ(admin::BackupStatement(c.database, c.path), c.backup);
    EXPECT_EQ(admin::DropStatement(c.database), c.drop);
  }
}

// The working copy is the folder, one '/', the database name and the backup's extension taken
// after its last dot: "sales.2008.bak" keeps only ".bak", and the dot in "/in.d" is ignored. The
// logical names after MOVE are the database name and that name plus "_log", which are quoted only
// with single quotes, so ']' is left as it is there.
TEST(AdminStatementsTest, RestoreBuildsItsFilesAndQuotesEveryPart) {
  struct Case {
    const char* backup;
    const char* database;
    const char* folder;
    admin::RestorePlan plan;
    const char* statement;
  } const cases[] = {
      {"/in/x.bak", "shop", "/data", {"/data/shop.bak", "/data/shop.mdf", "/data/shop.ldf"},
       "RESTORE DATABASE [shop] FROM DISK='/data/shop.bak' WITH REPLACE, MOVE 'shop' TO '/data/shop.mdf',"
       "MOVE 'shop_log' TO '/data/shop.ldf'"},
      {"/in/sales.2008.bak", "shop-2", "/srv/O'Brien/", {"/srv/O'Brien/shop-2.bak", "/srv/O'Brien/shop-2.mdf",
                                                          "/srv/O'Brien/shop-2.ldf"},
       "RESTORE DATABASE [shop-2] FROM DISK='/srv/O''Brien/shop-2.bak' WITH REPLACE, "
       "MOVE 'shop-2' TO '/srv/O''Brien/shop-2.mdf',MOVE 'shop-2_log' TO '/srv/O''Brien/shop-2.ldf'"},
      // No extension: the working copy has none; an empty folder is the root.
      {"/in.d/dump", "a]b's", "", {"/a]b's", "/a]b's.mdf", "/a]b's.ldf"},
       "RESTORE DATABASE [a]]b's] FROM DISK='/a]b''s' WITH REPLACE, MOVE 'a]b''s' TO '/a]b''s.mdf',"
       "MOVE 'a]b''s_log' TO '/a]b''s.ldf'"},
      {"/in/データ.bak", "売上 2", "/復元先", {"/復元先/売上 2.bak", "/復元先/売上 2.mdf", "/復元先/売上 2.ldf"},
       "RESTORE DATABASE [売上 2] FROM DISK='/復元先/売上 2.bak' WITH REPLACE, MOVE '売上 2' TO '/復元先/売上 2.mdf',"
       "MOVE '売上 2_log' TO '/復元先/売上 2.ldf'"},
  };
  for (const Case& c : cases) {
    // The statement is built from the plan this call returns rather than from the expected plan,
    // so a wrong plan fails both the field checks and the statement check.
    const admin::RestorePlan plan = admin::MakeRestorePlan(c.backup, c.database, c.folder);
    // Streaming the backup path names the failing row, since the rows share every other message.
    EXPECT_EQ(plan.workingCopy, c.plan.workingCopy) << c.backup;
    EXPECT_EQ(plan.dataFile, c.plan.dataFile);
    EXPECT_EQ(plan.logFile, c.plan.logFile);
    EXPECT_EQ(admin::RestoreStatement(c.database, plan), c.statement);
  }
}

// Only the file's last path part is cut, so "/b.d/x.bak" gives "x". A name with no dot, or one
// that starts with a dot as in "/.hidden", yields an empty database name.
TEST(AdminStatementsTest, DatabaseNameFromBackupFileCutsAtTheFirstDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"/b/sales.2008.bak", "sales"}, {"/b.d/x.bak", "x"}, {"/b/nodot", ""}, {"売上.bak", "売上"}, {"/b/.hidden", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(admin::DatabaseNameFromBackupFile(path), name) << path;
}

}  // namespace

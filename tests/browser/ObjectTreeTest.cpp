/*
 * Tests the object tree inside the full main frame provided by BrowserTest. It covers the roots
 * and the sorted SQL file folder, the groups filled from a SQLite file, a scripted server and live
 * ODBC servers, the hints sent on selection and opening and recorded in m_hints, the incremental
 * search and what resets it, and the context menu states. Each test calls StartWithRecorder before
 * looking at the tree and Connect before expecting any database group. ScriptedServerTreeTest
 * scripts its tables, procedures and answers before start. ServerTreeTest is skipped unless a port
 * variable is set, and it drops its objects in TearDown while still connected.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/shell/CommandIds.h"
#include "tests/browser/BrowserTestSupport.h"
#include "tests/support/ReadFile.h"
#include "tests/support/db/Backend.h"
#include "tests/support/db/ScriptedProvider.h"

namespace {

using vantrel::test::Backend;
using vantrel::test::BrowserTest;
using vantrel::test::FileLogin;
using vantrel::test::ScriptedProvider;

// Returns "" for an unset variable, so callers test for emptiness; a variable that is set but
// empty reads the same.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// Creates any missing parent folders first, so nested names like "zeta/deeper/z.sql" work; an
// existing file is overwritten with the one-line query.
void Touch(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "select 1;";
}

using Names = std::vector<std::string>;

class ObjectTreeTest : public BrowserTest {
 protected:
  // The SQL files root lists this folder under BrowserTest's base folder, so files must exist
  // before StartWithRecorder reads it.
  std::filesystem::path SqlFolder() const { return std::filesystem::path(Base()) / "sql"; }
};

TEST_F(ObjectTreeTest, UnconnectedTreeShowsTheRootsAndTheSqlFolderSorted) {
  // The list mixes names that must appear with names that must not: "x.sqlx", "notes.txt", the
  // plain file "sql" and the ".hidden" folder are absent from the expected children, while the
  // upper-case ".SQL" extension still counts.
  for (const char* file : {"alpha.sql", "B.sql", "a.sql", "x.SQL", "x.sqlx", "sql", "notes.txt", "zeta/inner.sql",
                           "zeta/deeper/z.sql", ".hidden/secret.sql", "日本語.sql"}) {
    Touch(SqlFolder() / file);
  }
  StartWithRecorder();
  QTreeWidget& tree = Tree();
  // Five roots in a fixed order, the four database groups and then the SQL files; before any
  // connection the database groups have no children.
  ASSERT_EQ(tree.topLevelItemCount(), 5);
  Names roots;
  for (int i = 0; i < 5; ++i) roots.push_back(tree.topLevelItem(i)->text(0).toStdString());
  EXPECT_EQ(roots, (Names{"テーブル", "システムテーブル", "ビュー", "プロシージャ", "SQLファイル"}));
  for (QTreeWidgetItem* root :
       {View().TablesRoot(), View().SystemTablesRoot(), View().ViewsRoot(), View().ProceduresRoot()}) {
    EXPECT_EQ(root->childCount(), 0);
  }
  // Folders first, then files without regard to letter case.
  EXPECT_EQ(Children(View().SqlFilesRoot()), (Names{"zeta", "a.sql", "alpha.sql", "B.sql", "x.SQL", "日本語.sql"}));
  QTreeWidgetItem* zeta = Find(View().SqlFilesRoot(), "zeta");
  EXPECT_EQ(Children(zeta), (Names{"deeper", "inner.sql"}));
  EXPECT_EQ(Children(Find(zeta, "deeper")), Names{"z.sql"});
  // The first root is current after start, so keyboard tests can type without clicking first.
  EXPECT_EQ(View().TablesRoot(), tree.currentItem());
}

TEST_F(ObjectTreeTest, JapaneseNamesSortAsAJapaneseUserExpects) {
  // Width and case ignored (Ａ with a, ｱ with ア), Latin before kana before
  // kanji; names equal so far keep the order of their bytes.
  for (const char* file : {"亜.sql", "ｱ.sql", "b.sql", "あ.sql", "Ａ.sql", "ア.sql", "_x.sql", "A.sql"}) {
    Touch(SqlFolder() / file);
  }
  // These folders hold no files, yet they still sort ahead of every file.
  for (const char* folder : {"ｶ", "か", "Ｚ"}) std::filesystem::create_directories(SqlFolder() / folder);
  StartWithRecorder();
  // For example "あ.sql", "ア.sql" and "ｱ.sql" compare equal once width and kana kind are ignored,
  // so their UTF-8 bytes decide: E3 81 82, then E3 82 A2, then EF BD B1; "A.sql" comes before
  // "Ａ.sql" the same way.
  EXPECT_EQ(Children(View().SqlFilesRoot()),
            (Names{"Ｚ", "か", "ｶ", "_x.sql", "A.sql", "Ａ.sql", "b.sql", "あ.sql", "ア.sql", "ｱ.sql", "亜.sql"}));
}

TEST_F(ObjectTreeTest, MissingSqlFolderLeavesTheRootEmptyWithoutAMessage) {
  StartWithRecorder();
  // A missing folder is not treated as an error: the root stays empty and MessageTexts records
  // nothing.
  EXPECT_EQ(View().SqlFilesRoot()->childCount(), 0);
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ObjectTreeTest, SqliteTablesViewsAndSystemTablesFillTheirGroups) {
  // Autoincrement makes SQLite create sqlite_sequence, which is the one system table expected; the
  // awkward tables supply the quotes, brackets, spaces and non-Latin names used below.
  const std::string file = MakeAwkwardDatabase();
  {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "create table counter (id integer primary key autoincrement); insert into counter default values;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  StartWithRecorder();
  ASSERT_TRUE(Connect(FileLogin(file)));
  Names tables = vantrel::test::AwkwardTableNames();
  tables.push_back("counter");
  EXPECT_EQ(Children(View().TablesRoot()), tables);  // the catalog's order, not sorted
  EXPECT_EQ(Children(View().SystemTablesRoot()), Names{"sqlite_sequence"});
  EXPECT_EQ(Children(View().ViewsRoot()), Names{"v_plain"});
  EXPECT_EQ(View().ProceduresRoot()->childCount(), 0);  // a file database has none

  // Disconnecting empties the database groups; the SQL files stay.
  Touch(SqlFolder() / "kept.sql");
  // RefreshTree rereads the folder so kept.sql is listed; the disconnect that follows empties the
  // three database groups but must leave that file in place.
  View().RefreshTree();
  Run(ID_FILE_DISCONNECT);
  for (QTreeWidgetItem* root : {View().TablesRoot(), View().SystemTablesRoot(), View().ViewsRoot()}) {
    EXPECT_EQ(root->childCount(), 0);
  }
  EXPECT_EQ(Children(View().SqlFilesRoot()), Names{"kept.sql"});
}

TEST_F(ObjectTreeTest, SelectionSendsTheTableOrClearsTheProperties) {
  StartWithRecorder();
  ASSERT_TRUE(Connect(FileLogin(MakeAwkwardDatabase())));
  // The hints from connecting are dropped, so the list holds only those caused by the steps below.
  m_hints.hints.clear();
  Click(Find(View().TablesRoot(), "a]b"));
  Click(Find(View().ViewsRoot(), "v_plain"));
  // The view and the files root each send a clear-properties hint, giving the second and third
  // entries.
  Click(View().SqlFilesRoot());
  Tree().setFocus();
  // Making "顧客" current sends its show-table hint, the fourth entry; the key press then leaves the
  // tables group.
  Tree().setCurrentItem(Find(View().TablesRoot(), "顧客"));
  QTest::keyClick(&Tree(), Qt::Key_Down);  // the arrow key reaches the same selection change
  // Down from the last table reaches the next root: no table any more.
  const std::vector<std::pair<int, std::string>> expected = {{HINT_SHOW_TABLE, "a]b"},
                                                             {HINT_CLEAR_PROPERTIES, "<none>"},
                                                             {HINT_CLEAR_PROPERTIES, "<none>"},
                                                             {HINT_SHOW_TABLE, "顧客"},
                                                             {HINT_CLEAR_PROPERTIES, "<none>"}};
  EXPECT_EQ(m_hints.hints, expected);
}

TEST_F(ObjectTreeTest, OpeningATableRunsItsQueryWithTheNameQuoted) {
  StartWithRecorder();
  ASSERT_TRUE(Connect(FileLogin(MakeAwkwardDatabase())));
  // Each expected statement wraps the name in double quotes and doubles any double quote inside
  // it, so we"ird becomes "we""ird"; a ] or a space passes through unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "SELECT * FROM \"plain\""}, {"we\"ird", "SELECT * FROM \"we\"\"ird\""},
      {"a]b", "SELECT * FROM \"a]b\""},     {"with space", "SELECT * FROM \"with space\""},
      {"顧客", "SELECT * FROM \"顧客\""},
  };
  // Alternates between the two ways of opening, so each path is tried on different names.
  bool byKey = false;
  for (const auto& [table, sql] : cases) {
    m_hints.hints.clear();
    QTreeWidgetItem* item = Find(View().TablesRoot(), table);
    ASSERT_NE(item, nullptr) << table;
    // Double click and Enter take different ways to the same action.
    if (byKey) {
      PressEnter(item);
    } else {
      DoubleClick(item);
    }
    byKey = !byKey;
    EXPECT_EQ(m_hints.Of(HINT_EXECUTE_SQL), std::vector<std::string>{sql}) << table;
    // Waits for the run started by the hint to end before reading the result list; every awkward
    // table is expected to hold 2 rows and 2 columns.
    ASSERT_TRUE(WaitRunEnd());
    CMarkListCtrl* list = Frame().ResultView()->List();
    EXPECT_EQ(list->GetItemCount(), 2) << table;
    ASSERT_EQ(list->GetColumnCount(), 2);
    EXPECT_EQ(list->GetItemText(1, 1), "two");
  }
  // Roots and views open nothing.
  m_hints.hints.clear();
  DoubleClick(View().TablesRoot());
  PressEnter(Find(View().ViewsRoot(), "v_plain"));
  EXPECT_TRUE(m_hints.Of(HINT_EXECUTE_SQL).empty());
}

TEST_F(ObjectTreeTest, OpeningAnSqlFileSendsItsPathFromTheTree) {
  Touch(SqlFolder() / "sub dir" / "クエリ.sql");
  CMainFrame& frame = StartWithRecorder();
  QTreeWidgetItem* folder = Find(View().SqlFilesRoot(), "sub dir");
  ASSERT_NE(folder, nullptr);
  // Expanding the folder makes its child item visible, so the double click can reach it.
  folder->setExpanded(true);
  m_hints.hints.clear();
  DoubleClick(Find(folder, "クエリ.sql"));
  EXPECT_EQ(m_hints.Of(HINT_OPEN_SQL_FILE),
            std::vector<std::string>{(SqlFolder() / "sub dir" / "クエリ.sql").string()});
  // The file vanished meanwhile: nothing is sent.
  std::filesystem::remove(SqlFolder() / "sub dir" / "クエリ.sql");
  m_hints.hints.clear();
  // The item is still in the tree, but the file is checked before the hint is sent, so no open
  // hint follows.
  PressEnter(Find(folder, "クエリ.sql"));
  EXPECT_TRUE(m_hints.Of(HINT_OPEN_SQL_FILE).empty());
  (void)frame;
}

TEST_F(ObjectTreeTest, TypingSearchesAndShowsTheTextAndEveryRefillCancelsIt) {
  StartWithRecorder();
  ASSERT_TRUE(Connect(FileLogin(MakeAwkwardDatabase())));
  Tree().setFocus();
  Tree().setCurrentItem(View().TablesRoot());
  // The two letters extend a single search: "wi" matches "with space", the first table that starts
  // with it.
  for (Qt::Key key : {Qt::Key_W, Qt::Key_I}) QTest::keyClick(&Tree(), key);
  EXPECT_EQ(Tree().currentItem()->text(0).toStdString(), "with space");
  EXPECT_EQ(Frame().SearchText(), "Search : wi");

  // Every refilling hint must end a search in progress; each pass starts a fresh one-letter
  // search, so each clear is observed anew.
  for (int hint : {HINT_CONNECT, HINT_REFRESH_ALL, HINT_SQL_FILES_CHANGED, HINT_DISCONNECT}) {
    Tree().setCurrentItem(View().TablesRoot());
    QTest::keyClick(&Tree(), Qt::Key_P);
    ASSERT_EQ(Frame().SearchText(), "Search : p") << hint;
    Frame().GetDocument()->UpdateAllViews(nullptr, hint);
    EXPECT_EQ(Frame().SearchText(), "") << hint;
  }

  // Closing a branch or losing an item ends the search too.
  Tree().setCurrentItem(View().TablesRoot());
  QTest::keyClick(&Tree(), Qt::Key_W);
  ASSERT_EQ(Frame().SearchText(), "Search : w");
  // Collapsing the branch that holds the search ends the search as well.
  Tree().collapseItem(View().TablesRoot());
  EXPECT_EQ(Frame().SearchText(), "");
  auto* gone = new QTreeWidgetItem(View().TablesRoot(), QStringList{QStringLiteral("gone")});
  Tree().setCurrentItem(View().TablesRoot());
  QTest::keyClick(&Tree(), Qt::Key_W);
  ASSERT_EQ(Frame().SearchText(), "Search : w");
  // Deleting an item from the searched branch ends the search, even though the current item stays.
  delete gone;
  EXPECT_EQ(Frame().SearchText(), "");

  // The settings' switch turns the search off: letters move as in any tree.
  m_app->Settings().m_incrementalSearch = 0;
  Tree().setCurrentItem(View().SqlFilesRoot());
  QTest::keyClick(&Tree(), Qt::Key_T);
  EXPECT_EQ(Frame().SearchText(), "");
}

TEST_F(ObjectTreeTest, ContextMenuStatesFollowTheNode) {
  Touch(SqlFolder() / "f" / "q.sql");
  StartWithRecorder();
  ASSERT_TRUE(Connect(FileLogin(MakeAwkwardDatabase())));
  QTreeWidgetItem* folder = Find(View().SqlFilesRoot(), "f");
  folder->setExpanded(true);
  View().TablesRoot()->setExpanded(true);
  View().ViewsRoot()->setExpanded(true);
  using States = std::vector<std::pair<int, bool>>;
  // Builds the expected states in the order they are compared; the two export commands always
  // share one flag.
  const auto states = [](bool refresh, bool exports, bool deleteFile, bool openFolder, bool drop) {
    return States{{ID_REFRESH_PANE, refresh},
                  {ID_EXPORT_CSV, exports},
                  {ID_EXPORT_HTML, exports},
                  {ID_SQLFILE_DELETE, deleteFile},
                  {ID_SQLFILE_OPEN_FOLDER, openFolder},
                  {ID_TOOL_DROP_PROCEDURE, drop}};
  };
  struct Case {
    QTreeWidgetItem* item;
    States expected;
  };
  const Case cases[] = {
      {Find(View().TablesRoot(), "a]b"), states(true, true, false, false, false)},
      {Find(View().ViewsRoot(), "v_plain"), states(true, false, false, false, false)},
      {View().SqlFilesRoot(), states(true, false, false, true, false)},
      {folder, states(true, false, false, true, false)},
      {Find(folder, "q.sql"), states(true, false, true, true, false)},
  };
  for (const Case& c : cases) {
    // Moving the selection away first shows that the right click itself, and not an earlier
    // selection, makes the item current.
    Tree().setCurrentItem(View().TablesRoot());
    // Scrolling puts the item inside the viewport, so the center of its rectangle is a point that
    // can be clicked.
    Tree().scrollToItem(c.item);
    EXPECT_EQ(ContextMenuAt(Tree().visualItemRect(c.item).center()), c.expected) << c.item->text(0).toStdString();
    EXPECT_EQ(Tree().currentItem(), c.item);  // the right click selected it first
  }
  // Empty space below the last item: no menu.
  Tree().collapseAll();
  // With every branch collapsed only the five roots remain, so a point near the bottom of the
  // viewport hits no item.
  EXPECT_TRUE(ContextMenuAt(QPoint(10, Tree().viewport()->height() - 3)).empty());

  // Not connected, refresh is not offered.
  Run(ID_FILE_DISCONNECT);
  EXPECT_EQ(ContextMenuAt(Tree().visualItemRect(View().SqlFilesRoot()).center()),
            states(false, false, false, true, false));
}

TEST_F(ObjectTreeTest, EmptyDatabaseReportsTheTableListAndStillFillsTheFiles) {
  const std::string path = m_temp / "empty.db";
  {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Setting user_version writes the file header without creating any table, so the file exists
    // but its catalog is empty.
    sqlite3_exec(db, "pragma user_version = 1;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  Touch(SqlFolder() / "one.sql");
  StartWithRecorder();
  ASSERT_TRUE(Connect(FileLogin(path)));
  const std::vector<std::string> messages = MessageTexts();
  ASSERT_FALSE(messages.empty());
  // rfind from position 0 can only match at the start, so this checks that the last message begins
  // with the table-list failure line and allows more text after that line.
  EXPECT_EQ(messages.back().rfind("テーブル一覧の取得に失敗しました。\n", 0), 0u);
  EXPECT_EQ(View().TablesRoot()->childCount(), 0);
  // The failure affects only the database groups; the SQL files are still read.
  EXPECT_EQ(Children(View().SqlFilesRoot()), Names{"one.sql"});
}

// The SQL Server-only statements, answered by the scripted server.
class ScriptedServerTreeTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // Table types are given in mixed case and one is null: "table" in lower case still counts as a
    // table, while "odd" with no type and the "SYNONYM" entry appear in no group.
    m_server.SetTables(ScriptedProvider::MakeTables({{"Orders", "TABLE"},
                                                     {"x]y", "table"},
                                                     {"sysusers", "SYSTEM TABLE"},
                                                     {"v'w", "VIEW"},
                                                     {"odd", nullptr},
                                                     {"syn", "SYNONYM"}}));
    // The procedures are scripted in an order that differs from the one the tree is expected to
    // show.
    m_server.ScriptProcedures({"zz_last", "O'Brien]proc", "aa_first"});
  }
  ScriptedProvider m_server;
};

TEST_F(ScriptedServerTreeTest, GroupsProceduresAndTheStatementsQuoteNamesWithBrackets) {
  StartWithRecorder();
  ASSERT_TRUE(Connect(vantrel::test::ServerLogin("srv", "u", "p", "sales", false)));
  EXPECT_EQ(Children(View().TablesRoot()), (Names{"Orders", "x]y"}));
  EXPECT_EQ(Children(View().SystemTablesRoot()), Names{"sysusers"});
  EXPECT_EQ(Children(View().ViewsRoot()), Names{"v'w"});
  EXPECT_EQ(Children(View().ProceduresRoot()), (Names{"aa_first", "O'Brien]proc", "zz_last"}));

  // Brackets quote the name and a ] inside it is doubled, so x]y becomes [x]]y]; the answer is
  // scripted for exactly that statement text.
  m_server.AnswerRows("SELECT * FROM [x]]y]", vantrel::test::Fields({{"id", 3}}), {{ado::Variant::FromI4(1)}});
  m_hints.hints.clear();
  DoubleClick(Find(View().TablesRoot(), "x]y"));
  EXPECT_EQ(m_hints.Of(HINT_EXECUTE_SQL), std::vector<std::string>{"SELECT * FROM [x]]y]"});
  ASSERT_TRUE(WaitRunEnd());

  // A procedure's text is the rows of sp_helptext joined as they come.
  m_server.AnswerRows("sp_helptext 'O''Brien]proc'", vantrel::test::Fields({{"Text", 200}}),
                      {{ado::Variant::FromString("CREATE PROC x\r\n")},
                       {ado::Variant::MakeNull()},
                       {ado::Variant::FromString("AS SELECT 1\r\n")}});
  m_hints.hints.clear();
  PressEnter(Find(View().ProceduresRoot(), "O'Brien]proc"));
  EXPECT_EQ(m_hints.Of(HINT_SHOW_PROCEDURE), std::vector<std::string>{"CREATE PROC x\r\nAS SELECT 1\r\n"});

  // When sp_helptext fails, no show-procedure hint is sent and a message is shown instead.
  m_server.AnswerError("sp_helptext 'zz_last'", "no such object");
  m_hints.hints.clear();
  DoubleClick(Find(View().ProceduresRoot(), "zz_last"));
  EXPECT_TRUE(m_hints.Of(HINT_SHOW_PROCEDURE).empty());
  EXPECT_EQ(MessageTexts().back(), "ストアドプロシージャの内容が取得できませんでした");
}

// The same tree over a server through ODBC, logged in with a DSN-less string:
// the data source's own tables, views and functions, names quoted with the
// driver's own identifier quote (double quotes on PostgreSQL, ` on MariaDB).
class ServerTreeTest : public BrowserTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // The suite runs only where the back end's port variable names a test server.
    if (Env(Server().portVariable).empty()) GTEST_SKIP() << "no test server of this back end";
    // The random suffix, below one million, keeps object names apart from leftovers of other runs
    // on the same server.
    m_suffix = std::to_string(std::random_device{}() % 1000000);
  }
  void TearDown() override {
    // Cleanup needs a live connection; the statements run in list order and their errors are not
    // checked.
    if (m_app != nullptr && m_app->MainFrame() != nullptr && Frame().GetDatabase()->IsConnected()) {
      for (const std::string& sql : m_cleanup) Frame().GetDatabase()->ExecSQL(sql.c_str());
    }
    BrowserTest::TearDown();
  }

  struct ServerKind {
    const char* driver;
    const char* portVariable;
    const char* prefix;  // of the user, password and database variables
    char quote;
    // A function of one integer argument named by the quoted name.
    std::string (*createFunction)(const std::string& quotedName);
    std::string (*dropFunction)(const std::string& quotedName);
  };
  // Picks the description from the test parameter; both descriptions are function-local statics
  // built once.
  static const ServerKind& Server() {
    static const ServerKind postgres{
        "PostgreSQL Unicode", "VANTREL_PG_PORT", "VANTREL_PG_", '"',
        [](const std::string& name) {
          return "CREATE FUNCTION " + name + "(a integer) RETURNS integer AS 'SELECT a' LANGUAGE sql";
        },
        [](const std::string& name) { return "DROP FUNCTION IF EXISTS " + name + "(integer)"; }};
    static const ServerKind mariaDb{
        "MariaDB Unicode", "VANTREL_MARIADB_PORT", "VANTREL_MARIADB_", '`',
        [](const std::string& name) { return "CREATE FUNCTION " + name + "(a integer) RETURNS integer RETURN a"; },
        [](const std::string& name) { return "DROP FUNCTION IF EXISTS " + name; }};
    return GetParam() == Backend::MariaDb ? mariaDb : postgres;
  }
  static std::string Var(const char* name) { return Env((std::string(Server().prefix) + name).c_str()); }
  static std::string Login() {
    // A DSN-less connection string made of the driver name in braces, the local address and the
    // port taken from the environment.
    return std::string("Driver={") + Server().driver + "};Server=127.0.0.1;Port=" + Env(Server().portVariable);
  }
  bool ConnectServer() { return Connect(vantrel::test::OdbcLogin(Login(), Var("USER"), Var("PASSWORD"), Var("DB"))); }
  // Doubles the driver's quote character inside the name and wraps the result in it; with '"' as
  // the quote, a"b gives "a""b".
  static std::string Quoted(const std::string& name) {
    const char q = Server().quote;
    std::string quoted(1, q);
    for (char c : name) quoted += c == q ? std::string(2, q) : std::string(1, c);
    return quoted + q;
  }
  void Exec(const std::string& sql) {
    RecordsetPtr ignored = Frame().GetDatabase()->ExecSQL(sql.c_str());
    ASSERT_STREQ(Frame().GetDatabase()->GetError(), "") << sql;
  }
  std::string m_suffix;
  std::vector<std::string> m_cleanup;
};

TEST_P(ServerTreeTest, TablesViewsAndFunctionsOfTheDataSourceOpenWithTheDriversQuotes) {
  StartWithRecorder();
  ASSERT_TRUE(ConnectServer());
  // Both quote characters in the name: the driver's is doubled, the other is a plain character.
  const std::string table = "Tree \"quoted\" `back` ]表" + m_suffix;
  const std::string view = "tree_view_" + m_suffix;
  const std::string quoted = Quoted(table);
  m_cleanup = {"DROP VIEW IF EXISTS " + view, "DROP TABLE IF EXISTS " + quoted};
  Exec("CREATE TABLE " + quoted + " (id integer, name text)");
  Exec("INSERT INTO " + quoted + " VALUES (1, 'a'), (2, 'b'), (3, NULL)");
  Exec("CREATE VIEW " + view + " AS SELECT * FROM " + quoted);
  const std::string function = "tree fn \"" + m_suffix + "\"";
  const std::string quotedFunction = Quoted(function);
  // The function is dropped first, ahead of the view and the table.
  m_cleanup.insert(m_cleanup.begin(), Server().dropFunction(quotedFunction));
  Exec(Server().createFunction(quotedFunction));
  FocusTree();
  // The objects were created through the session after the tree was filled, so only this refresh
  // brings them into the tree.
  ASSERT_TRUE(Run(ID_REFRESH_PANE));
  ASSERT_NE(Find(View().TablesRoot(), table), nullptr);
  ASSERT_NE(Find(View().ViewsRoot(), view), nullptr);
  EXPECT_EQ(Find(View().TablesRoot(), view), nullptr);
  // The driver's catalog gives the functions of the data source, not the system's own.
  EXPECT_NE(Find(View().ProceduresRoot(), function), nullptr);
  EXPECT_EQ(Find(View().ProceduresRoot(), "boolin"), nullptr);

  m_hints.hints.clear();
  DoubleClick(Find(View().TablesRoot(), table));
  EXPECT_EQ(m_hints.Of(HINT_EXECUTE_SQL), std::vector<std::string>{"SELECT * FROM " + quoted});
  ASSERT_TRUE(WaitRunEnd());
  EXPECT_EQ(Frame().ResultView()->List()->GetItemCount(), 3);

  const std::string csv = m_temp / "server.csv";
  m_dialogs.AnswerFile(csv);
  FocusTree();
  Tree().setCurrentItem(Find(View().TablesRoot(), table));
  ASSERT_TRUE(Run(ID_EXPORT_CSV));
  ASSERT_TRUE(WaitExportEnd());
  // Expects the three rows in insert order, every line ending with a comma, and the NULL name
  // written as an empty quoted cell.
  EXPECT_EQ(vantrel::test::ReadFile(csv), "\"id\",\"name\",\r\n\"1\",\"a\",\r\n\"2\",\"b\",\r\n\"3\",\"\",\r\n");
}

// Each test runs once per back end, and BackendName gives each instance a readable suffix.
INSTANTIATE_TEST_SUITE_P(Backends, ServerTreeTest, ::testing::Values(Backend::Postgres, Backend::MariaDb),
                         vantrel::test::BackendName);

}  // namespace

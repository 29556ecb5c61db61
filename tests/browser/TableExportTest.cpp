/*
 * Tests the export of table data to CSV and HTML files: the cell escaping helpers, the text
 * written for each value type, ExportRecordset over a CAdoDatabase connected to a SQLite file, and
 * CExportFile choosing its encoding. ExportRecordset takes an open recordset, a format, a target
 * path, an optional progress callback and an error string, and it returns false on a stop or a
 * failure. CExportFile is used as Open, then Write calls, then Commit. One test reads the CSV back
 * through a Python csv reader started with popen, so the check follows a real CSV parser rather
 * than the writer's own rules.
 */
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/browser/ExportFile.h"
#include "app/browser/TableExport.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "platform/core/TextCodec.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace {

using vantrel::test::ReadFile;
using vantrel::test::TempFolder;
using Rows = std::vector<std::vector<std::string>>;

TEST(ExportCellTest, QuotesAndMarkupAreEscapedAndNothingElse) {
  struct Case {
    const char* text;
    const char* csv;
    const char* html;
  };
  // In these cases CSV only doubles the double quote, and HTML only turns ", <, > and & into
  // entities; an existing entity such as &amp; is escaped again, and line breaks pass through both
  // formats unchanged.
  const Case cases[] = {
      {"", "\"\",", "<td></td>"},
      {"plain", "\"plain\",", "<td>plain</td>"},
      {"say \"hi\"", "\"say \"\"hi\"\"\",", "<td>say &quot;hi&quot;</td>"},
      {"a,b", "\"a,b\",", "<td>a,b</td>"},
      {"<script>alert(1)</script>", "\"<script>alert(1)</script>\",", "<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"},
      {"R&D &amp;", "\"R&D &amp;\",", "<td>R&amp;D &amp;amp;</td>"},
      {"改行\r\nと\n", "\"改行\r\nと\n\",", "<td>改行\r\nと\n</td>"},
  };
  for (const Case& c : cases) {
    std::string csv;
    AppendCsvCell(csv, c.text);
    EXPECT_EQ(csv, c.csv);
    std::string html;
    AppendHtmlCell(html, c.text);
    EXPECT_EQ(html, c.html);
  }
}

TEST(ExportCellTest, NullIsEmptyAndOtherValuesAreTheResultViewsText) {
  EXPECT_EQ(ExportValueText(ado::Variant::MakeNull()), "");
  EXPECT_EQ(ExportValueText(ado::Variant()), "");
  // Binary data becomes 0x followed by upper-case hex for each byte, so the bytes 00 FF 10 give
  // "0x00FF10".
  EXPECT_EQ(ExportValueText(ado::Variant::FromBinary(std::string("\x00\xff\x10", 3))), "0x00FF10");
  EXPECT_EQ(ExportValueText(ado::Variant::FromI8(-42)), "-42");
  // A string that reads "(NULL)" stays as it is, so only a real null exports as empty.
  EXPECT_EQ(ExportValueText(ado::Variant::FromString("(NULL)")), "(NULL)");
  // A boolean is its plain number, not the grid's TRUE(-1) / FALSE(0).
  EXPECT_EQ(ExportValueText(ado::Variant::FromBool(true)), "-1");
  EXPECT_EQ(ExportValueText(ado::Variant::FromBool(false)), "0");
}

class TableExportTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(m_db.Create(), 0); }

  // A SQLite file made by sql, connected as a database file.
  void Open(const std::string& sql) {
    const std::string path = m_temp / "export.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    // The SQLite file is connected through the same file-database call that the tree tests use.
    ASSERT_NE(m_db.ConnectAccess(path.c_str(), "Microsoft.Jet.OLEDB.4.0"), 0) << m_db.GetError();
  }

  bool Export(const char* table, ExportFormat format, const std::string& path, std::string* error = nullptr) {
    RecordsetPtr rows = m_db.OpenRecordSet((std::string("SELECT * FROM ") + table).c_str());
    EXPECT_TRUE(rows) << m_db.GetError();
    std::string ignored;
    // No progress callback is passed, and errors go to a local string when the caller gives none.
    return ExportRecordset(rows, format, path, {}, error != nullptr ? error : &ignored);
  }

  // Every cell of a CSV file as Python's csv module reads it: the file
  // decoded the way the program reads its files (a BOM means UTF-8, else
  // cp932), each cell printed as the hex of its UTF-8 bytes.
  Rows ReadWithPython(const std::string& path) {
    // The script prints each cell as "x" followed by the hex of its UTF-8 bytes, so empty cells,
    // spaces and line breaks inside values all fit on one output line per row.
    const std::string script = m_temp / "read.py";
    std::ofstream(script) << "import csv, io, sys\n"
                             "data = open(sys.argv[1], 'rb').read()\n"
                             "text = data[3:].decode('utf-8') if data.startswith(b'\\xef\\xbb\\xbf') "
                             "else data.decode('cp932')\n"
                             "for row in csv.reader(io.StringIO(text, newline='')):\n"
                             "    print(' '.join('x' + cell.encode('utf-8').hex() for cell in row))\n";
    const std::string command = "python3 '" + script + "' '" + path + "'";
    // pclose acts as the deleter, so the pipe is closed on every return; a failed popen yields no
    // rows.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    Rows rows;
    if (!pipe) return rows;
    std::string line;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
      line += buffer;
      // fgets may cut a long line at the buffer size, so the pieces are joined until a newline
      // ends the row.
      if (line.back() != '\n') continue;
      line.pop_back();
      std::vector<std::string> cells;
      std::size_t start = 0;
      // The <= lets the last cell, which has no space after it, still be read; end - start - 1
      // drops the leading "x", so an "x" on its own gives an empty cell.
      while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        const std::string hex = line.substr(start + 1, end - start - 1);
        std::string cell;
        // Every two hex digits become one byte, so "6162" gives "ab".
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
          cell.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        cells.push_back(cell);
        start = end + 1;
      }
      rows.push_back(cells);
      line.clear();
    }
    return rows;
  }

  TempFolder m_temp;
  CAdoDatabase m_db;
};

TEST_F(TableExportTest, CsvLayoutIsExactAndHtmlHasItsHeadRowsAndTail) {
  Open(
      "create table t (id integer, \"na\"\"me\" text, note text);"
      "insert into t values (1, 'a<b', null), (2, 'x\"y', 'z');");
  const std::string csv = m_temp / "t.csv";
  ASSERT_TRUE(Export("t", ExportFormat::Csv, csv));
  EXPECT_EQ(ReadFile(csv),
            "\"id\",\"na\"\"me\",\"note\",\r\n"
            "\"1\",\"a<b\",\"\",\r\n"
            "\"2\",\"x\"\"y\",\"z\",\r\n");
  const std::string html = m_temp / "t.html";
  ASSERT_TRUE(Export("t", ExportFormat::Html, html));
  // The file has a fixed head, one tr per row with the column names as td cells, and no line break
  // after the closing html tag.
  EXPECT_EQ(ReadFile(html),
            "<html lang=\"ja\">\r\n<head>\r\n<title></title>\r\n</head>\r\n<body>\r\n<table border>\r\n"
            "<tr><td>id</td><td>na&quot;me</td><td>note</td></tr>\r\n"
            "<tr><td>1</td><td>a&lt;b</td><td></td></tr>\r\n"
            "<tr><td>2</td><td>x&quot;y</td><td>z</td></tr>\r\n"
            "</table>\r\n</body>\r\n</html>");
}

// Booleans as the SQLite file and PostgreSQL deliver them: the files hold
// -1 and 0.
TEST_F(TableExportTest, BooleansAreWrittenAsTheirNumbers) {
  const std::string csvText = "\"id\",\"flag\",\r\n\"1\",\"-1\",\r\n\"2\",\"0\",\r\n\"3\",\"\",\r\n";
  const std::string htmlRows =
      "<tr><td>id</td><td>flag</td></tr>\r\n<tr><td>1</td><td>-1</td></tr>\r\n"
      "<tr><td>2</td><td>0</td></tr>\r\n<tr><td>3</td><td></td></tr>\r\n";
  const char* const rows = "insert into b values (1, true), (2, false), (3, null);";

  Open(std::string("create table b (id integer, flag boolean);") + rows);
  // The server half runs only when this variable holds an ODBC connection string; otherwise a null
  // enters the loop below and is skipped.
  const char* const odbc = std::getenv("VANTREL_PG_ODBC");
  CAdoDatabase pg;
  const bool withPostgres = odbc != nullptr && *odbc != '\0';
  if (withPostgres) {
    ASSERT_EQ(pg.ConnectODBC(odbc, "", "", ""), 1) << pg.GetError();
    // A temporary table keeps the server unchanged once the connection closes.
    pg.ExecSQL((std::string("create temp table b (id integer, flag boolean);") + rows).c_str());
    ASSERT_STREQ(pg.GetError(), "");
  }
  for (CAdoDatabase* db : {&m_db, withPostgres ? &pg : nullptr}) {
    if (db == nullptr) continue;
    SCOPED_TRACE(db == &m_db ? "sqlite file" : "postgres");
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Html}) {
      const std::string path = m_temp / (format == ExportFormat::Csv ? "b.csv" : "b.html");
      // Ordering by id makes the rows match the expected text whichever back end answers.
      RecordsetPtr records = db->OpenRecordSet("SELECT * FROM b ORDER BY id");
      ASSERT_NE(records, nullptr) << db->GetError();
      std::string error;
      ASSERT_TRUE(ExportRecordset(records, format, path, {}, &error)) << error;
      if (format == ExportFormat::Csv) {
        EXPECT_EQ(ReadFile(path), csvText);
      } else {
        // Only the rows are checked here, since the head is compared exactly in another test.
        EXPECT_NE(ReadFile(path).find(htmlRows), std::string::npos) << ReadFile(path);
      }
    }
  }
}

TEST_F(TableExportTest, EmptyTableWritesTheHeaderOnly) {
  Open("create table t (a text, b text);");
  const std::string csv = m_temp / "e.csv";
  ASSERT_TRUE(Export("t", ExportFormat::Csv, csv));
  EXPECT_EQ(ReadFile(csv), "\"a\",\"b\",\r\n");
  const std::string html = m_temp / "e.html";
  ASSERT_TRUE(Export("t", ExportFormat::Html, html));
  EXPECT_EQ(ReadFile(html),
            "<html lang=\"ja\">\r\n<head>\r\n<title></title>\r\n</head>\r\n<body>\r\n<table border>\r\n"
            "<tr><td>a</td><td>b</td></tr>\r\n</table>\r\n</body>\r\n</html>");
}

TEST_F(TableExportTest, CsvReaderGetsEveryValueBack) {
  // Japanese fits cp932; the second table adds a character that does not.
  const std::vector<std::string> values = {"plain", "say \"hi\"",   "a,b", "line1\r\nline2", "lf\nonly",
                                           "\"",    "\"\"",         ",",   "  spaced  ",     "日本語の値",
                                           "ｶﾀｶﾅ",  "<b>&amp;</b>", "",    "trailing,\""};
  // The second column's name holds both a comma and a double quote, so the header cell tests both.
  std::string sql = "create table t (k text, \"v,\"\"q\" text);";
  std::string wide = "create table w (k text, v text);";
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::string literal = "'";
    // Doubles any single quote, so each value forms a valid SQL literal.
    for (char c : values[i]) literal += c == '\'' ? std::string("''") : std::string(1, c);
    literal += "'";
    sql += "insert into t values ('" + std::to_string(i) + "', " + literal + ");";
    wide += "insert into w values ('" + std::to_string(i) + "', " + literal + ");";
  }
  // This extra row holds characters outside cp932, which forces the export of w into UTF-8 with a
  // BOM while the export of t stays cp932.
  wide += "insert into w values ('emoji', '😀 絵文字');";
  Open(sql + wide);

  for (const char* table : {"t", "w"}) {
    const std::string csv = m_temp / (std::string(table) + ".csv");
    ASSERT_TRUE(Export(table, ExportFormat::Csv, csv));
    const std::string bytes = ReadFile(csv);
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0) == 0, std::string(table) == "w") << "UTF-8 only when cp932 cannot hold it";
    const Rows rows = ReadWithPython(csv);
    // One header row, one row per value, and for w the extra emoji row.
    ASSERT_EQ(rows.size(), values.size() + 1 + (std::string(table) == "w" ? 1 : 0)) << table;
    // Every line ends with a comma: the reader sees one more, empty cell.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"k", std::string(table) == "t" ? "v,\"q" : "v", ""}));
    for (std::size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(rows[i + 1], (std::vector<std::string>{std::to_string(i), values[i], ""})) << table << " " << i;
    }
    if (std::string(table) == "w") {
      EXPECT_EQ(rows.back()[1], "😀 絵文字");
    }
  }
}

TEST_F(TableExportTest, BinaryAndNullCellsAndLargeTablesStream) {
  Open(
      "create table b (id integer, data blob, n integer);"
      "insert into b values (1, x'00FF7F', null);"
      "with recursive c(i) as (select 2 union all select i + 1 from c where i < 20000)"
      " insert into b select i, randomblob(4), i from c;");
  const std::string csv = m_temp / "b.csv";
  RecordsetPtr rows = m_db.OpenRecordSet("SELECT * FROM b");
  std::vector<long> progress;
  std::string error;
  ASSERT_TRUE(ExportRecordset(
      rows, ExportFormat::Csv, csv,
      [&](long n) {
        // Returning true lets the export continue; each call reports the rows written so far, and
        // the last call reports 20000.
        progress.push_back(n);
        return true;
      },
      &error))
      << error;
  const std::string bytes = ReadFile(csv);
  // The header's own CRLF sits at position 16, so searching from 20 finds the end of the first
  // data row, and the header and row 1 are compared together.
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n", 20) + 2), "\"id\",\"data\",\"n\",\r\n\"1\",\"0x00FF7F\",\"\",\r\n");
  EXPECT_EQ(progress.back(), 20000);
  EXPECT_GT(progress.size(), 2u);  // reported block by block, not once at the end
}

TEST_F(TableExportTest, StoppedOrFailedExportLeavesTheTargetAsItWas) {
  Open(
      "create table t (a integer);"
      "with recursive c(i) as (select 1 union all select i + 1 from c where i < 10000)"
      " insert into t select i from c;");
  const std::string target = m_temp / "keep.csv";
  // An existing file whose content must survive a stopped export.
  std::ofstream(target) << "old content";
  RecordsetPtr rows = m_db.OpenRecordSet("SELECT * FROM t");
  std::string error = "unset";
  // The callback returns false whenever it is called, which stops the export; a stop is not an
  // error, so the error string comes back empty.
  EXPECT_FALSE(ExportRecordset(
      rows, ExportFormat::Csv, target, [](long) { return false; }, &error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadFile(target), "old content");
  std::size_t entries = 0;
  // Counts everything in the temporary folder to show that no partly written file remains.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_temp.Path())) ++entries;
  EXPECT_EQ(entries, 2u);  // the database and the target: no temporary left

  // A target inside a folder that does not exist fails, and the error carries the system's text
  // for that case.
  EXPECT_FALSE(Export("t", ExportFormat::Csv, m_temp / "missing/x.csv", &error));
  EXPECT_EQ(error, "No such file or directory");
}

TEST(ExportFileTest, SwitchesToUtf8WhenALaterPieceNeedsIt) {
  TempFolder temp;
  const std::string path = temp / "mixed.txt";
  // The fourth piece holds characters outside cp932, so IsUtf8 turns true after that write and
  // stays true for the last piece, which cp932 could hold.
  const std::vector<std::string> pieces = {"ascii\r\n", "日本語\r\n", "ｱｲ\r\n", "é and 😀\r\n", "後\r\n"};
  CExportFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, &error)) << error;
  std::string all;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    ASSERT_TRUE(file.Write(pieces[i], &error)) << error;
    all += pieces[i];
    EXPECT_EQ(file.IsUtf8(), i >= 3) << i;
  }
  ASSERT_TRUE(file.Commit(&error)) << error;
  // The whole file is written as UTF-8 behind a BOM, including the pieces written while it was
  // still cp932.
  EXPECT_EQ(vantrel::codec::DecodeFileText(ReadFile(path)), all);
  EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF" + all);
}

TEST(ExportFileTest, Cp932ThatAlsoReadsAsUtf8IsWrittenAsUtf8) {
  // These characters' cp932 bytes form valid UTF-8: the reader could take
  // the file for UTF-8, so the file is UTF-8 from the start.
  TempFolder temp;
  const std::string path = temp / "ambiguous.txt";
  std::string cp932;
  std::string text;
  // Keeps the last candidate whose cp932 bytes also pass as UTF-8, and the test skips when neither
  // candidate does.
  for (const char* candidate : {"ﾃｽ", "ﾃｽﾃｽ"}) {
    ASSERT_TRUE(vantrel::codec::Utf8ToCp932(candidate, cp932));
    if (vantrel::codec::IsValidUtf8(cp932)) text = candidate;
  }
  if (text.empty()) GTEST_SKIP() << "no ambiguous sample";
  CExportFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, &error));
  ASSERT_TRUE(file.Write(text + "\r\n", &error));
  ASSERT_TRUE(file.Commit(&error));
  // Decoding returns the original text, which shows the file was not left as cp932 bytes that a
  // reader would take for UTF-8.
  EXPECT_EQ(vantrel::codec::DecodeFileText(ReadFile(path)), text + "\r\n");
}

}  // namespace

// The formatter and the statement finder over real statements of each back
// end (tests/editor/corpus): formatting keeps every token but white space,
// formats a formatted text to itself, and leaves what the statements do on
// SQLite, PostgreSQL and MariaDB unchanged; the statement finder takes each
// statement whole from anywhere inside it.

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "app/workspace/SqlFormatter.h"
#include "app/workspace/SqlLexer.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "tests/support/TempFolder.h"
#include "tests/support/db/MariaDbServer.h"
#include "tests/support/db/PgServer.h"

namespace {

using kormdb::SqlDialect;

// One corpus entry; kind is whatever follows "--@ " on its marker line.
struct Entry {
  std::string kind;  // setup, query or text
  QString text;
};

// The entries of a corpus file: each starts at a "--@ kind" line.
std::vector<Entry> ReadCorpus(const std::string& file) {
  // Binary mode keeps a CRLF file's carriage returns in each line; trimmed() later drops only
  // those at the entry's ends.
  std::ifstream in(std::string(VANTREL_SOURCE_DIR "/tests/editor/corpus/") + file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  std::vector<Entry> entries;
  std::string line;
  std::string text;
  // Stores the gathered text, trimmed, in the last entry; text before the first marker is thrown
  // away because no entry exists yet.
  auto finish = [&] {
    if (!entries.empty()) entries.back().text = QString::fromUtf8(text).trimmed();
    text.clear();
  };
  while (std::getline(in, line)) {
    // rfind from position 0 is a prefix test: "--@ query" starts an entry of kind "query".
    if (line.rfind("--@ ", 0) == 0) {
      finish();
      entries.push_back({line.substr(4), {}});
    } else {
      text += line + "\n";
    }
  }
  // The last entry has no marker after it, so it is stored here.
  finish();
  return entries;
}

struct Corpus {
  const char* file;
  SqlDialect dialect;
};
// Each file with the dialect its statements are written in; the runs on real databases use only
// the PostgreSQL, SQLite and MySQL files.
constexpr Corpus kCorpora[] = {
    {"postgresql.sql", SqlDialect::PostgreSql},
    {"sqlite.sql", SqlDialect::Sqlite},
    {"sqlserver.sql", SqlDialect::SqlServer},
    {"mysql.sql", SqlDialect::MySql},
};

// The tokens of text as dialect reads them, white space left out and words
// upper-cased; literals, names and comments exactly as written.
std::vector<std::pair<int, QString>> Significant(const QString& text, SqlDialect dialect) {
  std::vector<std::pair<int, QString>> tokens;
  // Lexing starts from a default State, as at the start of a text.
  sqllex::Lex(QStringView(text), sqllex::State(), sqllex::SyntaxOf(dialect), [&](const sqllex::Token& token) {
    const QString piece = text.mid(token.start, token.length);
    switch (token.kind) {
      case sqllex::TokenKind::Other:
        for (QChar c : piece) {
          if (!c.isSpace()) tokens.emplace_back(int(token.kind), QString(c));
        }
        break;
      case sqllex::TokenKind::Word:
        tokens.emplace_back(int(token.kind), piece.toUpper());
        break;
      default:
        tokens.emplace_back(int(token.kind), piece);
    }
  });
  return tokens;
}

TEST(SqlCorpus, FormattingKeepsEveryTokenAndFormatsItsOwnOutputToItself) {
  for (const Corpus& corpus : kCorpora) {
    // As the back end reads it, and as the editor reads it unconnected.
    for (const SqlDialect dialect : {corpus.dialect, SqlDialect::Any}) {
      for (const Entry& entry : ReadCorpus(corpus.file)) {
        const QString formatted = FormatSql(entry.text, dialect);
        // The token lists must be equal, so formatting may only change white space and the case of
        // words.
        EXPECT_EQ(Significant(formatted, dialect), Significant(entry.text, dialect))
            << corpus.file << " " << int(dialect) << ":\n" << formatted.toStdString();
        // Formatting the formatted text again must give it back unchanged.
        EXPECT_EQ(FormatSql(formatted, dialect).toStdString(), formatted.toStdString()) << corpus.file;
      }
    }
  }
}

TEST(SqlCorpus, TheStatementFinderTakesEachStatementWholeFromAnywhereInIt) {
  for (const Corpus& corpus : kCorpora) {
    const std::vector<Entry> entries = ReadCorpus(corpus.file);
    // Statements are placed once as written and once formatted.
    for (const bool format : {false, true}) {
      // The statements one after the other, a blank line between them.
      QString text;
      std::vector<std::pair<qsizetype, qsizetype>> spans;
      for (const Entry& entry : entries) {
        const QString statement = format ? FormatSql(entry.text, corpus.dialect) : entry.text;
        // Each span covers the statement only, not the two newlines after it.
        spans.emplace_back(text.size(), text.size() + statement.size());
        text += statement + QStringLiteral("\n\n");
      }
      for (std::size_t e = 0; e < entries.size(); ++e) {
        const auto [start, end] = spans[e];
        // The expected text drops one trailing semicolon and then surrounding white space.
        QString expected = text.mid(start, end - start);
        if (expected.endsWith(u';')) expected.chop(1);
        expected = expected.trimmed();
        // The caret runs from the statement's first character to just after its last, both ends
        // included.
        for (qsizetype caret = start; caret <= end; ++caret) {
          const TextRange range = StatementAt(text, caret, corpus.dialect);
          const QString found = text.mid(range.start, range.end - range.start);
          // Only the first caret that finds the wrong text is reported for each entry, so one
          // broken statement gives one failure.
          if (found != expected) {
            ADD_FAILURE() << corpus.file << (format ? " formatted" : "") << ", caret " << caret - start
                          << " of entry " << e << " finds:\n" << found.toStdString();
            break;
          }
        }
      }
    }
  }
}

// ---- on real databases ----------------------------------------------------

enum class Backend { SqliteFile, SqliteOdbc, PostgreSql, MariaDb };

std::string BackendLabel(Backend backend) {
  switch (backend) {
    case Backend::SqliteFile:
      return "SqliteFile";
    case Backend::SqliteOdbc:
      return "SqliteOdbc";
    case Backend::PostgreSql:
      return "PostgreSql";
    case Backend::MariaDb:
      return "MariaDb";
  }
  return "Unknown";
}

// googletest finds PrintTo through argument-dependent lookup and uses it to print the parameter in
// messages.
void PrintTo(Backend backend, std::ostream* out) { *out << BackendLabel(backend); }

// Names each instantiated test after its backend.
std::string BackendName(const testing::TestParamInfo<Backend>& info) { return BackendLabel(info.param); }

using Rows = std::vector<std::vector<std::string>>;

class SqlCorpusOnBackend : public testing::TestWithParam<Backend> {
 protected:
  // PostgreSQL and MariaDB need a server named in the environment and are skipped without one;
  // both SQLite backends need nothing here.
  void SetUp() override {
    if (GetParam() == Backend::PostgreSql) {
      m_server = vantrel::test::PgServer::FromEnvironment();
      if (!m_server) GTEST_SKIP() << "no test PostgreSQL server (VANTREL_PG_ODBC is not set)";
      m_odbc = m_server->OdbcConnectionString();
    } else if (GetParam() == Backend::MariaDb) {
      const auto server = vantrel::test::MariaDbServer::FromEnvironment();
      if (!server) GTEST_SKIP() << "no test MariaDB server (VANTREL_TEST_MARIADB is not set)";
      m_odbc = server->OdbcConnectionString();
      m_database = server->Database();
    }
  }

  // MariaDB is read with the MySQL dialect; both SQLite backends use the SQLite one.
  SqlDialect Dialect() const {
    switch (GetParam()) {
      case Backend::PostgreSql:
        return SqlDialect::PostgreSql;
      case Backend::MariaDb:
        return SqlDialect::MySql;
      case Backend::SqliteFile:
      case Backend::SqliteOdbc:
        break;
    }
    return SqlDialect::Sqlite;
  }

  // A session on an empty database of its own: a new SQLite file, a new
  // PostgreSQL schema first on the search path, or a new MariaDB database
  // in use (dropped with the test).
  std::unique_ptr<CAdoDatabase> FreshDatabase(const std::string& name) {
    auto db = std::make_unique<CAdoDatabase>();
    db->Create();
    if (GetParam() == Backend::MariaDb) {
      EXPECT_TRUE(db->ConnectODBC(m_odbc.c_str(), "", "", "")) << db->GetError();
      // The test user may make databases whose names start with its own.
      const std::string database = m_database + "_" + name + "_" + std::to_string(getpid());
      db->ExecSQL(("DROP DATABASE IF EXISTS " + database).c_str());
      // Success is either a true return or an empty error text.
      EXPECT_TRUE(db->ExecSQL(("CREATE DATABASE " + database + " CHARACTER SET utf8mb4").c_str()) ||
                  *db->GetError() == '\0')
          << db->GetError();
      db->ExecSQL(("USE " + database).c_str());
      EXPECT_STREQ(db->GetError(), "");
      // Recorded so TearDown drops it.
      m_schemas.push_back(database);
    } else if (GetParam() == Backend::PostgreSql) {
      EXPECT_TRUE(db->ConnectODBC(m_odbc.c_str(), "", "", "")) << db->GetError();
      const std::string schema = name + "_" + std::to_string(getpid());
      db->ExecSQL(("DROP SCHEMA IF EXISTS " + schema + " CASCADE").c_str());
      EXPECT_TRUE(db->ExecSQL(("CREATE SCHEMA " + schema).c_str()) || *db->GetError() == '\0') << db->GetError();
      // With the new schema first on the search path, unqualified tables are created and found
      // there.
      db->ExecSQL(("SET search_path TO " + schema).c_str());
      m_schemas.push_back(schema);
    } else {
      // Each name gets its own file in the test's temporary folder, which is not recorded for
      // TearDown.
      const std::string file = m_folder / (name + ".db");
      sqlite3* handle = nullptr;
      EXPECT_EQ(sqlite3_open(file.c_str(), &handle), SQLITE_OK);
      // Written once, so that the file is a database and not an empty file.
      sqlite3_exec(handle, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
      sqlite3_close(handle);
      // The file backend connects through ConnectAccess with a provider string, the other through
      // the SQLite3 ODBC driver.
      const bool connected = GetParam() == Backend::SqliteFile
                                 ? db->ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0")
                                 : db->ConnectODBC(("Driver={SQLite3};Database=" + file + ";").c_str(), "", "", "");
      EXPECT_TRUE(connected) << db->GetError();
    }
    // The session must report the dialect that the formatter is given in Run.
    EXPECT_EQ(db->Dialect(), Dialect());
    return db;
  }

  // Runs the corpus, each statement as written or formatted; the rows of
  // each query.
  std::vector<Rows> Run(CAdoDatabase& db, const std::vector<Entry>& entries, bool format) {
    // Text entries are skipped; setup entries run and must succeed; only query entries give rows,
    // and an empty result fails so that the comparison cannot pass on nothing.
    std::vector<Rows> results;
    for (const Entry& entry : entries) {
      if (entry.kind == "text") continue;
      const QString text = format ? FormatSql(entry.text, Dialect()) : entry.text;
      const std::string sql = text.toStdString();
      RecordsetPtr rows = db.ExecSQL(sql.c_str());
      EXPECT_STREQ(db.GetError(), "") << sql;
      if (entry.kind != "query") continue;
      Rows read;
      // A null recordset gives no rows and then fails the non-empty check.
      while (rows && !rows->IsEOF()) {
        std::vector<std::string> row;
        for (long f = 0; f < rows->FieldCount(); ++f) row.push_back(rows->ValueAt(f).ToString());
        read.push_back(std::move(row));
        rows->MoveNext();
      }
      EXPECT_FALSE(read.empty()) << sql;
      results.push_back(std::move(read));
    }
    return results;
  }

  // Drops the schemas or databases over a new connection; nothing was recorded for SQLite, and a
  // failed connection leaves them in place without a failure.
  void TearDown() override {
    if (m_schemas.empty()) return;
    CAdoDatabase db;
    db.Create();
    if (!db.ConnectODBC(m_odbc.c_str(), "", "", "")) return;
    const std::string drop = GetParam() == Backend::MariaDb ? "DROP DATABASE IF EXISTS " : "DROP SCHEMA IF EXISTS ";
    const std::string tail = GetParam() == Backend::MariaDb ? "" : " CASCADE";
    for (const std::string& schema : m_schemas) db.ExecSQL((drop + schema + tail).c_str());
  }

  vantrel::test::TempFolder m_folder;
  std::optional<vantrel::test::PgServer> m_server;
  std::string m_odbc;
  std::string m_database;           // MariaDB's test database
  std::vector<std::string> m_schemas;  // or databases, dropped at the end
};

// Two fresh databases, so the formatted run cannot see tables made by the run as written.
TEST_P(SqlCorpusOnBackend, FormattedStatementsGiveTheSameRows) {
  const std::vector<Entry> entries =
      ReadCorpus(GetParam() == Backend::PostgreSql ? "postgresql.sql"
                 : GetParam() == Backend::MariaDb  ? "mysql.sql"
                                                   : "sqlite.sql");
  std::unique_ptr<CAdoDatabase> asWritten = FreshDatabase("corpus_as_written");
  std::unique_ptr<CAdoDatabase> formatted = FreshDatabase("corpus_formatted");
  const std::vector<Rows> expected = Run(*asWritten, entries, false);
  const std::vector<Rows> actual = Run(*formatted, entries, true);
  // Both runs must give the same number of queries before their rows are compared one query at a
  // time.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t q = 0; q < expected.size(); ++q) EXPECT_EQ(actual[q], expected[q]) << "query " << q;
}

// Backends without a configured server skip in SetUp rather than failing.
INSTANTIATE_TEST_SUITE_P(Backends, SqlCorpusOnBackend,
                         testing::Values(Backend::SqliteFile, Backend::SqliteOdbc, Backend::PostgreSql,
                                         Backend::MariaDb),
                         BackendName);

}  // namespace

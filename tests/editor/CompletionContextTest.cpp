// Where the completion list finds itself in a statement (tables, a table's
// columns, anything, or inside a comment or literal), the word it replaces,
// the table an alias stands for, and how a name is written when inserted.

#include <string>

#include <gtest/gtest.h>

#include <QTextDocument>

#include "app/workspace/CompletionContext.h"
#include "app/workspace/CompletionInsertText.h"

namespace {

using Kind = CompletionContext::Kind;
using kormdb::SqlDialect;

struct ContextCase {
  const char* text;  // '|' marks the caret
  Kind kind;
  const char* word;
  const char* table;
  SqlDialect dialect = SqlDialect::Any;
};

CompletionContext At(const ContextCase& c) {
  QString text = QString::fromUtf8(c.text);
  const qsizetype caret = text.indexOf(u'|');
  text.remove(caret, 1);
  return FindCompletionContext(text, caret, c.dialect);
}

TEST(CompletionContextTest, FindsTheKindTheWordAndTheAliasedTable) {
  const ContextCase cases[] = {
      {"SELECT * FROM |", Kind::Tables, "", ""},
      {"SELECT * FROM or|", Kind::Tables, "or", ""},
      {"select * from a join |", Kind::Tables, "", ""},
      {"SELECT * FROM a LEFT OUTER JOIN cu|", Kind::Tables, "cu", ""},
      {"UPDATE |", Kind::Tables, "", ""},
      {"INSERT INTO |", Kind::Tables, "", ""},
      {"DELETE FROM x|", Kind::Tables, "x", ""},
      {"SELECT * FROM a, |", Kind::Tables, "", ""},
      {"SELECT * FROM a x, b|", Kind::Tables, "b", ""},
      {"SELECT f(a, |", Kind::Anything, "", ""},
      {"SELECT |", Kind::Anything, "", ""},
      {"SELECT * FROM t WHERE |", Kind::Anything, "", ""},
      {"SELECT * FROM t WHERE a = 1 AND b|", Kind::Anything, "b", ""},
      {"SEL|", Kind::Anything, "SEL", ""},
      {"SELECT * FROM 顧|", Kind::Tables, "顧", ""},
      // Columns: an alias with and without AS, declared before or after the
      // caret, the table's own name, a schema-qualified table.
      {"SELECT o.| FROM orders o", Kind::Columns, "", "orders"},
      {"SELECT o.to| FROM orders AS o", Kind::Columns, "to", "orders"},
      {"SELECT * FROM customers c JOIN orders o ON o.customer_id = c.|", Kind::Columns, "", "customers"},
      {"SELECT orders.| FROM orders", Kind::Columns, "", "orders"},
      {"SELECT x.| FROM public.orders x", Kind::Columns, "", "orders"},
      {"UPDATE orders o SET o.|", Kind::Columns, "", "orders"},
      {"SELECT * FROM a, orders o WHERE O.|", Kind::Columns, "", "orders"},
      {"SELECT q.|", Kind::Columns, "", "q"},
      // Quoted names and aliases, read the way the back end reads them.
      {"SELECT ol.| FROM \"Order Lines\" ol", Kind::Columns, "", "Order Lines"},
      {"SELECT \"Order Lines\".| FROM \"Order Lines\"", Kind::Columns, "", "Order Lines"},
      {"SELECT b.| FROM [Order Lines] AS b", Kind::Columns, "", "Order Lines", SqlDialect::SqlServer},
      {"SELECT * FROM \"Ord|", Kind::Tables, "\"Ord", ""},
      {"SELECT 台.| FROM 顧客台帳 台", Kind::Columns, "", "顧客台帳"},
      // The statement around the caret only; comments and literals hide
      // what they hold, and the caret inside one offers no names.
      {"SELECT * FROM customers o;\nSELECT o.| FROM orders o", Kind::Columns, "", "orders"},
      {"SELECT o.| FROM orders o;\nSELECT * FROM customers o", Kind::Columns, "", "orders"},
      {"SELECT /* FROM customers o */ o.| FROM orders o", Kind::Columns, "", "orders"},
      {"SELECT o.| FROM /* c */ orders -- x\n o", Kind::Columns, "", "orders"},
      {"SELECT 'FROM customers o' AS s, o.| FROM orders o", Kind::Columns, "", "orders"},
      {"SELECT * FROM -- comment\n|", Kind::Tables, "", ""},
      {"SELECT '|", Kind::Nothing, "", ""},
      {"SELECT 'FROM |'", Kind::Nothing, "", ""},
      {"SELECT 1 -- FROM |", Kind::Nothing, "", ""},
      {"SELECT /* FROM | */ 1", Kind::Nothing, "", ""},
      {"SELECT $$ FROM |", Kind::Nothing, "", "", SqlDialect::PostgreSql},
      {"SELECT 'a' |", Kind::Anything, "", ""},
      // A subquery's FROM list ends with its parenthesis.
      {"SELECT * FROM (SELECT * FROM a) s WHERE s.|", Kind::Columns, "", "s"},
  };
  for (const ContextCase& c : cases) {
    const CompletionContext context = At(c);
    EXPECT_EQ(context.kind, c.kind) << c.text;
    EXPECT_EQ(context.word.toStdString(), c.word) << c.text;
    EXPECT_EQ(context.table.toStdString(), c.table) << c.text;
    // The word ends at the caret.
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(context.wordStart + context.word.size(), text.indexOf(u'|')) << c.text;
  }
}

TEST(CompletionContextTest, InALargeDocumentReadsTheLinesAroundTheCaret) {
  // Far more text before and after the statement than is read; positions
  // are the document's.
  QString text;
  for (int i = 0; i < 20000; ++i) text += QStringLiteral("SELECT * FROM customers o WHERE o.id = 1;\n");
  const qsizetype statement = text.size();
  text += QStringLiteral("SELECT o.to FROM orders o;\n");
  for (int i = 0; i < 20000; ++i) text += QStringLiteral("SELECT 2;\n");
  QTextDocument document(text);
  const int caret = static_cast<int>(statement + 11);
  const CompletionContext context = FindCompletionContext(document, caret, SqlDialect::Any);
  EXPECT_EQ(context.kind, Kind::Columns);
  EXPECT_EQ(context.table.toStdString(), "orders");
  EXPECT_EQ(context.word.toStdString(), "to");
  EXPECT_EQ(context.wordStart, caret - 2);
}

TEST(CompletionContextTest, MatchTextLeavesOutTheOpeningQuote) {
  EXPECT_EQ(CompletionMatchText(QStringLiteral("\"Ord")).toStdString(), "Ord");
  EXPECT_EQ(CompletionMatchText(QStringLiteral("[Ord")).toStdString(), "Ord");
  EXPECT_EQ(CompletionMatchText(QStringLiteral("`Ord")).toStdString(), "Ord");
  EXPECT_EQ(CompletionMatchText(QStringLiteral("Ord")).toStdString(), "Ord");
}

TEST(CompletionInsertTextTest, QuotesWhatTheBackEndWouldNotReadBackAsIs) {
  using sqlnames::QuoteStyle;
  struct Case {
    const char* name;
    SqlDialect dialect;
    QuoteStyle style;
    const char* inserted;
  } cases[] = {
      {"orders", SqlDialect::PostgreSql, QuoteStyle::DoubleQuotes, "orders"},
      {"customer_id2", SqlDialect::Sqlite, QuoteStyle::DoubleQuotes, "customer_id2"},
      {"_x", SqlDialect::SqlServer, QuoteStyle::Brackets, "_x"},
      // Not a plain identifier.
      {"Order Lines", SqlDialect::Sqlite, QuoteStyle::DoubleQuotes, "\"Order Lines\""},
      {"Order Lines", SqlDialect::SqlServer, QuoteStyle::Brackets, "[Order Lines]"},
      {"2nd", SqlDialect::PostgreSql, QuoteStyle::DoubleQuotes, "\"2nd\""},
      {"a-b", SqlDialect::MySql, QuoteStyle::DoubleQuotes, "\"a-b\""},
      {"a\"b", SqlDialect::PostgreSql, QuoteStyle::DoubleQuotes, "\"a\"\"b\""},
      {"a]b", SqlDialect::SqlServer, QuoteStyle::Brackets, "[a]]b]"},
      {"", SqlDialect::Sqlite, QuoteStyle::DoubleQuotes, "\"\""},
      // Case: only PostgreSQL folds plain names.
      {"MixedCase", SqlDialect::PostgreSql, QuoteStyle::DoubleQuotes, "\"MixedCase\""},
      {"MixedCase", SqlDialect::Sqlite, QuoteStyle::DoubleQuotes, "MixedCase"},
      {"MixedCase", SqlDialect::SqlServer, QuoteStyle::Brackets, "MixedCase"},
      // Reserved words of the back end's set.
      {"select", SqlDialect::Sqlite, QuoteStyle::DoubleQuotes, "\"select\""},
      {"Order", SqlDialect::SqlServer, QuoteStyle::Brackets, "[Order]"},
      {"dbcc", SqlDialect::SqlServer, QuoteStyle::Brackets, "[dbcc]"},
      {"dbcc", SqlDialect::PostgreSql, QuoteStyle::DoubleQuotes, "dbcc"},
      {"absolute", SqlDialect::PostgreSql, QuoteStyle::DoubleQuotes, "\"absolute\""},
      {"dbcc", SqlDialect::Any, QuoteStyle::DoubleQuotes, "\"dbcc\""},
      // Japanese letters: plain where the back end takes them, else quoted.
      {"顧客台帳", SqlDialect::PostgreSql, QuoteStyle::DoubleQuotes, "顧客台帳"},
      {"顧客台帳", SqlDialect::Sqlite, QuoteStyle::DoubleQuotes, "顧客台帳"},
      {"顧客台帳", SqlDialect::SqlServer, QuoteStyle::Brackets, "顧客台帳"},
      {"顧客台帳", SqlDialect::Any, QuoteStyle::DoubleQuotes, "\"顧客台帳\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompletionInsertText(c.name, c.dialect, c.style), c.inserted) << c.name << " " << int(c.dialect);
  }
}

}  // namespace

#pragma once
// Follows the words of one SQL statement to tell whether a ';' or a blank
// line there ends it: not inside the BEGIN ... END body of a trigger,
// procedure or function (SQLite's CREATE TRIGGER, procedures of SQL Server
// and MySQL/MariaDB, PostgreSQL's BEGIN ATOMIC), nor inside SQL Server's
// BEGIN ... END blocks. A BEGIN that starts a transaction opens nothing.
// Literals and comments are the lexer's business: only words outside them
// are fed here. Any thread.

#include <QStringView>

#include "db/SqlDialect.h"

class StatementBlocks {
 public:
  explicit StatementBlocks(kormdb::SqlDialect dialect) : m_dialect(dialect) {}

  // The next word of the statement, outside literals and comments.
  void Word(QStringView word);
  // A ';' outside literals and comments.
  void Semicolon();
  bool EndsAtSemicolon() const;
  bool EndsAtBlankLine() const;
  // A new statement starts.
  void Reset();

 private:
  // Where a BEGIN may open a block rather than a transaction.
  bool BlockMayOpen() const;
  void Header(QStringView word);

  kormdb::SqlDialect m_dialect;
  int m_words = 0;
  bool m_headerDone = false;     // past the kind of object a CREATE or ALTER makes
  int m_definerWords = 0;        // words of a DEFINER's user still to skip
  bool m_body = false;           // it creates a trigger, procedure, function or event
  int m_depth = 0;               // open BEGIN blocks and CASEs inside them
  bool m_sawBlock = false;
  bool m_pendingBegin = false;  // BEGIN seen; the next word tells what it starts
  bool m_pendingEnd = false;    // END seen and counted; END IF and the like take it back
};

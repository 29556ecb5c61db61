#include "app/workspace/StatementBlocks.h"

#include <initializer_list>

#include <QLatin1StringView>

namespace {

bool WordIn(QStringView word, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (word.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace

void StatementBlocks::Reset() { *this = StatementBlocks(m_dialect); }

bool StatementBlocks::BlockMayOpen() const {
  return m_body || m_depth > 0 || m_dialect == kormdb::SqlDialect::SqlServer || m_dialect == kormdb::SqlDialect::Any;
}

void StatementBlocks::Header(QStringView word) {
  if (m_definerWords > 0) {
    --m_definerWords;
    if (!WordIn(word, {"TRIGGER", "PROCEDURE", "PROC", "FUNCTION", "EVENT"})) return;
  }
  if (WordIn(word, {"TRIGGER", "PROCEDURE", "PROC", "FUNCTION", "EVENT"})) {
    m_body = true;
    m_headerDone = true;
  } else if (WordIn(word, {"DEFINER"})) {
    m_definerWords = 1;
  } else if (!WordIn(word, {"OR", "REPLACE", "ALTER", "TEMP", "TEMPORARY", "CONSTRAINT", "AGGREGATE", "SQL",
                            "SECURITY", "INVOKER", "DEFINER", "EDITIONABLE", "NONEDITIONABLE"})) {
    m_headerDone = true;
  }
}

void StatementBlocks::Word(QStringView word) {
  const bool first = m_words++ == 0;
  if (first) {
    m_headerDone = !WordIn(word, {"CREATE", "ALTER"});
  } else if (!m_headerDone) {
    Header(word);
  }
  if (m_pendingBegin) {
    m_pendingBegin = false;
    if (!WordIn(word, {"TRAN", "TRANSACTION", "WORK", "DISTRIBUTED", "DEFERRED", "IMMEDIATE", "EXCLUSIVE",
                       "ISOLATION", "READ", "DIALOG", "CONVERSATION"})) {
      ++m_depth;
      m_sawBlock = true;
    }
  }
  if (m_pendingEnd) {
    m_pendingEnd = false;
    // END CASE closes the CASE just counted down; END IF, END LOOP and the
    // like close what was never counted (not on SQL Server, where END IF
    // is an END followed by the next statement's IF).
    if (WordIn(word, {"CASE"})) return;
    if (m_dialect != kormdb::SqlDialect::SqlServer && WordIn(word, {"IF", "LOOP", "WHILE", "REPEAT", "FOR"})) {
      ++m_depth;
      return;
    }
  }
  if (WordIn(word, {"BEGIN"})) {
    if (BlockMayOpen()) m_pendingBegin = true;
  } else if (WordIn(word, {"CASE"})) {
    if (m_depth > 0) ++m_depth;
  } else if (WordIn(word, {"END"})) {
    if (m_depth > 0) {
      --m_depth;
      m_pendingEnd = true;
    }
  }
}

void StatementBlocks::Semicolon() {
  m_pendingBegin = false;
  m_pendingEnd = false;
}

bool StatementBlocks::EndsAtSemicolon() const {
  if (m_depth > 0) return false;
  // A SQL Server body without BEGIN ... END runs on to the end of the batch.
  return !(m_dialect == kormdb::SqlDialect::SqlServer && m_body && !m_sawBlock);
}

bool StatementBlocks::EndsAtBlankLine() const { return m_depth == 0 && !m_pendingBegin; }

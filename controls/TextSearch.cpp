/*
 * Compiles one search and then finds, checks and replaces its matches a line at a time. The
 * constructor either sets m_literal for a plain indexOf scan or compiles a QRegularExpression, and
 * each method branches on that choice; Expand makes a replacement's text for one match. An empty
 * search or a failed compile leaves m_valid false, so nothing is ever found.
 */
#include "controls/TextSearch.h"

TextSearch::TextSearch(const QString& text, Options options) : m_text(text), m_options(options) {
  // An empty text leaves m_valid false: nothing is compiled and no method finds anything.
  if (text.isEmpty()) return;
  // A plain literal needs no expression engine: indexOf is many times faster
  // on a large text.
  m_literal = !options.regularExpression && !options.wholeWord;
  if (m_literal) {
    m_valid = true;
    return;
  }
  QString pattern = options.regularExpression ? text : QRegularExpression::escape(text);
  // A word is bounded by what is not a letter, digit or underscore, Japanese
  // letters included.
  if (options.wholeWord) pattern = QStringLiteral("(?<![\\w])(?:%1)(?![\\w])").arg(pattern);
  // Unicode properties make \w cover letters beyond ASCII.
  QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
  if (!options.caseSensitive) flags |= QRegularExpression::CaseInsensitiveOption;
  m_expression.setPattern(pattern);
  m_expression.setPatternOptions(flags);
  m_valid = m_expression.isValid();
  if (!m_valid) {
    m_error = m_expression.errorString();
    return;
  }
  m_expression.optimize();
}

void TextSearch::FindAll(QStringView line, std::vector<Hit>& hits, const QString* replacement) const {
  if (!m_valid || line.isEmpty()) return;
  if (m_literal) {
    const Qt::CaseSensitivity cs = m_options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int length = static_cast<int>(m_text.size());
    // Each scan resumes past the previous hit, so hits never overlap: "aa" in "aaaa" gives starts
    // 0 and 2.
    for (qsizetype at = line.indexOf(m_text, 0, cs); at >= 0; at = line.indexOf(m_text, at + length, cs)) {
      hits.push_back({static_cast<int>(at), length, replacement != nullptr ? *replacement : QString()});
    }
    return;
  }
  QRegularExpressionMatchIterator it = m_expression.globalMatch(line);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    if (match.capturedLength() == 0) continue;
    hits.push_back({static_cast<int>(match.capturedStart()), static_cast<int>(match.capturedLength()),
                    replacement != nullptr ? Expand(match, *replacement) : QString()});
  }
}

bool TextSearch::MatchAt(QStringView line, int start, int length, const QString& replacement, Hit& hit) const {
  if (!m_valid || start < 0 || length <= 0 || start + length > line.size()) return false;
  if (m_literal) {
    const Qt::CaseSensitivity cs = m_options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A literal hit must be exactly the search text's length and compare equal under the case
    // option.
    if (length != m_text.size() || line.mid(start, length).compare(m_text, cs) != 0) return false;
    hit = {start, length, replacement};
    return true;
  }
  // Matched in the whole line, so that look-behinds and word bounds see what
  // lies before start.
  const QRegularExpressionMatch match = m_expression.match(line, start);
  // match looks from start onward, so a later match, or one of another length, is refused.
  if (!match.hasMatch() || match.capturedStart() != start || match.capturedLength() != length) return false;
  hit = {start, length, Expand(match, replacement)};
  return true;
}

QString TextSearch::ReplaceAll(QStringView line, const QString& replacement, int* count) const {
  std::vector<Hit> hits;
  FindAll(line, hits, &replacement);
  if (count != nullptr) *count = static_cast<int>(hits.size());
  if (hits.empty()) return line.toString();
  QString out;
  out.reserve(line.size());
  // done is where the unreplaced text resumes; hits come left to right without overlap, so it only
  // grows. Example: "a-b-c" with "-" replaced by "+" gives "a+b+c" and count 2.
  int done = 0;
  for (const Hit& hit : hits) {
    out += line.mid(done, hit.start - done);
    out += hit.replacement;
    done = hit.start + hit.length;
  }
  out += line.mid(done);
  return out;
}

QString TextSearch::Expand(const QRegularExpressionMatch& match, const QString& replacement) const {
  if (!m_options.regularExpression) return replacement;
  QString out;
  out.reserve(replacement.size());
  for (qsizetype i = 0; i < replacement.size(); ++i) {
    const QChar c = replacement[i];
    if (c == u'\\' && i + 1 < replacement.size()) {
      const QChar next = replacement[i + 1];
      // Only an ASCII digit names a group: "\1" gives group 1, "\0" the whole match.
      if (next.isDigit() && next.unicode() < 0x80) {
        // A group the expression does not have stands for nothing.
        out += match.captured(next.unicode() - u'0');
        ++i;
        continue;
      }
      if (next == u'\\') {
        out += u'\\';
        ++i;
        continue;
      }
    }
    // Any other backslash, and a lone one at the end, is copied as it is: "\n" stays two
    // characters.
    out += c;
  }
  return out;
}

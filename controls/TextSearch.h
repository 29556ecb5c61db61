#pragma once
// What the find bar looks for, compiled once: a literal text or a regular
// expression, with or without regard to case, anywhere or only as a whole
// word. A match never spans a line break: an editor's lines are searched one
// by one, which is also how a replacement is made. Empty matches (such as
// those of "^" or "x*") are not matches. Any thread; one instance is used by
// one thread at a time.

#include <vector>

#include <QRegularExpression>
#include <QString>
#include <QStringView>

class TextSearch {
 public:
  struct Options {
    bool caseSensitive = false;
    bool wholeWord = false;
    bool regularExpression = false;
    bool operator==(const Options&) const = default;
  };
  // One match in a line: where it starts, its length in UTF-16 units and,
  // when asked for, the text that replaces it.
  struct Hit {
    int start = 0;
    int length = 0;
    QString replacement;
  };

  TextSearch() = default;
  TextSearch(const QString& text, Options options);

  // True when there is something to look for and the expression compiled.
  bool IsValid() const { return m_valid; }
  bool IsEmpty() const { return m_text.isEmpty(); }
  // The reason a regular expression did not compile (empty otherwise).
  QString ErrorText() const { return m_error; }
  const QString& Text() const { return m_text; }
  const Options& GetOptions() const { return m_options; }

  // Appends every match in line, left to right and not overlapping, to hits.
  // With replacement set, each hit carries its replacing text: the
  // replacement as it is for a literal search; for a regular expression
  // "\0" to "\9" stand for the captured groups and "\\" for a backslash.
  void FindAll(QStringView line, std::vector<Hit>& hits, const QString* replacement = nullptr) const;
  // The match that starts exactly at start and is length long, if line has
  // one there (the one a replace acts on), with its replacing text.
  bool MatchAt(QStringView line, int start, int length, const QString& replacement, Hit& hit) const;

  // line with every match replaced (see FindAll); count gets the number of
  // replacements.
  QString ReplaceAll(QStringView line, const QString& replacement, int* count = nullptr) const;

 private:
  QString Expand(const QRegularExpressionMatch& match, const QString& replacement) const;

  QString m_text;
  Options m_options;
  QRegularExpression m_expression;
  bool m_valid = false;
  bool m_literal = false;
  QString m_error;
};

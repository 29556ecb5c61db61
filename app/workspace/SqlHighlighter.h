#pragma once
// Syntax colouring of an SQL editor's document: keywords, string literals,
// quoted and bracketed names, comments and numbers, in calm colours derived
// from the editor's palette. Each block keeps the lexer state at its end, so
// a keystroke re-colours its own block (and the next ones only while an open
// literal or comment changes how they start). UI thread only.

#include <iterator>
#include <string_view>
#include <QSet>

#include <QPalette>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class SqlHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  explicit SqlHighlighter(QTextDocument* document);

  // The words shown as keywords (any case; compared upper-cased, ASCII
  // letters only). Re-colours the document only when the set changes.
  template <typename Range>
  void SetKeywords(const Range& words) {
    QSet<QString> set;
    set.reserve(qsizetype(std::size(words)));
    for (const auto& word : words) set.insert(QString::fromUtf8(word.data(), qsizetype(word.size())).toUpper());
    ReplaceKeywords(std::move(set));
  }
  bool IsKeyword(const QString& word) const;
  // Derives the colours from palette and re-colours.
  void SetPalette(const QPalette& palette);

  enum Role { kKeyword, kString, kName, kComment, kNumber, kRoleCount };
  const QTextCharFormat& Format(Role role) const { return m_formats[role]; }

 protected:
  void highlightBlock(const QString& text) override;

 private:
  void ReplaceKeywords(QSet<QString> words);

  QSet<QString> m_keywords;
  QTextCharFormat m_formats[kRoleCount];
};

#include "app/workspace/SqlHighlighter.h"

#include <QColor>
#include <QTextDocument>

#include "app/workspace/SqlLexer.h"

namespace {

// hue mixed into the text colour: visible but quiet on light and dark
// palettes alike.
QColor Calm(const QColor& text, const QColor& hue, double share) {
  return QColor::fromRgbF(static_cast<float>(text.redF() * (1 - share) + hue.redF() * share),
                          static_cast<float>(text.greenF() * (1 - share) + hue.greenF() * share),
                          static_cast<float>(text.blueF() * (1 - share) + hue.blueF() * share));
}

}  // namespace

SqlHighlighter::SqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  SetPalette(QPalette());
}

bool SqlHighlighter::IsKeyword(const QString& word) const { return m_keywords.contains(word.toUpper()); }

void SqlHighlighter::ReplaceKeywords(QSet<QString> words) {
  if (words == m_keywords) return;
  m_keywords = std::move(words);
  rehighlight();
}

void SqlHighlighter::SetPalette(const QPalette& palette) {
  const QColor text = palette.color(QPalette::Text);
  const QColor link = palette.color(QPalette::Link);
  m_formats[kKeyword].setForeground(Calm(text, link, 0.75));
  m_formats[kKeyword].setFontWeight(QFont::DemiBold);
  m_formats[kString].setForeground(Calm(text, QColor(0x2e, 0x8b, 0x57), 0.7));
  m_formats[kName].setForeground(Calm(text, QColor(0x8b, 0x45, 0x13), 0.6));
  m_formats[kComment].setForeground(palette.color(QPalette::PlaceholderText));
  m_formats[kComment].setFontItalic(true);
  m_formats[kNumber].setForeground(Calm(text, QColor(0x99, 0x33, 0x99), 0.6));
  if (document() != nullptr && !document()->isEmpty()) rehighlight();
}

void SqlHighlighter::highlightBlock(const QString& text) {
  const int previous = previousBlockState();
  const auto start = previous < 0 ? sqllex::kNormal : static_cast<sqllex::State>(previous);
  const sqllex::State end = sqllex::Lex(QStringView(text), start, [&](const sqllex::Token& token) {
    const int from = static_cast<int>(token.start);
    const int count = static_cast<int>(token.length);
    switch (token.kind) {
      case sqllex::TokenKind::Word:
        if (!m_keywords.empty() && m_keywords.contains(text.mid(from, count).toUpper())) {
          setFormat(from, count, m_formats[kKeyword]);
        }
        break;
      case sqllex::TokenKind::Number:
        setFormat(from, count, m_formats[kNumber]);
        break;
      case sqllex::TokenKind::String:
        setFormat(from, count, m_formats[kString]);
        break;
      case sqllex::TokenKind::QuotedName:
      case sqllex::TokenKind::BracketName:
        setFormat(from, count, m_formats[kName]);
        break;
      case sqllex::TokenKind::LineComment:
      case sqllex::TokenKind::BlockComment:
        setFormat(from, count, m_formats[kComment]);
        break;
      case sqllex::TokenKind::Other:
        break;
    }
  });
  setCurrentBlockState(end);
}

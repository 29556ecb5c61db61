#include "controls/XmlParse.h"

#include <vector>

#include <QDomDocument>
#include <QXmlStreamReader>

#include "controls/XmlText.h"

namespace vantrel::xml {

namespace {

// Whether no start tag of text has more than max attributes, counted by the
// '=' outside quoted values. Runs before the reader, whose own check of an
// element's attributes takes the square of their number. Only needs to agree
// with the reader on the well-formed part of a document: the reader stops at
// the first fault.
bool AttributeCountsWithin(QStringView text, int max) {
  const qsizetype size = text.size();
  // Skips to just past end, from, or to the end of the text.
  const auto skipPast = [&](qsizetype from, QStringView end) {
    const qsizetype found = text.indexOf(end, from);
    return found < 0 ? size : found + end.size();
  };
  qsizetype i = 0;
  while (i < size) {
    if (text[i] != u'<') {
      ++i;
      continue;
    }
    const QStringView rest = text.sliced(i);
    if (rest.startsWith(u"<!--")) {
      i = skipPast(i + 4, u"-->");
    } else if (rest.startsWith(u"<![CDATA[")) {
      i = skipPast(i + 9, u"]]>");
    } else if (rest.startsWith(u"<?")) {
      i = skipPast(i + 2, u"?>");
    } else if (rest.startsWith(u"<!")) {
      return false;  // a DOCTYPE, refused anyway
    } else if (rest.startsWith(u"</")) {
      i = skipPast(i + 2, u">");
    } else {
      int count = 0;
      char16_t quote = 0;
      for (++i; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'') {
          quote = c;
        } else if (c == u'=') {
          if (++count > max) return false;
        } else if (c == u'>') {
          break;
        }
      }
      ++i;
    }
  }
  return true;
}

// One pass of the streaming reader builds the DOM, so that no DOM parser ever
// meets a DTD and the deadline is looked at between any two tokens.
bool Build(const QString& text, QDomDocument& document, const QDeadlineTimer& deadline) {
  QXmlStreamReader reader(text);
  reader.setNamespaceProcessing(false);
  std::vector<QDomNode> open{document};
  bool hasElement = false;
  while (!reader.atEnd()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QDomNode& parent = open.back();
    switch (reader.readNext()) {
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        return false;
      case QXmlStreamReader::StartElement: {
        if (static_cast<int>(open.size()) > kMaxXmlDepth) {
          return false;
        }
        hasElement = true;
        QDomElement element = document.createElement(reader.qualifiedName().toString());
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
          element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        }
        parent.appendChild(element);
        open.push_back(element);
        break;
      }
      case QXmlStreamReader::EndElement:
        open.pop_back();
        break;
      case QXmlStreamReader::Characters:
        // Only an element holds text; white space around the root is dropped.
        if (open.size() > 1) {
          parent.appendChild(reader.isCDATA() ? QDomNode(document.createCDATASection(reader.text().toString()))
                                              : QDomNode(document.createTextNode(reader.text().toString())));
        }
        break;
      case QXmlStreamReader::Comment:
        parent.appendChild(document.createComment(reader.text().toString()));
        break;
      case QXmlStreamReader::ProcessingInstruction:
        parent.appendChild(document.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                                reader.processingInstructionData().toString()));
        break;
      default:
        break;
    }
  }
  return !reader.hasError() && hasElement;
}

}  // namespace

bool ParseDocument(const QByteArray& bytes, QDomDocument& document, QDeadlineTimer deadline) {
  // A document with no doctype, ready to create nodes in.
  document = QDomDocument(QDomDocumentType());
  QString text;
  const bool parsed = DecodeDocument(bytes, text) && !deadline.hasExpired() &&
                      AttributeCountsWithin(text, kMaxXmlAttributes) && Build(text, document, deadline);
  if (!parsed) {
    document.clear();
  }
  return parsed;
}

}  // namespace vantrel::xml

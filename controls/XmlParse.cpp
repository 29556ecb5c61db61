#include "controls/XmlParse.h"

#include <QDomDocument>
#include <QXmlStreamReader>

namespace vantrel::xml {

namespace {

// One pass of the streaming reader before the DOM sees the bytes, so that
// the DOM parser never meets a DTD.
bool IsAcceptable(const QByteArray& bytes) {
  QXmlStreamReader reader(bytes);
  reader.setNamespaceProcessing(false);
  int depth = 0;
  bool hasElement = false;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::DTD:
      case QXmlStreamReader::EntityReference:
        return false;
      case QXmlStreamReader::StartElement:
        hasElement = true;
        if (++depth > kMaxXmlDepth) {
          return false;
        }
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        break;
      default:
        break;
    }
  }
  return !reader.hasError() && hasElement;
}

}  // namespace

bool ParseDocument(const QByteArray& bytes, QDomDocument& document) {
  document.clear();
  if (!IsAcceptable(bytes)) {
    return false;
  }
  // Names stay as written ("ns:item"), as the streaming pass read them.
  if (!document.setContent(bytes, false)) {
    document.clear();
    return false;
  }
  return true;
}

}  // namespace vantrel::xml

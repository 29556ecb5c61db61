#pragma once
// Turning downloaded bytes into a DOM document for CXMLDocument, refusing
// what a document from outside must not bring: a DOCTYPE (and with it every
// entity declaration, internal or external, so no entity can name a local
// file or expand without bound), a reference to an undeclared entity, nesting
// deeper than kMaxXmlDepth (the item tree is built recursively), and anything
// that is not well-formed. Any thread.

#include <QByteArray>

class QDomDocument;

namespace vantrel::xml {

inline constexpr int kMaxXmlDepth = 256;

// Fills document from bytes; false, with document emptied, when the bytes are
// refused (see above).
bool ParseDocument(const QByteArray& bytes, QDomDocument& document);

}  // namespace vantrel::xml

#pragma once
// Turning downloaded bytes into a DOM document for CXMLDocument, refusing
// what a document from outside must not bring: a DOCTYPE (and with it every
// entity declaration, internal or external, so no entity can name a local
// file or expand without bound), a reference to an undeclared entity, nesting
// deeper than kMaxXmlDepth (the item tree is built recursively), an element
// with more than kMaxXmlAttributes attributes, and anything that is not
// well-formed. The reader checks an element's attributes against each other
// one by one, so their number per element is what keeps the parse linear in
// the document's size. Any thread.

#include <QByteArray>
#include <QDeadlineTimer>

class QDomDocument;

namespace vantrel::xml {

inline constexpr int kMaxXmlDepth = 256;
inline constexpr int kMaxXmlAttributes = 256;

// Fills document from bytes; false, with document emptied, when the bytes are
// refused (see above) or the deadline passes first.
bool ParseDocument(const QByteArray& bytes, QDomDocument& document,
                   QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

}  // namespace vantrel::xml

#pragma once
// The characters of a downloaded XML document: its bytes decoded the way an
// XML reader picks the encoding (a byte order mark, else the UTF-16 or UTF-32
// pattern of the opening '<', else the declared encoding, else UTF-8), so that
// checks made on the text see what the reader will see. Any thread.

#include <QByteArray>
#include <QString>

namespace vantrel::xml {

// Fills text with the decoded document, without a byte order mark; false
// for an unknown encoding or bytes that are not valid in theirs.
bool DecodeDocument(const QByteArray& bytes, QString& text);

}  // namespace vantrel::xml

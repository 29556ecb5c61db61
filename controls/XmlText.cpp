#include "controls/XmlText.h"

#include <optional>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <QStringConverter>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace vantrel::xml {

namespace {

// The encoding named in the XML declaration, "" without one; nullopt when
// the declaration cannot be read.
std::optional<QString> DeclaredEncoding(const QByteArray& bytes) {
  QXmlStreamReader reader(bytes);
  if (reader.readNext() != QXmlStreamReader::StartDocument) {
    return reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError
               ? std::nullopt
               : std::optional<QString>(QString());
  }
  return reader.documentEncoding().toString();
}

bool DecodeWithQt(QStringConverter::Encoding encoding, const QByteArray& bytes, QString& text) {
  QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
  text = decoder.decode(bytes);
  return !decoder.hasError();
}

// Encodings Qt has no decoder of (Shift_JIS, EUC-JP, ...) go through ICU,
// which stops at the first byte sequence that is not valid.
bool DecodeWithIcu(const QString& name, const QByteArray& bytes, QString& text) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name.toLatin1().constData(), &status);
  if (U_FAILURE(status) || converter == nullptr) {
    return false;
  }
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // At most one UTF-16 unit per byte, plus room for the terminator.
  text.resize(bytes.size() + 1);
  const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()),
                                       static_cast<int32_t>(text.size()), bytes.constData(),
                                       static_cast<int32_t>(bytes.size()), &status);
  ucnv_close(converter);
  if (U_FAILURE(status)) {
    text.clear();
    return false;
  }
  text.resize(length);
  return true;
}

}  // namespace

bool DecodeDocument(const QByteArray& bytes, QString& text) {
  text.clear();
  if (bytes.size() > INT32_MAX - 1) {
    return false;
  }
  bool decoded = false;
  if (const auto sniffed = QStringConverter::encodingForData(bytes, u'<')) {
    decoded = DecodeWithQt(*sniffed, bytes, text);
  } else if (const auto declared = DeclaredEncoding(bytes)) {
    if (declared->isEmpty()) {
      decoded = DecodeWithQt(QStringConverter::Utf8, bytes, text);
    } else if (const auto known = QStringConverter::encodingForName(declared->toLatin1().constData())) {
      decoded = DecodeWithQt(*known, bytes, text);
    } else {
      decoded = DecodeWithIcu(*declared, bytes, text);
    }
  }
  if (decoded && text.startsWith(QChar(0xFEFF))) {
    text.remove(0, 1);
  }
  return decoded;
}

}  // namespace vantrel::xml

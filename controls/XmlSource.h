#pragma once
// Fetching the bytes of an XML document for CXMLDocument: from an http or
// https address through Qt's network module, or from a local file. Both give
// up, with false, on any error, on a document larger than the size limit and
// when the time-out runs out, so that a slow or silent server never holds the
// caller for longer than that. Any thread, while a QCoreApplication exists
// (the download runs a local event loop on the calling thread, which takes no
// user input meanwhile).

#include <string>

#include <QByteArray>

namespace vantrel::xml {

struct FetchLimits {
  int timeoutMs = 10000;              // the whole fetch, connect to last byte
  qint64 maxBytes = 4 * 1024 * 1024;  // larger documents are refused
};

// True for an address with an http:// or https:// scheme (any letter case).
bool IsWebAddress(const std::string& address);

// Fills bytes with the document at address: a web address (see
// IsWebAddress), a file: URL or a local file path. Any other scheme, a status
// other than 2xx, a redirect to a less safe scheme, a network or file error,
// more than limits.maxBytes or the time-out give false.
bool FetchDocument(const std::string& address, const FetchLimits& limits, QByteArray& bytes);

}  // namespace vantrel::xml

#pragma once
// The web half of fetching an XML document, in a library of its own
// (kormnet) that kormctl loads on the first web address: Qt's network module
// and the libraries under it (Kerberos, proxy look-up) then cost nothing at
// the program's start. See XmlSource.h for what a download gives up on.

#include <QByteArray>
#include <QUrl>

// The name kormctl looks the function up by.
inline constexpr const char* kWebDownloadSymbol = "VantrelWebDownload";

using WebDownloadFunction = bool (*)(const QUrl& url, qint64 maxBytes, int timeoutMs, QByteArray& bytes);

// Fills bytes with the body of a 2xx answer for url, following at most five
// redirects that are not to a less safe scheme, within timeoutMs for the
// whole fetch and maxBytes; false otherwise. Needs a QCoreApplication.
extern "C" __attribute__((visibility("default"))) bool VantrelWebDownload(const QUrl& url, qint64 maxBytes,
                                                                          int timeoutMs, QByteArray& bytes);

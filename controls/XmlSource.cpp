/*
 * Fetches the bytes of an XML document from an address, within a size limit and a time limit.
 * FetchDocument empties bytes and then picks a route: an http or https address goes to Download,
 * another address with a scheme must be a file URL, and anything else is taken as a local path.
 * Both local routes go through ReadLocalFile. Download runs a local event loop on the calling
 * thread over one QNetworkReply. The loop ends when the reply finishes, when the whole-fetch timer
 * fires or when the body grows past maxBytes; the last two abort the reply.
 */
#include "controls/XmlSource.h"

#include <filesystem>
#include <system_error>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace vantrel::xml {

namespace {

// Passed to setMaximumRedirectsAllowed, so a longer chain of redirects ends the request with an
// error.
constexpr int kMaxRedirects = 5;

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) {
      return false;
    }
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) {
      return false;
    }
  }
  return true;
}

// "scheme://...": an address rather than a path.
bool HasScheme(const std::string& address) {
  // A leading "://" leaves no scheme name, so it counts as a path.
  const size_t colon = address.find("://");
  if (colon == std::string::npos || colon == 0) {
    return false;
  }
  for (size_t i = 0; i < colon; ++i) {
    const char c = address[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!(letter || (i > 0 && (digit || c == '+' || c == '-' || c == '.')))) {
      return false;
    }
  }
  return true;
}

bool ReadLocalFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
  // Only a regular file: a FIFO or a device could block or never end.
  std::error_code error;
  // The error_code overload does not throw, so a missing path simply gives false.
  if (!std::filesystem::is_regular_file(std::filesystem::path(path.toStdString()), error)) {
    return false;
  }
  QFile file(path);
  // An oversized file is refused before any byte is read.
  if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) {
    return false;
  }
  // The file may grow between the size check and the read.
  bytes = file.read(maxBytes + 1);
  // Reading one byte past the limit shows growth since the check: 4 MiB + 1 bytes read gives
  // false.
  return file.error() == QFileDevice::NoError && bytes.size() <= maxBytes;
}

bool Download(const QUrl& url, const FetchLimits& limits, QByteArray& bytes) {
  // The manager and the event loop need an application object to work.
  if (QCoreApplication::instance() == nullptr) {
    return false;
  }
  // A manager per download: it belongs to the calling thread, whichever that is.
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  // The redirect policy refuses a step from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(kMaxRedirects);

  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  bool failed = false;
  QByteArray received;

  QNetworkReply* reply = manager.get(request);
  // failed is set before abort, because abort ends the reply and the later checks must reject it.
  const auto giveUp = [&] {
    failed = true;
    reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
    // A declared Content-Length over the limit stops the fetch before any of the body arrives.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limits.maxBytes) {
      giveUp();
    }
  });
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    // received may pass the limit by one chunk before the abort; the final size check rejects
    // that.
    received += reply->readAll();
    if (received.size() > limits.maxBytes) {
      giveUp();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // The deadline covers the whole fetch: a server that trickles bytes would
  // keep an inactivity time-out from ever running out.
  QObject::connect(&deadline, &QTimer::timeout, &loop, giveUp);

  // A reply that is already finished would never emit finished again, so exec would not return.
  if (!reply->isFinished()) {
    deadline.start(limits.timeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  deadline.stop();
  if (!failed) {
    // This picks up bytes still buffered that no readyRead handler has taken.
    received += reply->readAll();
  }
  // Without an HTTP answer the attribute is invalid and toInt gives 0, which fails the 2xx check.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool ok = !failed && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 &&
                  received.size() <= limits.maxBytes;
  delete reply;
  if (ok) {
    // On failure bytes stays as FetchDocument cleared it.
    bytes = received;
  }
  return ok;
}

}  // namespace

bool IsWebAddress(const std::string& address) {
  return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

bool FetchDocument(const std::string& address, const FetchLimits& limits, QByteArray& bytes) {
  bytes.clear();
  // A negative limit could never be met, so it is refused up front.
  if (address.empty() || limits.maxBytes < 0) {
    return false;
  }
  if (IsWebAddress(address)) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && Download(url, limits, bytes);
  }
  if (HasScheme(address)) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && url.isLocalFile() && ReadLocalFile(url.toLocalFile(), limits.maxBytes, bytes);
  }
  // Without a scheme the address is a path, relative to the working directory if it is not
  // absolute.
  return ReadLocalFile(QString::fromStdString(address), limits.maxBytes, bytes);
}

}  // namespace vantrel::xml

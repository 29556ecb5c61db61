/*
 * Downloads the body of a URL through Qt's network module and exports the function under an
 * unmangled C name. VantrelWebDownload packs its limits into a Limits value and calls Download.
 * Download runs a local event loop on the calling thread until the reply finishes, the whole-fetch
 * timer fires or the body passes maxBytes. Only a 2xx answer within the limits fills bytes.
 */
#include "controls/net/WebDownload.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kMaxRedirects = 5;

struct Limits {
  qint64 maxBytes;
  int timeoutMs;
};

bool Download(const QUrl& url, const Limits& limits, QByteArray& bytes) {
  if (QCoreApplication::instance() == nullptr) {
    return false;
  }
  // A manager per download: it belongs to the calling thread, whichever that is.
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(kMaxRedirects);

  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  bool failed = false;
  QByteArray received;

  QNetworkReply* reply = manager.get(request);
  // failed is set before abort, so the reply that abort ends is counted as a failure.
  const auto giveUp = [&] {
    failed = true;
    reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limits.maxBytes) {
      giveUp();
    }
  });
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    received += reply->readAll();
    if (received.size() > limits.maxBytes) {
      giveUp();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // The deadline covers the whole fetch: a server that trickles bytes would
  // keep an inactivity time-out from ever running out.
  QObject::connect(&deadline, &QTimer::timeout, &loop, giveUp);

  // A reply that has already finished would not signal the loop, and exec would never return.
  if (!reply->isFinished()) {
    deadline.start(limits.timeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  deadline.stop();
  if (!failed) {
    received += reply->readAll();
  }
  // Without an HTTP answer the status reads 0 and fails the range check.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool ok = !failed && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 &&
                  received.size() <= limits.maxBytes;
  delete reply;
  if (ok) {
    bytes = received;
  }
  return ok;
}

}  // namespace

// With extern "C" the exported name stays exactly "VantrelWebDownload", which is the name
// kWebDownloadSymbol gives to the lookup.
extern "C" bool VantrelWebDownload(const QUrl& url, qint64 maxBytes, int timeoutMs, QByteArray& bytes) {
  return Download(url, Limits{maxBytes, timeoutMs}, bytes);
}

// The HTTPS fetch over Qt's network access (the loadable module).
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <memory>

#include "app/XAppHttpsFetcher.h"

namespace {

// Runs one request at a time: reply_ points to the current one, and a new fetch drops the one
// before it.
class XAppHttpsFetcherQt : public XAppHttpsFetcher {
public:
  // A request still running is dropped without its callback, which would otherwise use a destroyed
  // object.
  ~XAppHttpsFetcherQt() override { abort(); }

  void fetch(const std::string& url, double timeoutSeconds, size_t maxBytes, Done done) override {
    abort();
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Redirects are not followed; a redirect response finishes as the reply itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt takes milliseconds, so 2.5 seconds becomes 2500.
    request.setTransferTimeout(static_cast<int>(timeoutSeconds * 1000));
    if (restricted_) {
      QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
      ssl.setCaCertificates(caCertificates_);
      request.setSslConfiguration(ssl);
    }
    QNetworkReply* reply = network_.get(request);
    reply_ = reply;
    const auto limit = static_cast<qint64>(maxBytes);
    auto body = std::make_shared<QByteArray>();
    auto full = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, full, limit] {
      // Reads no more than the room left, so the body cannot grow past the limit.
      body->append(reply->read(limit - body->size()));
      if (body->size() >= limit && reply->bytesAvailable() > 0) {
        // A longer file is no version file: what was read decides.
        *full = true;
        reply->abort();
      }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, body, full, limit, done = std::move(done)] {
      // The abort at the limit also ends in this handler, with an error set, so the full flag has
      // to count as success.
      const bool ok = *full || reply->error() == QNetworkReply::NoError;
      if (ok && !*full) body->append(reply->read(limit - body->size()));
      // Cleared before the callback, so that done may start another fetch without aborting this
      // finished reply.
      if (reply_ == reply) reply_ = nullptr;
      reply->deleteLater();
      done(ok, ok ? body->toStdString() : std::string());
    });
  }

  void abort() override {
    if (QNetworkReply* reply = reply_.data()) {
      reply_ = nullptr;
      // Must come before reply->abort(), which emits finished and would otherwise run the callback
      // of a cancelled fetch.
      reply->disconnect();
      reply->abort();
      reply->deleteLater();
    }
  }

  // Takes effect from the next fetch; a request already sent keeps its configuration.
  void setCaCertificatesPem(const std::string& pem) override {
    // PEM text that holds no certificate trusts no one, not the system's.
    restricted_ = !pem.empty();
    caCertificates_ =
        restricted_ ? QSslCertificate::fromData(QByteArray::fromStdString(pem), QSsl::Pem) : QList<QSslCertificate>();
  }

private:
  QNetworkAccessManager network_;
  QPointer<QNetworkReply> reply_;
  QList<QSslCertificate> caCertificates_;
  bool restricted_ = false;
};

}  // namespace

// C linkage keeps the symbol name unmangled for lookup by name. The caller owns the returned
// object.
extern "C" __attribute__((visibility("default"))) XAppHttpsFetcher* brev_make_https_fetcher() {
  return new XAppHttpsFetcherQt();
}

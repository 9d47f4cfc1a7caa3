#include "app/XAppVersionCheckNetwork.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>
#include <memory>

#include "app/XAppVersionUpdateDLG.h"

namespace {
constexpr qint64 kMaxBytes = 1024;
}

XAppVersionCheckNetwork::~XAppVersionCheckNetwork() { abortDownload(); }

void XAppVersionCheckNetwork::download(const std::string& url, double timeoutSeconds, Completion done) {
  abortDownload();
  const QUrl address(QString::fromStdString(url));
  if (address.scheme() != QLatin1String("https")) {
    done(false, {});
    return;
  }
  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(static_cast<int>(timeoutSeconds * 1000));
  if (!caCertificates_.isEmpty()) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(caCertificates_);
    request.setSslConfiguration(ssl);
  }
  QNetworkReply* reply = network_.get(request);
  reply_ = reply;
  auto body = std::make_shared<QByteArray>();
  auto full = std::make_shared<bool>(false);
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, full] {
    body->append(reply->read(kMaxBytes - body->size()));
    if (body->size() >= kMaxBytes && reply->bytesAvailable() > 0) {
      // A longer file is no version file: what was read decides.
      *full = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, body, full, done = std::move(done)] {
    const bool ok = *full || reply->error() == QNetworkReply::NoError;
    if (ok && !*full) body->append(reply->read(kMaxBytes - body->size()));
    if (reply_ == reply) reply_ = nullptr;
    reply->deleteLater();
    done(ok, ok ? body->toStdString() : std::string());
  });
}

void XAppVersionCheckNetwork::abortDownload() {
  if (QNetworkReply* reply = reply_.data()) {
    reply_ = nullptr;
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
  }
}

void XAppVersionCheckNetwork::runUpdateDialog(const std::string& message, const std::string& siteUrl,
                                              const std::string& userAreaUrl) {
  XAppVersionUpdateDLG::runXAppVersionUpdateDLG(message, siteUrl, userAreaUrl);
}

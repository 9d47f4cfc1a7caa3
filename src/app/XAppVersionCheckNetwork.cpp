#include "app/XAppVersionCheckNetwork.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "app/XAppVersionUpdateDLG.h"

void XAppVersionCheckNetwork::download(const std::string& url, double timeoutSeconds, Completion done) {
  QNetworkRequest request(QUrl(QString::fromStdString(url)));
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setTransferTimeout(static_cast<int>(timeoutSeconds * 1000));
  QNetworkReply* reply = network_.get(request);
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
    bool ok = reply->error() == QNetworkReply::NoError;
    std::string contents = ok ? reply->readAll().toStdString() : std::string();
    reply->deleteLater();
    done(ok, std::move(contents));
  });
}

void XAppVersionCheckNetwork::runUpdateDialog(const std::string& message, const std::string& siteUrl,
                                              const std::string& userAreaUrl) {
  XAppVersionUpdateDLG::runXAppVersionUpdateDLG(message, siteUrl, userAreaUrl);
}

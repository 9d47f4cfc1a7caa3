#pragma once
// The version check's services over Qt's network access: the version file
// fetched over HTTPS without cache under a time-out, at most its first KiB,
// and the update dialog.

#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslCertificate>

#include "core/XAppVersionCheckServices.h"

class QNetworkReply;

class XAppVersionCheckNetwork : public XAppVersionCheckServices {
public:
  ~XAppVersionCheckNetwork() override;
  void download(const std::string& url, double timeoutSeconds, Completion done) override;
  void abortDownload() override;
  void runUpdateDialog(const std::string& message, const std::string& siteUrl,
                       const std::string& userAreaUrl) override;

  // Only these authorities are trusted from now on (tests use their own);
  // empty: the system's.
  void setCaCertificates(const QList<QSslCertificate>& certificates) { caCertificates_ = certificates; }

private:
  QNetworkAccessManager network_;
  QPointer<QNetworkReply> reply_;
  QList<QSslCertificate> caCertificates_;
};

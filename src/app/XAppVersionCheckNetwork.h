#pragma once
// The version check's services over Qt's network access: the version file
// fetched without cache under a time-out, and the update dialog.

#include <QNetworkAccessManager>

#include "core/XAppVersionCheckServices.h"

class XAppVersionCheckNetwork : public XAppVersionCheckServices {
public:
  void download(const std::string& url, double timeoutSeconds, Completion done) override;
  void runUpdateDialog(const std::string& message, const std::string& siteUrl,
                       const std::string& userAreaUrl) override;

private:
  QNetworkAccessManager network_;
};

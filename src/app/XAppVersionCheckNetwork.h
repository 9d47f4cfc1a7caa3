#pragma once
// The version check's services: the version file fetched over HTTPS without
// cache under a time-out, at most its first KiB, and the update dialog. The
// fetch lives in a module loaded on the first download.

#include <memory>
#include <string>

#include "core/XAppVersionCheckServices.h"

class XAppHttpsFetcher;

class XAppVersionCheckNetwork : public XAppVersionCheckServices {
public:
  XAppVersionCheckNetwork();
  ~XAppVersionCheckNetwork() override;
  void download(const std::string& url, double timeoutSeconds, Completion done) override;
  void abortDownload() override;
  void runUpdateDialog(const std::string& message, const std::string& siteUrl, const std::string& userAreaUrl) override;

  // Only the authorities of this PEM text are trusted from now on (tests use
  // their own); empty: the system's.
  void setCaCertificatesPem(const std::string& pem);
  // The module file; by default the one beside the program, else the one
  // installed with it.
  void setModulePath(const std::string& path) { modulePath_ = path; }
  static std::string defaultModulePath();

private:
  XAppHttpsFetcher* fetcher();

  std::string modulePath_;
  std::string caCertificatesPem_;
  std::unique_ptr<XAppHttpsFetcher> fetcher_;
  bool loadFailed_ = false;
};

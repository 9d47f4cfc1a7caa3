#pragma once
// What the version check asks of the application shell: the download of the
// version file and the update dialog. The shell installs its services at
// start-up; tests install their own. Main thread only, except the download's
// completion, which may be called on any thread.

#include <functional>
#include <string>

class XAppVersionCheckServices {
public:
  virtual ~XAppVersionCheckServices();

  using Completion = std::function<void(bool ok, std::string contents)>;
  // Fetches the file at url without any cached copy; ok is false on any
  // error or after timeoutSeconds.
  virtual void download(const std::string& url, double timeoutSeconds, Completion done) = 0;
  // Drops the download in progress, if any: its completion is not called.
  virtual void abortDownload() {}
  // Shows the update dialog modally.
  virtual void runUpdateDialog(const std::string& message, const std::string& siteUrl,
                               const std::string& userAreaUrl) = 0;

  static XAppVersionCheckServices* installed() noexcept;
  // Answers the previous services; null removes them.
  static XAppVersionCheckServices* install(XAppVersionCheckServices* services) noexcept;
};

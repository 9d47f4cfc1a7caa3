/*
 * Downloads a file of at most 1024 bytes over HTTPS through a fetcher that comes from a
 * dynamically loaded module, and opens the update dialog. The first download with an accepted URL
 * loads the module, makes the fetcher and hands it the stored certificates; later ones reuse it.
 * Each download first aborts the one before. A module that fails to load is not tried again by the
 * same object, even after setModulePath().
 */
#include "app/XAppVersionCheckNetwork.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <dlfcn.h>

#include "app/XAppHttpsFetcher.h"
#include "app/XAppVersionUpdateDLG.h"
#include "platform/foundation/SystemLog.h"

namespace {
constexpr size_t kMaxBytes = 1024;
}

XAppVersionCheckNetwork::XAppVersionCheckNetwork() : modulePath_(defaultModulePath()) {}

XAppVersionCheckNetwork::~XAppVersionCheckNetwork() { abortDownload(); }

std::string XAppVersionCheckNetwork::defaultModulePath() {
  const QString dir = QCoreApplication::applicationDirPath();
  const QString beside = dir + QStringLiteral("/" BREV_HTTPS_MODULE);
  if (QFileInfo::exists(beside)) return beside.toStdString();
  // Not checked for existence: if the module is missing here too, fetcher() logs the failure when
  // it tries to load it.
  return (dir + QStringLiteral("/" BREV_HTTPS_MODULE_INSTALLED_DIR "/" BREV_HTTPS_MODULE)).toStdString();
}

XAppHttpsFetcher* XAppVersionCheckNetwork::fetcher() {
  if (fetcher_ || loadFailed_) return fetcher_.get();
  // Loaded once and kept: the fetcher's code lives in it.
  void* module = dlopen(modulePath_.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto make = module ? reinterpret_cast<XAppHttpsFetcherFactory>(dlsym(module, kXAppHttpsFetcherFactory)) : nullptr;
  if (!make) {
    const char* why = dlerror();
    SystemLogf("[XAppVersionCheckNetwork] the HTTPS module %s could not be loaded: %s", modulePath_.c_str(),
               why ? why : "no entry point");
    loadFailed_ = true;
    return nullptr;
  }
  fetcher_.reset(make());
  // Certificates set before the first download were only kept as text, as there was no fetcher to
  // take them.
  fetcher_->setCaCertificatesPem(caCertificatesPem_);
  return fetcher_.get();
}

void XAppVersionCheckNetwork::setCaCertificatesPem(const std::string& pem) {
  caCertificatesPem_ = pem;
  if (fetcher_) fetcher_->setCaCertificatesPem(pem);
}

void XAppVersionCheckNetwork::download(const std::string& url, double timeoutSeconds, Completion done) {
  abortDownload();
  // QUrl lowercases the scheme, so HTTPS in capitals passes while http is refused, with done
  // called before download returns.
  if (QUrl(QString::fromStdString(url)).scheme() != QLatin1String("https")) {
    done(false, {});
    return;
  }
  XAppHttpsFetcher* f = fetcher();
  if (!f) {
    done(false, {});
    return;
  }
  f->fetch(url, timeoutSeconds, kMaxBytes, std::move(done));
}

void XAppVersionCheckNetwork::abortDownload() {
  if (fetcher_) fetcher_->abort();
}

void XAppVersionCheckNetwork::runUpdateDialog(const std::string& message, const std::string& siteUrl,
                                              const std::string& userAreaUrl) {
  XAppVersionUpdateDLG::runXAppVersionUpdateDLG(message, siteUrl, userAreaUrl);
}

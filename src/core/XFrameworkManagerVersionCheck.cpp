// The check for a newer version of the application, and the free-space report.
#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XAppGlobals.h"
#include "core/XAppVersionCheckServices.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XUtilities.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"

namespace {

XAppVersionCheckServices* gServices = nullptr;
constexpr OSStatus kIErr = 0x69457272;  // 'iErr'
constexpr double kDownloadTimeoutSeconds = 5.0;

std::vector<std::string> splitAtDots(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t dot = text.find('.', start);
    fields.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return fields;
    start = dot + 1;
  }
}

void onMainThread(std::function<void()> fn) {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
  } else {
    fn();
  }
}

}  // namespace

XAppVersionCheckServices::~XAppVersionCheckServices() = default;
XAppVersionCheckServices* XAppVersionCheckServices::installed() noexcept { return gServices; }
XAppVersionCheckServices* XAppVersionCheckServices::install(XAppVersionCheckServices* services) noexcept {
  XAppVersionCheckServices* previous = gServices;
  gServices = services;
  return previous;
}

XFrameworkManager::~XFrameworkManager() { delete versionAvailableTimer_; }

void XFrameworkManager::checkForUpdate() {
  std::string url = XAppGlobals::appGlobals()->urlLastVersion();
  versionUpdateIsAvailable_ = -1;
  XAppVersionCheckServices* services = XAppVersionCheckServices::installed();
  if (url.empty() || !services) return;

  if (!versionAvailableTimer_) {
    versionAvailableTimer_ = new QTimer();
    versionAvailableTimer_->setSingleShot(true);
    QObject::connect(versionAvailableTimer_, &QTimer::timeout, [this] { runXAppVersionUpdateDLG(); });
  }
  versionAvailableTimer_->start(versionReportDelayMs_);

  Ref<XFrameworkManager> self = Ref<XFrameworkManager>::retain(this);
  services->download(url, kDownloadTimeoutSeconds, [self](bool ok, std::string contents) {
    self->versionFileDownloaded(ok, contents);
  });
}

void XFrameworkManager::versionFileDownloaded(bool ok, const std::string& contents) {
  if (!ok) {
    setWebAppVersion("0");
    versionUpdateIsAvailable_ = -1;
  } else {
    setWebAppVersion(contents);
    SystemLogf("Last Brevane 5 Version AVAILABLE is: %s", contents.c_str());
    if (contents.empty()) {
      ReportError("ERROR IN checkForUpdate", kIErr);
    } else if (Ref<XAppNumVersion> running = XAppGlobals::appGlobals()->appNumVersion()) {
      std::string digits;
      for (char c : contents)
        if (c != '.') digits += c;
      char head[64];
      std::snprintf(head, sizeof head, "%02lld%02lld%02lld", static_cast<long long>(running->majorRev()),
                    static_cast<long long>(running->minorAndBugRev()), static_cast<long long>(running->subVersion()));
      int64_t web = XUtilities::integerValue(digits);
      int64_t ours = XUtilities::integerValue(std::string(head) + running->nonRelRev());
      versionUpdateIsAvailable_ = ours < web ? 1 : 0;
    }
  }
  Ref<XFrameworkManager> self = Ref<XFrameworkManager>::retain(this);
  onMainThread([self] { self->runXAppVersionUpdateDLG(); });
}

void XFrameworkManager::runXAppVersionUpdateDLG() {
  if (versionAvailableTimer_) versionAvailableTimer_->stop();
  XAlertPresenter* alerts = XAlertPresenter::Installed();
  switch (versionUpdateIsAvailable_.load()) {
    case -1:
      if (showAppVersionUpdateOtherThanAvailable_ && alerts)
        alerts->runAlert(LocalizedString({}, "Sorry, it was not possible to connect to the web site to verify if there is a newer version available."),
                         LocalizedString({}, "Please check the Internet connection"), 0, LocalizedString({}, "OK"));
      break;
    case 1: {
      Ref<XAppGlobals> globals = XAppGlobals::appGlobals();
      std::string message = "A new version " + webAppVersionToString() + " of " + globals->appName() + " is available.";
      if (XAppVersionCheckServices* services = XAppVersionCheckServices::installed())
        services->runUpdateDialog(message, globals->appWebSiteURL(), globals->appUserAreaURL());
      break;
    }
    case 0:
      if (showAppVersionUpdateOtherThanAvailable_ && alerts)
        alerts->runAlert(LocalizedString({}, "This is the most recent version available."), "", 0, LocalizedString({}, "OK"));
      break;
    default:
      break;
  }
}

std::string XFrameworkManager::webAppVersionToString() const {
  std::string version = webAppVersion();
  std::vector<std::string> f = splitAtDots(version);
  if (f.size() != 3 && f.size() != 4) return version;
  auto v = [&](size_t i) { return static_cast<long>(XUtilities::integerValue(f[i])); };
  std::string text = std::to_string(v(0)) + "." + std::to_string(v(1));
  if (v(2) > 0) text += "." + std::to_string(v(2));
  if (f.size() == 4 && v(3) > 0) text += " build " + std::to_string(v(3));
  return text;
}

void XFrameworkManager::checkHdFreeSpace() {
  uint64_t free = XFileUtilities::freeSpaceOnHD(nullptr);
  NotificationCenter::defaultCenter().post(kXFrameworkManagerHDFreeSpaceNotification,
                                           CfRef(CfNumber::fromInt64(static_cast<int64_t>(free), CfNumberType::SInt64)));
}

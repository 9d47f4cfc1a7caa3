// The check for a newer version of the application, and the free-space report.
#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <QUrl>

#include <optional>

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

// Borrowed from whoever installed it; null means that no version check is made.
XAppVersionCheckServices* gVersionCheckServices = nullptr;
constexpr OSStatus kIErr = 0x69457272;  // 'iErr'
constexpr double kDownloadTimeoutSeconds = 5.0;
// A version file is a line of a few numbers; more is not read.
constexpr size_t kMaxVersionFileBytes = 1024;
// Enough digits for any field, few enough for no overflow.
constexpr size_t kMaxFieldDigits = 9;

// Empty fields are kept, so "5..1" gives "5", "" and "1", and an empty text gives one empty field.
// versionFields relies on this to refuse such texts.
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

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The first KiB of the file without the white space around it.
std::string_view trimmedVersionText(std::string_view text) {
  // The cut comes before the trimming, so leading white space counts towards the limit. The result
  // is a view into the caller's text and must not outlive it.
  if (text.size() > kMaxVersionFileBytes) text = text.substr(0, kMaxVersionFileBytes);
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Three or four dot-separated decimal fields; nothing else is a version.
std::optional<std::vector<int64_t>> versionFields(std::string_view text) {
  // "5.10.0" gives 5, 10, 0. "5.2" has too few fields, and "5.2.1b" fails at the letter; a sign or
  // an inner space fails in the same way.
  std::vector<int64_t> fields;
  for (const std::string& f : splitAtDots(std::string(text))) {
    if (f.empty() || f.size() > kMaxFieldDigits) return std::nullopt;
    int64_t v = 0;
    for (char c : f) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    fields.push_back(v);
  }
  if (fields.size() != 3 && fields.size() != 4) return std::nullopt;
  return fields;
}

bool isHttpsAddress(const std::string& url) {
  // Strict mode refuses a malformed address where the default mode would try to repair it.
  QUrl u(QString::fromStdString(url), QUrl::StrictMode);
  return u.isValid() && u.scheme() == QLatin1String("https") && !u.host().isEmpty();
}

// With an application the call is queued even when made on the main thread, so fn runs after the
// caller has returned to the event loop. Without one, fn runs at once on the calling thread.
void onMainThread(std::function<void()> fn) {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
  } else {
    fn();
  }
}

}  // namespace

XAppVersionCheckServices::~XAppVersionCheckServices() = default;
XAppVersionCheckServices* XAppVersionCheckServices::installed() noexcept { return gVersionCheckServices; }
XAppVersionCheckServices* XAppVersionCheckServices::install(XAppVersionCheckServices* services) noexcept {
  XAppVersionCheckServices* previous = gVersionCheckServices;
  gVersionCheckServices = services;
  return previous;
}

// The scan observer and the version timer both call back through a raw pointer to this object, so
// both must be gone before its memory is. Deleting a timer that was never made is a delete of null
// and does nothing.
XFrameworkManager::~XFrameworkManager() {
  SystemLog("[XFrameworkManager dealloc] called.");
  NotificationCenter::defaultCenter().removeObserversOf(this);
  delete versionAvailableTimer_;
  delete hdFreeSpaceTimer_;
}

// Starts one check and returns. The timer and the download then race, and the first to finish
// makes the report through runXAppVersionUpdateDLG. The outcome is -1 for not known, 0 for nothing
// newer and 1 for a newer version; it starts at -1, which is what a time-out reports.
void XFrameworkManager::checkForUpdate() {
  std::string url = XAppGlobals::appGlobals()->urlLastVersion();
  versionUpdateIsAvailable_ = -1;
  XAppVersionCheckServices* services = XAppVersionCheckServices::installed();
  // No address or no services ends the check silently, without the alert of a failed connection.
  if (url.empty() || !services) return;
  if (!isHttpsAddress(url)) {
    SystemLog("WARNING: the version check asks only https addresses; no check is made");
    return;
  }

  // A check still running is dropped: its completion no longer reports.
  if (!versionCheckReported_) services->abortDownload();
  // The new number disowns completions still queued from earlier checks: one that carries 3 while
  // the current check is 4 is dropped.
  const uint64_t id = ++versionCheckID_;
  versionCheckReported_ = false;
  // Made on the first check and reused; start on a running timer begins its delay anew.
  if (!versionAvailableTimer_) {
    versionAvailableTimer_ = new QTimer();
    versionAvailableTimer_->setSingleShot(true);
    QObject::connect(versionAvailableTimer_, &QTimer::timeout, [this] { runXAppVersionUpdateDLG(); });
  }
  // Armed before the download begins, so that even an immediate completion finds a timer it can
  // stop.
  versionAvailableTimer_->start(versionReportDelayMs_);

  // The completion may come late and on another thread. The Ref keeps the manager alive until
  // then, and onMainThread keeps its fields to one thread.
  Ref<XFrameworkManager> self = Ref<XFrameworkManager>::retain(this);
  services->download(url, kDownloadTimeoutSeconds, [self, id](bool ok, std::string contents) {
    onMainThread([self, id, ok, contents = std::move(contents)] {
      // Tested on the main thread when the completion runs, not when it is queued, because a
      // time-out or a new check may come in between.
      if (id != self->versionCheckID_ || self->versionCheckReported_) return;
      self->versionFileDownloaded(ok, contents);
    });
  });
}

// Turns the file into an outcome. A failed download and an unreadable file both leave -1, but only
// the unreadable file is reported as an error.
void XFrameworkManager::versionFileDownloaded(bool ok, const std::string& contents) {
  const std::string_view text = trimmedVersionText(contents);
  std::optional<std::vector<int64_t>> web = ok ? versionFields(text) : std::nullopt;
  if (!web) {
    setWebAppVersion("0");
    versionUpdateIsAvailable_ = -1;
    if (ok) ReportError("ERROR IN checkForUpdate", kIErr);
  } else {
    setWebAppVersion(text);
    SystemLogf("Last Brevane 5 Version AVAILABLE is: %s", webAppVersion().c_str());
    if (Ref<XAppNumVersion> running = XAppGlobals::appGlobals()->appNumVersion()) {
      // Field by field: 5.10.0 is newer than 5.2.1; a missing build is 0.
      const int64_t ours[4] = {running->majorRev(), running->minorAndBugRev(), running->subVersion(),
                               XUtilities::integerValue(running->nonRelRev())};
      // 0 covers both an equal and an older version on the web. With 5.2.1 there and 5.10.0
      // running, the second fields decide: 10 is not below 2, so the outcome stays 0.
      int outcome = 0;
      for (size_t i = 0; i < 4; ++i) {
        const int64_t theirs = i < web->size() ? (*web)[i] : 0;
        if (theirs != ours[i]) {
          outcome = ours[i] < theirs ? 1 : 0;
          break;
        }
      }
      versionUpdateIsAvailable_ = outcome;
    }
  }
  // Queued and not called directly, so a dialog opens only after the completion has returned. If
  // the timer fires first, it reports the outcome already stored and this call finds nothing left
  // to do.
  Ref<XFrameworkManager> self = Ref<XFrameworkManager>::retain(this);
  onMainThread([self] { self->runXAppVersionUpdateDLG(); });
}

void XFrameworkManager::runXAppVersionUpdateDLG() {
  // One report per check: the first of the time-out and the completion.
  if (versionCheckReported_) return;
  // Set before any dialog opens, so that the other trigger, arriving meanwhile, returns at once.
  versionCheckReported_ = true;
  if (versionAvailableTimer_) versionAvailableTimer_->stop();
  if (XAppVersionCheckServices* services = XAppVersionCheckServices::installed()) services->abortDownload();
  XAlertPresenter* alerts = XAlertPresenter::Installed();
  switch (versionUpdateIsAvailable_.load()) {
    case -1:
      // Without this flag a check is quiet: only a newer version brings up a dialog.
      if (showAppVersionUpdateOtherThanAvailable_ && alerts)
        alerts->runAlert(
            LocalizedString(
                {},
                "Sorry, it was not possible to connect to the web site to verify if there is a newer version available."),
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
        alerts->runAlert(LocalizedString({}, "This is the most recent version available."), "", 0,
                         LocalizedString({}, "OK"));
      break;
    default: break;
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

// Posts the figure as a signed 64-bit number object, so observers need not ask the disk
// themselves.
void XFrameworkManager::checkHdFreeSpace() {
  uint64_t free = XFileUtilities::freeSpaceOnHD(nullptr);
  NotificationCenter::defaultCenter().post(
      kXFrameworkManagerHDFreeSpaceNotification,
      CfRef(CfNumber::fromInt64(static_cast<int64_t>(free), CfNumberType::SInt64)));
}

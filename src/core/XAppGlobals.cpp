/*
 * Builds the application's facts from the bundle record and serves them through one shared
 * instance. The static getters go through appGlobals(), so a call after disposeAppGlobals() builds
 * a new instance with the default values. The version text is derived: storing a version record
 * rebuilds it, and the build text joins it to the name. lock_ guards the strings and the version
 * reference, and is held for one copy or store at a time.
 */
#include "core/XAppGlobals.h"

#include <vector>

#include "core/XBundleInfo.h"
#include "core/XUtilities.h"

namespace {

// A function-local static is built at the first call, so code that runs during static
// initialisation can use it too.
Ref<XAppGlobals>& sharedSlot() {
  static Ref<XAppGlobals> shared;
  return shared;
}

// Empty parts are kept: "3..2" gives "3", "" and "2", and an empty string gives one empty part.
std::vector<std::string> splitAtDots(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}

}  // namespace

XAppGlobals::XAppGlobals() {
  const XBundleInfo bundle = XBundleInfo::main();
  const std::vector<std::string> parts = splitAtDots(bundle.shortVersion);
  // Missing parts count as 0: "3.5" leaves the third component 0.
  auto component = [&](size_t i) -> int64_t { return i < parts.size() ? XUtilities::integerValue(parts[i]) : 0; };
  setAppNumVersion(makeRef<XAppNumVersion>(component(0), component(1), component(2), bundle.version, 0));
  setAppName(bundle.name);
  setUrlLastVersion("");
}

Ref<XAppGlobals> XAppGlobals::appGlobals() {
  initAppGlobals();
  return sharedSlot();
}

void XAppGlobals::initAppGlobals() {
  if (!sharedSlot()) sharedSlot() = makeRef<XAppGlobals>();
}

// Replaces the shared instance; a null reference empties the slot, and the next appGlobals() makes
// a new one.
void XAppGlobals::initAppGlobals(const Ref<XAppGlobals>& globals) { sharedSlot() = globals; }

void XAppGlobals::disposeAppGlobals() { sharedSlot().reset(); }

int64_t XAppGlobals::appMajorVersion() {
  // Holding a reference keeps the record alive even if another one is stored meanwhile.
  Ref<XAppNumVersion> v = appGlobals()->appNumVersion();
  return v ? v->majorRev() : 0;
}

int64_t XAppGlobals::appGraphicVersion() { return appGlobals()->appGraphicVersionValue(); }

float XAppGlobals::appWindowBackWhiteFactor() { return appGlobals()->appWindowBackWhiteFactorValue(); }

uint32_t XAppGlobals::defaultNumOfEffxSlots() { return appGlobals()->defaultNumOfEffxSlotsValue(); }

uint64_t XAppGlobals::numOfAudioOutBusses() { return appGlobals()->numOfAudioOutBussesValue(); }

void XAppGlobals::setNumOfAudioOutBusses(uint64_t n) { appGlobals()->setNumOfAudioOutBussesValue(n); }

std::string XAppGlobals::appName() const {
  std::lock_guard<std::mutex> g(lock_);
  return appName_;
}

void XAppGlobals::setAppName(std::string v) {
  std::lock_guard<std::mutex> g(lock_);
  appName_ = std::move(v);
}

Ref<XAppNumVersion> XAppGlobals::appNumVersion() const {
  std::lock_guard<std::mutex> g(lock_);
  return appNumVersion_;
}

void XAppGlobals::setAppNumVersion(const Ref<XAppNumVersion>& v) {
  {
    // The lock must be released before the text is rebuilt: updateAppVersionText() takes it again
    // through the accessors, and std::mutex is not recursive.
    std::lock_guard<std::mutex> g(lock_);
    appNumVersion_ = v;
  }
  updateAppVersionText();
}

std::string XAppGlobals::appVersionText() const {
  std::lock_guard<std::mutex> g(lock_);
  return appVersionText_;
}

void XAppGlobals::setAppVersionText(std::string v) {
  std::lock_guard<std::mutex> g(lock_);
  appVersionText_ = std::move(v);
}

std::string XAppGlobals::urlLastVersion() const {
  std::lock_guard<std::mutex> g(lock_);
  return urlLastVersion_;
}

void XAppGlobals::setUrlLastVersion(std::string v) {
  std::lock_guard<std::mutex> g(lock_);
  urlLastVersion_ = std::move(v);
}

std::string XAppGlobals::appWebSiteURL() const {
  std::lock_guard lock(lock_);
  return appWebSiteURL_;
}

void XAppGlobals::setAppWebSiteURL(std::string v) {
  std::lock_guard lock(lock_);
  appWebSiteURL_ = std::move(v);
}

std::string XAppGlobals::appUserAreaURL() const {
  std::lock_guard lock(lock_);
  return appUserAreaURL_;
}

void XAppGlobals::setAppUserAreaURL(std::string v) {
  std::lock_guard lock(lock_);
  appUserAreaURL_ = std::move(v);
}

void XAppGlobals::updateAppVersionText() {
  Ref<XAppNumVersion> v = appNumVersion();
  if (!v) {
    setAppVersionText("");
    return;
  }
  // The record's numbers are 64-bit but shown through "%d": the low 32 bits.
  std::string text = std::to_string(static_cast<int32_t>(v->majorRev())) + "." +
                     std::to_string(static_cast<int32_t>(v->minorAndBugRev()));
  // A sub-version below 1 is left out: 3, 5, 0 with build "12" gives "3.5 build 12", while 3, 5, 2
  // gives "3.5.2 build 12".
  if (v->subVersion() >= 1) text += "." + std::to_string(static_cast<int32_t>(v->subVersion()));
  text += " build " + v->nonRelRev();
  setAppVersionText(std::move(text));
}

std::string XAppGlobals::appBuildText() const { return appName() + " " + appVersionText(); }

#pragma once
// Facts about the running application that do not follow the user's
// preferences: name, version, build text and the fixed counts the rest of the
// system sizes itself by. One shared instance.

#include <cstdint>
#include <mutex>
#include <string>

#include "core/XAppNumVersion.h"
#include "platform/corefoundation/CfRef.h"

class XAppGlobals : public CfObject {
public:
  // Built from XBundleInfo::main().
  XAppGlobals();

  // The shared instance, created on first use.
  static Ref<XAppGlobals> appGlobals();
  static void initAppGlobals();
  static void initAppGlobals(const Ref<XAppGlobals>& globals);
  static void disposeAppGlobals();

  static int64_t appMajorVersion();
  static int64_t appGraphicVersion();
  static float appWindowBackWhiteFactor();
  static uint32_t defaultNumOfEffxSlots();
  static uint64_t numOfAudioOutBusses();
  static void setNumOfAudioOutBusses(uint64_t n);

  // The four fields that are also class methods read the shared instance
  // under the plain name; on an instance they are the ...Value accessors.
  std::string appName() const;
  void setAppName(std::string v);
  Ref<XAppNumVersion> appNumVersion() const;
  // Stores the record and rebuilds the version text.
  void setAppNumVersion(const Ref<XAppNumVersion>& v);
  std::string appVersionText() const;
  void setAppVersionText(std::string v);
  std::string urlLastVersion() const;
  void setUrlLastVersion(std::string v);
  // The maker's web site and user area the update dialog links to.
  std::string appWebSiteURL() const;
  void setAppWebSiteURL(std::string v);
  std::string appUserAreaURL() const;
  void setAppUserAreaURL(std::string v);
  bool checkForUpdates() const { return checkForUpdates_; }
  void setCheckForUpdates(bool v) { checkForUpdates_ = v; }
  uint64_t numOfAudioOutBussesValue() const { return numOfAudioOutBusses_; }
  void setNumOfAudioOutBussesValue(uint64_t v) { numOfAudioOutBusses_ = v; }
  uint32_t defaultNumOfEffxSlotsValue() const { return defaultNumOfEffxSlots_; }
  void setDefaultNumOfEffxSlotsValue(uint32_t v) { defaultNumOfEffxSlots_ = v; }
  uint32_t appGraphicVersionValue() const { return appGraphicVersion_; }
  void setAppGraphicVersion(uint32_t v) { appGraphicVersion_ = v; }
  float appWindowBackWhiteFactorValue() const { return appWindowBackWhiteFactor_; }
  void setAppWindowBackWhiteFactor(float v) { appWindowBackWhiteFactor_ = v; }

  void updateAppVersionText();
  // "name version-text".
  std::string appBuildText() const;

private:
  mutable std::mutex lock_;
  std::string appName_;
  Ref<XAppNumVersion> appNumVersion_;
  std::string appVersionText_;
  std::string urlLastVersion_;
  std::string appWebSiteURL_;
  std::string appUserAreaURL_;
  bool checkForUpdates_ = true;
  uint64_t numOfAudioOutBusses_ = 5;
  uint32_t defaultNumOfEffxSlots_ = 8;
  uint32_t appGraphicVersion_ = 6;
  float appWindowBackWhiteFactor_ = 0.65f;
};

// The start-up and shut-down half of the settings manager: the services in
// their fixed order behind the observer's progress texts.
#include <QTimer>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAppGlobals.h"
#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerInitObserverProtocol.h"
#include "core/XFrameworkManagerServices.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Borrowed, not owned: install swaps the pointer and nothing here deletes what it points at. It
// has no lock because the interface is for the main thread only.
XFrameworkManagerServices* gStartupServices = nullptr;

// The strings table of the splash texts.
constexpr char kSplashTable[] = "XSplashDLG";

// The scan's progress counter belongs to the process.
int64_t gScanCounter = 0;

using Service = XFrameworkManagerServices::Service;
using Release = XFrameworkManagerServices::Release;

// With no services installed a step counts as done, so the start-up still goes through its texts
// and ends with status 0. A non-zero status becomes a CXException, so a service that returns an
// error and one that throws it both end in the catch of startApplication.
void run(Service service) {
  XFrameworkManagerServices* services = XFrameworkManagerServices::installed();
  if (!services) return;
  if (OSStatus status = services->start(service)) throw CXException(status);
}

// The same rule for the shut-down: nothing installed means nothing to release, and a failure
// leaves the sequence of endApplication through its catch.
void run(Release release) {
  XFrameworkManagerServices* services = XFrameworkManagerServices::installed();
  if (!services) return;
  if (OSStatus status = services->release(release)) throw CXException(status);
}

}  // namespace

// The switch has no default, so the compiler can warn when a new enumerator lacks its name; the
// "?" answers only a value outside the enumeration.
const char* XFrameworkManagerServices::name(Service service) noexcept {
  switch (service) {
    case Service::audioFileMasterFactory: return "audioFileMasterFactory";
    case Service::documentController: return "documentController";
    case Service::keyCmdsManager: return "keyCmdsManager";
    case Service::audioFileClipboards: return "audioFileClipboards";
    case Service::sendsManagerClipboard: return "sendsManagerClipboard";
    case Service::midiClient: return "midiClient";
    case Service::timePollerAndMIDIClock: return "timePollerAndMIDIClock";
    case Service::mp3Codec: return "mp3Codec";
    case Service::audioDriver: return "audioDriver";
    case Service::plugInsManagers: return "plugInsManagers";
    case Service::instrumentsMenu: return "instrumentsMenu";
    case Service::audioDriverStart: return "audioDriverStart";
  }
  return "?";
}

// Some names, such as audioDriver, serve both enumerations, so a log line needs its own word for
// start or release.
const char* XFrameworkManagerServices::name(Release release) noexcept {
  switch (release) {
    case Release::timePoller: return "timePoller";
    case Release::midiSignOut: return "midiSignOut";
    case Release::sysexPortManager: return "sysexPortManager";
    case Release::sharedMIDIClient: return "sharedMIDIClient";
    case Release::midiClockGenerator: return "midiClockGenerator";
    case Release::audioFileClipboard: return "audioFileClipboard";
    case Release::genericMarkerClipboard: return "genericMarkerClipboard";
    case Release::sendsManagerClipboard: return "sendsManagerClipboard";
    case Release::audioDriver: return "audioDriver";
    case Release::plugInsManager: return "plugInsManager";
    case Release::audioFileMasterFactory: return "audioFileMasterFactory";
    case Release::keyboardManager: return "keyboardManager";
  }
  return "?";
}

XFrameworkManagerServices* XFrameworkManagerServices::installed() noexcept { return gStartupServices; }

// A caller that swaps the services for a while puts the answer back with a second install.
XFrameworkManagerServices* XFrameworkManagerServices::install(XFrameworkManagerServices* services) noexcept {
  XFrameworkManagerServices* previous = gStartupServices;
  gStartupServices = services;
  return previous;
}

// Answers the started manager, or an empty Ref after a failure. The scan observer is registered
// before startApplication, because the plug-ins scan runs inside it and posts its names from
// there.
Ref<XFrameworkManager> XFrameworkManager::init(uint32_t numOfOutputChannels,
                                               XFrameworkManagerInitObserverProtocol* initObserver,
                                               XFrameworkManagerStartFailure* failure) {
  XAppGlobals::initAppGlobals();
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>(numOfOutputChannels);
  XFrameworkManager* raw = manager.get();
  // The callback holds the raw pointer and not a Ref: a Ref kept by the notification centre would
  // keep the manager alive for good. In return the destructor must remove the observer before the
  // pointer goes stale.
  NotificationCenter::defaultCenter().addObserver(
      raw, kXAUPluginsManagerScanningAUPlugin, nullptr,
      [raw](const Notification& n) { raw->scanningPlugIn(n.object.get()); });
  manager->initObserver_ = initObserver;
  OSStatus status = manager->preInitialize();
  if (status == 0) status = manager->startApplication();
  // The observer (the splash) is gone once the start-up has returned.
  manager->initObserver_ = nullptr;
  if (status != 0) {
    ReportError("XFrameworkManager init", status);
    // The caller gets the half-built manager, so what was started so far stays alive until it lets
    // go. The step text is the last one shown, which tells how far the start-up came.
    if (failure) {
      failure->status = status;
      failure->stepText = manager->currentInitStepText_;
      failure->halfBuiltManager = manager;
    }
    return {};
  }
  // Asked only after a successful start. The check merely begins here; its result is reported
  // later from the event loop.
  if (manager->appCheckForUpdtates()) manager->checkForUpdate();
  return manager;
}

OSStatus XFrameworkManager::preInitialize() { return 0; }

// The ratio is stored first because updateInitObserver sends the stored one along with the text.
void XFrameworkManager::showInitStep(float ratio, const std::string& text) {
  currentInitStepRatio_ = ratio;
  updateInitObserver(text);
}

// The text is kept even without an observer, since init copies it into the failure report. The
// plug-ins scan calls this directly, so its texts change while the progress stays at the 0.7 of
// the step around it.
void XFrameworkManager::updateInitObserver(const std::string& text) {
  currentInitStepText_ = text;
  if (initObserver_) initObserver_->xFrameworkManagerInitStep(currentInitStepRatio_, text);
}

// Each step shows its text and then runs its service, and some steps have a text alone. The first
// failure ends the sequence: later services are not started, and the status goes back to init.
OSStatus XFrameworkManager::startApplication() {
  auto localised = [](const char* key) { return LocalizedString(kSplashTable, key); };
  try {
    showInitStep(0.0f, localised("Building the AudioFileFactory"));
    run(Service::audioFileMasterFactory);
    showInitStep(0.1f, localised("Initializing Documents Controller"));
    run(Service::documentController);
    showInitStep(0.15f, localised("Initializing Application folders"));
    showInitStep(0.2f, localised("Creating the KeyCmdsManager"));
    run(Service::keyCmdsManager);
    // Runs while the KeyCmdsManager text is still the current one, so a failure here is reported
    // with that text.
    run(Service::audioFileClipboards);
    showInitStep(0.25f, localised("Starting AudioFileClipboard"));
    showInitStep(0.3f, localised("Initializing MIDI"));
    showInitStep(0.35f, localised("Creating the Insert FX Clipboard"));
    run(Service::sendsManagerClipboard);
    run(Service::midiClient);
    // The step of the platform's media framework; ours is libsndfile.
    showInitStep(0.4f, localised("Initializing libsndfile support"));
    showInitStep(0.45f, localised("Initializing Effx clipboard"));
    showInitStep(0.5f, "Init Time Poller...");
    run(Service::timePollerAndMIDIClock);
    showInitStep(0.55f, "Init LAME mp3 encoder/decoder...");
    run(Service::mp3Codec);
    showInitStep(0.6f, "Init Audio Driver...");
    run(Service::audioDriver);
    showInitStep(0.65f, "Init AudioGeneratorManager...");
    showInitStep(0.7f, "Init Audio Plug-ins...");
    run(Service::plugInsManagers);
    run(Service::instrumentsMenu);
    // Comes last, when the driver is open and the plug-ins and their menu have been made.
    run(Service::audioDriverStart);
    return 0;
  } catch (const CXException& e) {
    ReportError("XFrameworkManager startApplication", e.GetCode());
    return e.GetCode();
  }
}

void XFrameworkManager::scanningPlugIn(const CfObject* object) {
  // A null object also fails the cast, so a notification without a name is neither shown nor
  // counted.
  if (!dynamic_cast<const CfString*>(object)) return;
  // Only a few counts change the text; for the names in between the observer is not called at all.
  // The first name shows "Audio Engine", and fifty names later a dot is added.
  switch (gScanCounter) {
    case 0: updateInitObserver("Audio Engine"); break;
    case 50: updateInitObserver("Audio Engine."); break;
    case 100: updateInitObserver("Audio Engine.."); break;
    case 150:
      updateInitObserver("Audio Engine...");
      gScanCounter = 0;
      break;
    default: break;
  }
  ++gScanCounter;
}

// The timer stops before any service goes. The first release that fails skips those after it and
// the disposal of the globals, and its status is answered.
OSStatus XFrameworkManager::endApplication() {
  try {
    if (hdFreeSpaceTimer_) hdFreeSpaceTimer_->stop();
    run(Release::timePoller);
    run(Release::midiSignOut);
    run(Release::sysexPortManager);
    run(Release::sharedMIDIClient);
    run(Release::midiClockGenerator);
    run(Release::audioFileClipboard);
    run(Release::genericMarkerClipboard);
    run(Release::sendsManagerClipboard);
    run(Release::audioDriver);
    run(Release::plugInsManager);
    run(Release::audioFileMasterFactory);
    run(Release::keyboardManager);
    XAppGlobals::disposeAppGlobals();
    return 0;
  } catch (const CXException& e) {
    ReportError("XFrameworkManager::Uninitialize()", e.GetCode());
    return e.GetCode();
  }
}

void XFrameworkManager::deallocXFrameworkManager() {
  // The local Ref keeps the manager alive through endApplication. The status is not looked at: the
  // default manager is cleared either way.
  if (Ref<XFrameworkManager> manager = defaultXFrameworkManager()) manager->endApplication();
  setDefaultXFrameworkManager({});
}

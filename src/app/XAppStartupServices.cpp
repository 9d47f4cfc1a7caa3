/*
 * Maps each start-up and shut-down step to calls on the subsystem behind it, answering 0 or an
 * error status. The caller decides the order of the steps; this code only keeps the order inside
 * each one. Slow work can begin early through the prefetch methods, and a later step collects it:
 * the driver step joins the hardware thread, and the plug-in scan takes over the prefetched
 * source. The image-format thread is joined only at destruction.
 */
#include "app/XAppStartupServices.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <filesystem>
#include <memory>

#include "app/XAppDocumentController.h"
#include "app/XKeyboardManager.h"
#include "audiofile/XAudioFileMasterFactory.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "core/XAlertPresenter.h"
#include "core/XAppGlobals.h"
#include "editing/XAudioFileClipboard.h"
#include "editing/XGenericMarkerClipboard.h"
#include "editing/XMasterTransport.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XAudioSendsManagerClipboard.h"
#include "effects/XBREVEffectsManager.h"
#include "effects/XLV2ComponentSource.h"
#include "engine/XAudioDriver.h"
#include "engine/XTimePoller.h"
#include "export/XAudioFileEditingServices.h"
#include "export/XLame_mp3.h"
#include "midi/CXMIDIClockGenerator.h"
#include "midi/XMIDIClient.h"
#include "midi/XMIDIClockGenerator.h"
#include "midi/XMIDIInPort.h"
#include "midi/XMIDISysexPortManager.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioEditorProjectServices.h"
#include "project/XAudioFilePlayerProjectServices.h"
#include "project/XAudioDocsListController.h"
#include "project/gui/XAudioDocumentWindowController.h"
#include "project/gui/XAudioProjectViewsServices.h"
#include "project/gui/XDocumentController.h"

namespace {

// Any non-zero status from the creation is returned as it is, and the driver is then not opened.
// Success without a current instance is reported as kCXErrNilP. Starting the driver is a separate
// step, startAudioDriver.
OSStatus createAudioDriver() {
  if (OSStatus st = XAudioDriver::createXAudioDriverStaticInstance()) return st;
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  return driver ? driver->doOpenDriver() : kCXErrNilP;
}

OSStatus startAudioDriver() {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  return driver ? driver->doCommand(kXAudioDriverStart) : kCXErrNilP;
}

// DDP exports note their folders in the support folder while they run; the
// ones a killed run left are finished or undone here.
void recoverDDPExports() {
  // The journal sits under the support folder, so without one there is nothing to recover and no
  // journal folder is set.
  Ref<CfURL> support = XAudioFileMasterFactory::suppFolderURL();
  if (!support) return;
  const std::filesystem::path journal = std::filesystem::path(support->path()) / "DDP exports";
  std::error_code ec;
  std::filesystem::create_directories(journal, ec);
  // A journal that cannot be made stays set: each export then refuses
  // rather than run without its note.
  if (ec) SystemLogf("WARNING: %s could not be made: %s", journal.c_str(), ec.message().c_str());
  // The folder must be set before recoverNoted runs. Notices are gathered first and shown
  // afterwards, and without an installed presenter they are dropped.
  XDDP_StagedImageSet::setJournalFolder(journal.string());
  std::vector<std::string> notices;
  XDDP_StagedImageSet::recoverNoted(&notices);
  if (XAlertPresenter* presenter = XAlertPresenter::Installed())
    for (const std::string& notice : notices) presenter->runAlert(notice, "", 0, "");
}

// Answers 0 even when the sign-in fails, so a machine without MIDI does not stop the start-up. The
// client is already shared before it signs in, so it can be found through sharedMIDIClient either
// way.
OSStatus signInToMIDI() {
  XMIDIClient::loadDefaultSettings();
  Ref<XMIDIClient> client = makeRef<XMIDIClient>(XAppGlobals::appGlobals()->appName());
  XMIDIClient::setSharedMIDIClient(client);
  // Without a MIDI service the client stays signed out (logged); the
  // application runs on.
  client->signInToMIDI();
  return 0;
}

}  // namespace

XAppStartupServices::XAppStartupServices() = default;

// Both threads must be joined, because destroying a std::thread that is still joinable ends the
// program. A prefetch that is still running therefore delays the shut-down until it is done.
XAppStartupServices::~XAppStartupServices() {
  finishAudioHardwarePrefetch();
  if (imageFormatsPrefetch_.joinable()) imageFormatsPrefetch_.join();
}

void XAppStartupServices::prefetchImageFormats() {
  // Still joinable means already started, so a second call does nothing; assigning over a joinable
  // thread would terminate the program.
  if (imageFormatsPrefetch_.joinable()) return;
  imageFormatsPrefetch_ = std::thread([] {
    // Bytes no format reads: every plug-in is asked, so every one is loaded.
    QByteArray bytes(16, '\0');
    // Buffer and bytes are locals of the thread's own function, so nothing is shared with the main
    // thread. The answer of canRead is ignored, since only the loading it causes is wanted.
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader(&device).canRead();
  });
}

void XAppStartupServices::prefetchAudioHardware() {
  if (hardwarePrefetch_.joinable()) return;
  // The returned system is not kept: the call is made for its side effect of setting up the shared
  // instance. After the join in finishAudioHardwarePrefetch, the driver step finds that work done.
  hardwarePrefetch_ = std::thread([] { AudioHardwareSystem::shared(); });
}

void XAppStartupServices::finishAudioHardwarePrefetch() {
  // Does nothing when no prefetch was started or it was joined before, so both the driver step and
  // the destructor may call it.
  if (hardwarePrefetch_.joinable()) hardwarePrefetch_.join();
}

void XAppStartupServices::prefetchPlugIns(std::shared_ptr<XLV2ComponentSource> reading) {
  // A source handed in replaces one held from an earlier call. With neither, a new one is made, so
  // prefetch below has an object to run on.
  if (reading) plugInSource_ = std::move(reading);
  if (!plugInSource_) plugInSource_ = std::make_shared<XLV2ComponentSource>();
  plugInSource_->prefetch();
}

OSStatus XAppStartupServices::scanPlugIns() {
  // Moving empties the member, so the prefetched source serves one scan; a later scan without a
  // new prefetch starts from a fresh source.
  std::shared_ptr<XLV2ComponentSource> source = std::move(plugInSource_);
  XAUPluginsManager::setComponentSource(source ? source : std::make_shared<XLV2ComponentSource>());
  // The source must be set before the list is built from it. The effects manager is made whatever
  // the status, and the status of the build is what the caller gets.
  OSStatus st = XAUPluginsManager::allocDefaultAUPluginsManager()->buildPluginList();
  XBREVEffectsManager::allocBREVEffectsManager();
  return st;
}

OSStatus XAppStartupServices::start(Service service) {
  switch (service) {
    case Service::audioFileMasterFactory:
      XAudioFileEditingServices::install();
      XAudioFilePlayerProjectServices::install();
      XAudioEditorProjectServices::install();
      XAudioProjectViewsServices::install();
      // The factory has to exist before recoverDDPExports, which asks it for the support folder.
      // If it cannot be made, the step fails and the recovery is not tried.
      if (!XAudioFileMasterFactory::allocAudioFileMasterFactoryStaticInstance()) return kCXErrNilP;
      recoverDDPExports();
      return 0;
    case Service::documentController:
      XAudioDocumentWindowController::install();
      XAudioDocsListController::installAsSourceList();
      // A controller that is already installed is kept. Otherwise the one made here is owned by
      // documentController_, and install receives just the raw pointer.
      if (!XAppDocumentController::installed()) {
        documentController_ = std::make_unique<XDocumentController>();
        XAppDocumentController::install(documentController_.get());
      }
      return 0;
    case Service::keyCmdsManager: {
      XKeyboardManager& keys = XKeyboardManager::keyboardManager();
      keys.registerTransportBarKey(QStringLiteral(" "));
      keys.registerTransportBarKey(QStringLiteral("\r"));
      keys.registerTransportBarKey(QStringLiteral("\r"));
      return 0;
    }
    case Service::audioFileClipboards:
      XAudioFileClipboard::createCommonAudioFileClipboard();
      XGenericMarkerClipboard::createCommonGenericMarkerClipboard();
      return 0;
    case Service::sendsManagerClipboard:
      XAudioSendsManager::installAsSourceChain();
      XAudioSendsManagerClipboard::createAudioSendManagerClipboard();
      return 0;
    case Service::midiClient: return signInToMIDI();
    case Service::timePollerAndMIDIClock:
      XTimePoller::initDefaultTimePoller();
      CXMIDIClockGenerator::InstallAsMasterClock();
      XMasterTransport::installAsTransportClock();
      XMIDIInPort::InstallAsProcessorInput();
      XMIDIClockGenerator::allocSharedXMIDIClockGenerator();
      return 0;
    case Service::mp3Codec: return XLame_mp3::createXLameStaticInstance() ? 0 : kCXErrNilP;
    // The wait comes first so that the driver is not created while the other thread is still
    // listing the devices.
    case Service::audioDriver: finishAudioHardwarePrefetch(); return createAudioDriver();
    case Service::plugInsManagers: return scanPlugIns();
    case Service::instrumentsMenu:
      // Without an installed controller there is no menu to fill, and that counts as success.
      if (XAppDocumentController* documents = XAppDocumentController::installed()) documents->setupInstrumentsMenu();
      return 0;
    case Service::audioDriverStart: return startAudioDriver();
  }
  return 0;
}

// Frees one service per call and answers 0 in every case, so a release cannot report a failure.
// Signing out of MIDI and dropping the shared client are separate steps; the sign-out works
// through the shared client, so it has an effect only while that client is still set.
OSStatus XAppStartupServices::release(Release release) {
  switch (release) {
    case Release::timePoller: XTimePoller::deallocDefaultTimePoller(); break;
    case Release::midiSignOut:
      if (Ref<XMIDIClient> client = XMIDIClient::sharedMIDIClient()) client->signOutFromMIDI();
      break;
    // An empty handle replaces the shared one, which drops the reference held there; objects still
    // referenced elsewhere live on.
    case Release::sysexPortManager: XMIDISysexPortManager::setXMIDISysexPortManager({}); break;
    case Release::sharedMIDIClient: XMIDIClient::setSharedMIDIClient({}); break;
    case Release::midiClockGenerator: XMIDIClockGenerator::deallocSharedXMIDIClockGenerator(); break;
    case Release::audioFileClipboard: XAudioFileClipboard::deallocCommonAudioFileClipboard(); break;
    case Release::genericMarkerClipboard: XGenericMarkerClipboard::deallocCommonGenericMarkerClipboard(); break;
    case Release::sendsManagerClipboard: XAudioSendsManagerClipboard::deallocAudioSendManagerClipboard(); break;
    case Release::audioDriver: XAudioDriver::disposeXAudioDriverStaticInstance(); break;
    case Release::plugInsManager: XAUPluginsManager::deallocDefaultAUPluginsManager(); break;
    case Release::audioFileMasterFactory: XAudioFileMasterFactory::deallocAudioFileMasterFactoryStaticInstance(); break;
    case Release::keyboardManager: XKeyboardManager::deallocKeyboardManager(); break;
  }
  return 0;
}

/*
 * Starts and ends the application, opens the files it is handed and keeps the menus in step with
 * the framework manager's settings. initializeClass() has to run first, as it installs the alerts,
 * windows and defaults the rest relies on; initialize() then builds the default XFrameworkManager
 * behind a splash window, and applicationWillTerminate() saves the settings before dispose() takes
 * the manager down. Menu actions write a setting to the manager and then mark the items from what
 * the manager holds. Files go to the installed XAppDocumentController, with refusals shown as
 * alerts.
 */
#include "app/BREVAppDelegate.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QUrl>
#include <filesystem>

#include "app/XAboutDLG.h"
#include "app/XAppDocumentController.h"
#include "app/XKeyboardManager.h"
#include "app/XPreferencesDLG.h"
#include "app/XSplashDLG.h"
#include "audiofile/XAudioFileDefaults.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileMasterFactory.h"
#include "audiofile/XAudioFileOpenCheck.h"
#include "batch/gui/XBatchProcessorPreviewWindow.h"
#include "batch/gui/XBatchProcessorProgressDLG.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/layout/XAudioCDLayoutDefaults.h"
#include "cd/layout/XAudioCDLayoutDialogs.h"
#include "cd/ui/XAudioCDLayoutPanelsHost.h"
#include "cd/ui/XAudioCDLayoutTrackSheetDLG.h"
#include "cd/ui/XAudioCDLayoutSetAllCDTracksPauseDLG.h"
#include "cd/ui/XAudioCDReplaceByURLDialogs.h"
#include "core/AlertFunctions.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XAppGlobals.h"
#include "core/XBundleInfo.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerKeys.h"
#include "core/XKeyboardUtilities.h"
#include "effects/XAudioEffectControlDefaults.h"
#include "engine/XAudioDriverDefaults.h"
#include "export/gui/XExportFileDialogPresenter.h"
#include "midi/XMIDIClientDefaults.h"
#include "project/gui/XAudioDocsListFileOpenPanel.h"
#include "project/gui/XAudioProjectWindows.h"
#include "mixer/gui/XAudioRecorderWindowControllers.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "ui/controls/XAlert.h"
#include "ui/controls/XDesktopURLOpener.h"
#include "project/gui/XFileManagerWorkspace.h"
#include "project/XAudioDocsListController.h"
#include "ui/controls/XProgressDLG.h"
#include "ui/controls/XScreenFit.h"
#include "cd/ddp/gui/XAudioCDBurnerDLG.h"
#include "ui/editor/XAudioEditorWindows.h"
#include "cd/ui/XAudioCDImportCustomSheet.h"
#include "ui/editor/XAudioFilePlayerSheetsMaker.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "ui/effects/XBREVEffectEditorViews.h"

#ifndef BREV_APP_VERSION
// Used when the build defines no version of its own; initializeClass() puts it into the bundle
// info.
#define BREV_APP_VERSION "0.1"
#endif
#ifndef BREV_APP_BUILD
#define BREV_APP_BUILD "1"
#endif

namespace {

// Without the dot, as extensionOf() returns it. The comparison is case-sensitive.
constexpr char kProjectExtension[] = "brevproject";

// Asks the platform for the keys held at this moment. The state Qt keeps from its last event would
// be of no use during start-up, before any key event has been handled.
int qtModifiers() { return static_cast<int>(QGuiApplication::queryKeyboardModifiers()); }

bool fileExists(const std::string& path) {
  Ref<CfURL> url = CfURL::fromFilePath(path);
  return url && XFileUtilities::existsOnDisk(url.get());
}

// The extension of the path's last component, exactly as written.
std::string extensionOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The trailing slashes are gone by now, so a folder handed over as "/a/Mix.brevproject/" still
  // gives "brevproject".
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // A dot in first place marks a hidden file and no extension: ".brevproject" gives an empty
  // string, "Mix.tar.gz" gives "gz" and "Mix." gives an empty string too.
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

// Unlike extensionOf() it keeps trailing slashes in play: "/a/b.wav" gives "b.wav", while "/a/b/"
// gives an empty string.
std::string lastPathComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Marks the item of the value in a radio group; a value outside the group
// changes nothing.
void markRadioGroup(std::initializer_list<QAction*> items, int64_t value) {
  if (value < 0 || value >= static_cast<int64_t>(items.size())) return;
  int64_t i = 0;
  for (QAction* item : items) {
    // A missing item is skipped but still counted, so the rows of the others stay equal to their
    // setting values. setChecked() does not emit triggered(), so marking an item does not run its
    // menu action again.
    if (item) item->setChecked(i == value);
    ++i;
  }
}

// The row of the sender in a group, -1 when it is none of them.
int64_t rowOf(QAction* sender, std::initializer_list<QAction*> items) {
  int64_t i = 0;
  for (QAction* item : items) {
    // The test for a missing item keeps a null sender from matching an empty outlet, and missing
    // items still take up a row.
    if (item && item == sender) return i;
    ++i;
  }
  return -1;
}

}  // namespace

// The address of the version file is read once, here, and handed to the globals by initialize(). A
// default registered after the construction does not reach it, so initializeClass() belongs before
// it.
BREVAppDelegate::BREVAppDelegate()
    : aboutDLGNibName_("XAboutDLG"),
      splashDLGNibName_(kXSplashDLGInterface),
      appUrlLastVersion_(UserDefaults::standard().utf8StringForKey(kBrevaneVersionFileURLKey)) {}

// The observers added by initialize() capture this object and must not outlive it. dispose()
// removes them as well, but it may not have run.
BREVAppDelegate::~BREVAppDelegate() { NotificationCenter::defaultCenter().removeObserversOf(this); }

// Works once per process: the flag is set before the first step, so a second or nested call
// returns at once.
void BREVAppDelegate::initializeClass() {
  static bool done = false;
  if (done) return;
  done = true;

  // The kit's services first: every later step may show an alert.
  XBundleInfo info = XBundleInfo::main();
  // A changed copy of the current info, so the fields not named here keep their values. It takes
  // effect with setMain() only.
  info.name = "Brevane";
  info.shortVersion = BREV_APP_VERSION;
  info.version = BREV_APP_BUILD;
  XBundleInfo::setMain(info);
  XAlert::installPresenter();
  XScreenFit::installForDialogs();
  XProgressDLG::installAsDefaultWindow();
  XBatchProcessorProgressDLG::install();
  XBatchProcessorPreviewWindow::install();
  // Static because install() is given a pointer: the object has to outlive this function. The same
  // holds for the file manager, export panels and CD layout panels below.
  static XDesktopURLOpener opener;
  XURLOpener::install(&opener);
  static XFileManagerWorkspace fileManager;
  XAudioDocsListController::setWorkspace(&fileManager);
  static XExportFileDialogPresenter exportPanels;
  XExportPanelPresenter::Install(&exportPanels);
  // The CD layout's DDP images are read and written by the DDP manager.
  XAudioCDLayout::setDDPFileManagerFactory([] { return makeRef<XDDP_DDPFileManager>(); });
  static XAudioCDLayoutPanelsHost cdLayoutPanels;
  XAudioCDLayoutPanels::Install(&cdLayoutPanels);
  XKeyboardUtilities::setModifierSource(&qtModifiers);
  XAudioEffectEditorWindow::install();
  XBREVEffectEditorViews::install();
  // The editor's tool windows, sample-dump windows, open panel and sheets.
  XAudioEditorWindows::install();
  // The editor's tab menu's "Open Audio File..." runs the documents list's panel.
  XAudioDocsListFileOpenPanel::install();
  XAudioFilePlayerSheetsMaker::install();
  XAudioProjectWindows::install();
  XAudioRecorderWindows::install();
  // The audio-CD burner's dialog.
  XAudioCDBurnerDLG::install();
  // The CD layout's replace dialogs and its switch of the transport keys.
  XAudioCDReplaceByURLDialogs::install();
  XAudioCDLayoutDialogs::shared().disableTransportBarKeys = &XKeyboardManager::disableTrasportBarKeys;
  // The CD layout's import-choice sheet.
  XAudioCDImportCustomSheet::registerSheet();
  XAudioCDLayoutSetAllCDTracksPauseDLG::install();
  // The CD layout's track sheet.
  XAudioCDLayoutTrackSheetDLG::install();

  UserDefaults& ud = UserDefaults::standard();
  // Written as settings of their own, not put into the table of registered defaults below, so they
  // are stored again whenever this function does its work.
  ud.setObject("NSConstraintBasedLayoutVisualizeMutuallyExclusiveConstraints", CfBoolean::from(false));
  ud.setObject("NSInitialToolTipDelay", CfNumber::fromInt64(300));

  // The chained classes register their defaults before the table is built.
  XAudioDriverDefaults::install();
  XAudioFileDefaults::install();
  XAudioCDLayoutDefaults::install();
  XAudioEffectControlDefaults::install();
  XMIDIClientDefaults::install();
  // The table starts empty, registerDefaultSettings() fills it, and only the filled table is
  // handed to the user defaults.
  Ref<CfDictionary> defaults = CfDictionary::make(true);
  XFrameworkManager::registerDefaultSettings(*defaults);
  ud.registerDefaults(*defaults);
}

// ---------------------------------------------------------------------------
// Launch

bool BREVAppDelegate::applicationWillFinishLaunching() {
  // An error alone does not stop the launch: it is reported, and the result is false only when the
  // user chose Quit in the failed-start alert.
  if (OSStatus status = initialize()) ReportError("applicationWillFinishLaunching:", status);
  return !quitAfterFailedStart_;
}

// Returns 0, the status of the manager's failed start, or the code of a CXException. In the case
// of an exception the steps after the throw, the observers among them, are skipped.
OSStatus BREVAppDelegate::initialize() {
  OSStatus status = 0;
  try {
    // The globals come first because the splash shows their build text and checkForUpdates() later
    // reads the update address from them.
    XAppGlobals::initAppGlobals();
    Ref<XAppGlobals> globals = XAppGlobals::appGlobals();
    globals->setUrlLastVersion(appUrlLastVersion_);
    UserDefaults& ud = UserDefaults::standard();
    globals->setAppWebSiteURL(ud.utf8StringForKey(kBrevaneWebSiteURLKey));
    globals->setAppUserAreaURL(ud.utf8StringForKey(kBrevaneUserAreaURLKey));

    // There may be no splash, so every later use tests the pointer; the start-up runs the same
    // without it.
    splashDLG_ = XSplashDLG::make(splashDLGNibName_);
    if (splashDLG_) {
      splashDLG_->window()->show();
      // From here on xFrameworkManagerInitStep() may run the event loop. It stays off without a
      // splash, as there is then nothing to keep painted.
      session_ = true;
      // Lets the window paint before the long start-up takes over the main thread.
      QCoreApplication::processEvents();
      splashDLG_->setVersionText(globals->appBuildText());
    }

    XFrameworkManagerStartFailure failure;
    // This object is passed in to receive the start-up steps, so splashDLG_ and session_ have to
    // be ready before the call. A failed start gives a null manager and fills in failure.
    Ref<XFrameworkManager> manager = XFrameworkManager::init(2, this, &failure);
    // Set even when null. The menu handlers therefore test the default manager before using it.
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    // Hidden before the failure alert below, so the splash does not stand in its way.
    if (splashDLG_) splashDLG_->window()->hide();
    if (!manager) {
      // Kept although it never became the default manager: dispose() has to end what did get
      // started, also when the user chooses Continue.
      failedManager_ = failure.halfBuiltManager;
      status = failure.status;
      showFailedStartAlert(failure.status, failure.stepText);
    }

    // Runs after a failed start too. Without a manager the radio groups mark their first item and
    // auto zero is unmarked.
    updateAllMenuItems();
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    // These three settings can change outside the menu, and the notification brings the marks up
    // to date. The axis units are not observed here; their marks follow the menu's own actions and
    // updateAllMenuItems().
    nc.addObserver(this, kXFrameworkManagerAutoZeroNotification, nullptr,
                   [this](const Notification&) { updateAutoZeroMenuItem(); });
    nc.addObserver(this, kXFrameworkManagerDefaultPlaybackCursorFollowMode, nullptr,
                   [this](const Notification&) { updatePlaybackCursorMenuItems(); });
    nc.addObserver(this, kXFrameworkManagerDefaultWaveformDrawingMethod, nullptr,
                   [this](const Notification&) { updateWaveformDrawAsItem(); });
  } catch (const CXException& e) {
    ReportError("[CCBrevAppDelegate initialize]", e.GetCode());
    status = e.GetCode();
  }
  // Outside the try block, so the splash goes and the event passes stop after an exception as
  // well.
  splashDLG_.reset();
  session_ = false;
  return status;
}

// Only records the answer; applicationWillFinishLaunching() turns it into the decision to go on or
// to quit.
void BREVAppDelegate::showFailedStartAlert(OSStatus status, const std::string& stepText) {
  const std::string message = LocalizedString({}, "Sorry, an error happened starting the application.");
  const std::string explanation =
      LocalizedString({}, "The start-up step failed:") + " " + stepText + "\n" +
      LocalizedString({}, "Continue runs the application without the services that were not started.");
  const int answer =
      ShowAlertWithErrorID(message.c_str(), explanation.c_str(), status, LocalizedString({}, "Quit").c_str(),
                           LocalizedString({}, "Continue").c_str(), nullptr);
  // Quit is the first button handed to the alert, so the first button's return value means Quit.
  // Swapping the two labels would turn the answer round.
  quitAfterFailedStart_ = answer == kAlertFirstButtonReturn;
}

// Called during XFrameworkManager::init(). Once initialize() has ended, the splash and the session
// flag are gone and a call does nothing.
void BREVAppDelegate::xFrameworkManagerInitStep(float ratio, const std::string& stepText) {
  if (splashDLG_) splashDLG_->updateSplash(stepText, ratio);
  // The start-up holds the main thread: one pass per step keeps the splash alive.
  if (session_) QCoreApplication::processEvents();
}

void BREVAppDelegate::applicationDidFinishLaunching() {
  // Access to the audio input is always granted here: nothing to ask.
  applicationHasStarted_ = true;
}

// The Ctrl key changes the log line only; the answer is true in both cases.
bool BREVAppDelegate::applicationShouldOpenUntitledFile() {
  SystemLog(XKeyboardUtilities::isCtrlKeyPressed() ? "applicationShouldOpenUntitledFile - ctrlKeyPressed pressed."
                                                   : "applicationShouldOpenUntitledFile - ctrlKeyPressed NOT pressed.");
  return true;
}

// With no document controller there is nothing to ask and the application may end. Any reply other
// than now holds the quit back.
bool BREVAppDelegate::applicationShouldTerminate() {
  XAppDocumentController* documents = documentController();
  return !documents || documents->applicationShouldTerminate() == XAppDocumentController::TerminateReply::now;
}

// The order matters: the documents finish while the manager still exists, the manager then writes
// its settings, synchronize() stores them, and only after that does dispose() take the manager
// away.
void BREVAppDelegate::applicationWillTerminate() {
  if (XAppDocumentController* documents = documentController()) documents->applicationWillTerminate();
  if (Ref<XFrameworkManager> manager = XFrameworkManager::defaultXFrameworkManager()) manager->saveDefaultSettings();
  UserDefaults::standard().synchronize();
  dispose();
}

OSStatus BREVAppDelegate::dispose() {
  try {
    XFrameworkManager::deallocXFrameworkManager();
    // Set only after a failed start. Clearing it keeps a second dispose() from ending the same
    // manager twice.
    if (failedManager_) {
      failedManager_->endApplication();
      failedManager_ = {};
    }
    NotificationCenter::defaultCenter().removeObserversOf(this);
    // The folders are found through the factory, which goes again after.
    XAudioFileMasterFactory::deleteAllTempFoldersContents();
    XAudioFileMasterFactory::deallocAudioFileMasterFactoryStaticInstance();
    return 0;
  } catch (const CXException& e) {
    ReportError("[CCBrevAppDelegate dispose]", e.GetCode());
    return e.GetCode();
  }
}

// ---------------------------------------------------------------------------
// Documents

XAppDocumentController* BREVAppDelegate::documentController() const { return XAppDocumentController::installed(); }

// An empty reason gives a general sentence with the file's quoted name; a reason from the open
// check replaces that sentence entirely.
void BREVAppDelegate::showLoadAlert(OSStatus code, const std::string& path, const std::string& reason) {
  const std::string message = LocalizedString({}, "Sorry, it was not possible to load the file.");
  const std::string explanation =
      reason.empty() ? XAudioFileOpenCheck::quotedName(path) + " " + LocalizedString({}, "could not be opened.")
                     : reason;
  ShowAlert(message.c_str(), explanation.c_str(), code, nullptr);
}

// True means the request was taken on, not that the project is open. The outcome arrives in the
// callback, which holds its own copy of the path because it may run after this function has
// returned.
bool BREVAppDelegate::openProjectFile(const std::string& path) {
  documentController()->openProject(path, [path](bool opened, OSStatus error) {
    SystemLogf("application:openFile: project %s %s", path.c_str(), opened ? "opened" : "not opened");
    // A user who cancelled knows why nothing opened, so that code brings up no alert.
    if (!opened && error != kCXErrUserCanceled) showLoadAlert(error, path, {});
  });
  return true;
}

// False only when no document controller is installed. Every other outcome is true, a refused file
// included, since the user has then been told by an alert. An existing "/a/Mix.brevproject" opens
// as a project, while "/a/Mix.wav" goes through the audio file check first.
bool BREVAppDelegate::applicationOpenFile(const std::string& path) {
  if (!documentController()) return false;
  if (fileExists(path) && extensionOf(path) == kProjectExtension) return openProjectFile(path);
  // Said before a project is made for it; a folder is the list's to decide.
  std::error_code ec;
  const XAudioFileOpenCheck check = XAudioFileOpenCheck::check(path);
  // The error code overload makes a failing folder test count as no folder instead of throwing. A
  // folder passes on even when the check refuses it.
  if (check.refused() && !std::filesystem::is_directory(path, ec)) {
    showLoadAlert(check.code(), path, check.reason());
    return true;
  }
  // No code and no reason are known at this point, so the alert shows the general sentence.
  if (!openNonProjectFile(path)) showLoadAlert(0, path, {});
  return true;
}

// Each failed condition throws to the one handler below, which reports the code and returns false;
// no CXException leaves the function.
bool BREVAppDelegate::openAudioFile(const std::string& path) {
  try {
    if (!fileExists(path)) throw CXException(kCXErrAsrt);
    Ref<CfURL> url = CfURL::fromFilePath(path);
    if (!XAudioFileFactory::isAcceptableAudioFile(url.get())) throw CXException(kCXErrParam);
    XAppDocumentController* documents = documentController();
    if (!documents) throw CXException(kCXErrIErr);
    // Reached only after the file has passed its checks, so an unusable file does not leave an
    // empty untitled project behind. The second test catches an untitled project that could not be
    // made.
    if (!documents->hasCurrentProject()) documents->openUntitledProject();
    if (!documents->hasCurrentProject()) throw CXException(kCXErrIErr);
    return documents->addAudioFile(path);
  } catch (const CXException& e) {
    ReportError("[BREVAppDelegate openAudioFile]", e.GetCode());
    return false;
  }
}

// The item's data is its index in recentAudioFileURLs_, put there by fillRecentAudioFilesMenu().
void BREVAppDelegate::openRecentAudioFile(QAction* sender) {
  if (!sender) return;
  bool ok = false;
  const int tag = sender->data().toInt(&ok);
  // Refuses an item without a number, and an index past the end should the list have become
  // shorter since the menu was filled.
  if (!ok || tag < 0 || static_cast<size_t>(tag) >= recentAudioFileURLs_.size()) return;
  // A copy, so the path stays valid if opening the file leads to the recent list being read again.
  const std::string path = recentAudioFileURLs_[static_cast<size_t>(tag)];
  if (fileExists(path)) {
    openAudioFile(path);
    return;
  }
  const std::string message = LocalizedString({}, "Sorry, file not found.");
  const std::string explanation = LocalizedString({}, "Please check if it still exists on disk");
  ShowAlert(message.c_str(), explanation.c_str(), 0, nullptr);
}

// ---------------------------------------------------------------------------
// Menus

void BREVAppDelegate::xAxisUnit(QAction* sender) {
  MenuOutlets& o = outlets_;
  // The row is the unit's id: time 0, frames 1, milliseconds 2, seconds 3, audio CD 4.
  // updateXAxisUnitMenuItems() must list the items in the same order, or the mark lands on another
  // unit.
  const int64_t row = rowOf(sender, {o.xAxisUnitToTime, o.xAxisUnitToFrames, o.xAxisUnitToMilliseconds,
                                     o.xAxisUnitToSeconds, o.xAxisUnitToAudioCD});
  Ref<XFrameworkManager> manager = XFrameworkManager::defaultXFrameworkManager();
  if (row >= 0 && manager) manager->setXAxisDefaultUnitID(row);
  // Also runs when nothing was set: the click may already have changed the item's mark, and this
  // puts back the one that matches the manager.
  updateXAxisUnitMenuItems();
}

void BREVAppDelegate::yAxisUnit(QAction* sender) {
  // Float is 0 and dB is 1, the order updateYAxisUnitMenuItems() uses too.
  const int64_t row = rowOf(sender, {outlets_.yAxisUnitToFloat, outlets_.yAxisUnitTodB});
  Ref<XFrameworkManager> manager = XFrameworkManager::defaultXFrameworkManager();
  if (row >= 0 && manager) manager->setYAxisDefaultUnitID(row);
  updateYAxisUnitMenuItems();
}

void BREVAppDelegate::waveformDrawsAs(QAction* sender) {
  const int64_t row =
      rowOf(sender, {outlets_.wavefromDrawsDots, outlets_.wavefromDrawsLines, outlets_.wavefromDrawsVLines});
  Ref<XFrameworkManager> manager = XFrameworkManager::defaultXFrameworkManager();
  if (row >= 0 && manager) manager->setWaveformDrawingMethod(row);
  updateWaveformDrawAsItem();
}

void BREVAppDelegate::playbackFollowCursorMode(QAction* sender) {
  // Row 0 turns following off and row 1 follows by the next screen;
  // updatePlaybackCursorMenuItems() relies on the same order.
  const int64_t row = rowOf(sender, {outlets_.playbackCursorFollowOFF, outlets_.playbackCursorFollowNextScreen});
  Ref<XFrameworkManager> manager = XFrameworkManager::defaultXFrameworkManager();
  if (row >= 0 && manager) manager->setPlaybackCursorFollowMode(row);
  updatePlaybackCursorMenuItems();
}

// The item is checkable: choosing it has already flipped its state, which is
// the new setting.
void BREVAppDelegate::autoZero(QAction* sender) {
  if (!sender || sender != outlets_.autoZero) return;
  if (Ref<XFrameworkManager> manager = XFrameworkManager::defaultXFrameworkManager())
    manager->setAutoZero(sender->isChecked());
  // Reads the setting back, so the mark shows what the manager holds. Without a manager the item
  // is unmarked again.
  updateAutoZeroMenuItem();
}

void BREVAppDelegate::updateXAxisUnitMenuItems() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  const MenuOutlets& o = outlets_;
  // Without a manager the value is 0, which marks the first item.
  markRadioGroup(
      {o.xAxisUnitToTime, o.xAxisUnitToFrames, o.xAxisUnitToMilliseconds, o.xAxisUnitToSeconds, o.xAxisUnitToAudioCD},
      m ? m->xAxisDefaultUnitID() : 0);
}

void BREVAppDelegate::updateYAxisUnitMenuItems() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  markRadioGroup({outlets_.yAxisUnitToFloat, outlets_.yAxisUnitTodB}, m ? m->yAxisDefaultUnitID() : 0);
}

void BREVAppDelegate::updateAutoZeroMenuItem() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  if (outlets_.autoZero) outlets_.autoZero->setChecked(m && m->autoZero());
}

void BREVAppDelegate::updateWaveformDrawAsItem() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  markRadioGroup({outlets_.wavefromDrawsDots, outlets_.wavefromDrawsLines, outlets_.wavefromDrawsVLines},
                 m ? m->waveformDrawingMethod() : 0);
}

void BREVAppDelegate::updatePlaybackCursorMenuItems() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  markRadioGroup({outlets_.playbackCursorFollowOFF, outlets_.playbackCursorFollowNextScreen},
                 m ? m->playbackCursorFollowMode() : 0);
}

// Reads the bookmarks afresh on every call and then fills the menu. An entry that resolves to no
// address is left out, so the indexes count the kept paths: with the second of three bookmarks
// unresolved, the third gets index 1.
void BREVAppDelegate::updateRecentAudioFilesMenuItems() {
  if (!outlets_.recentAudioFiles) return;
  recentAudioFileURLs_.clear();
  // From now on updateAllMenuItems() fills the menu from the stored list without resolving the
  // bookmarks again.
  recentAudioFilesRead_ = true;
  // Without a factory the array is null, the loop below does not run and the menu ends up with its
  // "None" item.
  Ref<CfArray> bookmarks = XAudioFileMasterFactory::hasAudioFileMasterFactory()
                               ? XAudioFileMasterFactory::getRecentAudioFileBookmarks()
                               : Ref<CfArray>();
  for (size_t i = 0; bookmarks && i < bookmarks->count(); ++i) {
    Ref<CfURL> url = XAudioDocsListAudioFileItem::resolveBookmark(dynamic_cast<const CfData*>(bookmarks->objectAt(i)));
    if (url) recentAudioFileURLs_.push_back(url->path());
  }
  fillRecentAudioFilesMenu();
}

void BREVAppDelegate::fillRecentAudioFilesMenu() {
  QMenu* submenu = outlets_.recentAudioFiles;
  if (!submenu) return;
  // Deletes the menu's old items along with their connections, so the item pointer captured below
  // does not outlive its item.
  submenu->clear();
  for (size_t i = 0; i < recentAudioFileURLs_.size(); ++i) {
    QAction* item = submenu->addAction(QString::fromStdString(lastPathComponent(recentAudioFileURLs_[i])));
    // Files of the same name in different folders look alike in the menu; the index tells them
    // apart. "/a/x.wav" and "/b/x.wav" both read "x.wav" but carry 0 and 1.
    item->setData(static_cast<int>(i));
    connect(item, &QAction::triggered, this, [this, item] { openRecentAudioFile(item); });
  }
  // The placeholder is disabled and has neither an index nor a connection, so it cannot open
  // anything.
  if (submenu->isEmpty()) submenu->addAction(QStringLiteral("None"))->setEnabled(false);
}

void BREVAppDelegate::updateAllMenuItems() {
  updateXAxisUnitMenuItems();
  updateYAxisUnitMenuItems();
  updateAutoZeroMenuItem();
  updateWaveformDrawAsItem();
  updatePlaybackCursorMenuItems();
  // The first call reads and resolves the bookmarks; later ones reuse the list, which may be out
  // of date until updateRecentAudioFilesMenuItems() is called again.
  if (recentAudioFilesRead_)
    fillRecentAudioFilesMenu();
  else
    updateRecentAudioFilesMenuItems();
}

// ---------------------------------------------------------------------------
// Dialogs

void BREVAppDelegate::showAboutDLG() {
  Ref<XAppGlobals> globals = XAppGlobals::appGlobals();
  XAboutDLG::runAboutDLG(aboutDLGNibName_, globals->appWebSiteURL(), globals->appBuildText());
}

void BREVAppDelegate::checkForUpdates() {
  Ref<XFrameworkManager> manager = XFrameworkManager::defaultXFrameworkManager();
  if (!manager) return;
  // Asked from the menu: an address that cannot be checked is said, not passed over.
  const QUrl url(QString::fromStdString(XAppGlobals::appGlobals()->urlLastVersion()), QUrl::StrictMode);
  if (url.isEmpty() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
    const std::string message = LocalizedString({}, "It was not possible to check for updates.");
    const std::string explanation =
        LocalizedString({}, url.isEmpty() ? "No update address is set in the settings"
                                          : "The update address in the settings is not an https address") +
        " (" + kBrevaneVersionFileURLKey + ").";
    ShowAlert(message.c_str(), explanation.c_str(), 0, nullptr);
    return;
  }
  // Has to be set before the check starts, so that it applies to this one.
  manager->setShowAppVersionUpdateOtherThanAvailable(true);
  manager->checkForUpdate();
}

void BREVAppDelegate::showPreferencesDialog() { XPreferencesDLG::runXPreferencesDLG(-1); }

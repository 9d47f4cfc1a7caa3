/*
 * Runs one open audio project, tying the documents list and its modules to the project's windows,
 * undo manager and edited state. init() sets the list, takes the device state and then adds
 * observers; from there notifications switch views, count changes and compare devices, while keys
 * and edit commands go by the view ID in force. Restoring runs from makeWindowControllers() into
 * projectRestore(), and projectLoaded() then settles the edited state. guard_ covers the list, the
 * file factory, the overviews folder and the master transport slots. Closing takes what it needs
 * from the list first, as dispose() lets go of it.
 */
#include "project/XAudioProjectDocument.h"
#include "project/XBrevaneAudioProjectDocument.h"

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileMasterFactory.h"
#include "cd/layout/XAudioCDLayout.h"
#include "batch/XBatchProcessor.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XKeyEvent.h"
#include "core/XKeyboardUtilities.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioGenerator.h"
#include "editing/XMasterTransport.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "mixer/XAudioMixer.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectMainWindowControllerInterface.h"
#include "project/XAudioRecorderWindowControllerInterface.h"
#include "mixer/XAudioInputOutputRecorder.h"
#include "mixer/XAudioOutputRecorder.h"
#include "ui/controls/model/XOutlineViewListController.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {
// 0 is a normal load; 1 and 2 are the two answers to the alert in init(). The mode holds for one
// load: projectLoaded() puts it back to 0.
std::atomic<int32_t> gLoadInRecoveryMode{0};
// Both recorder switches are read when a documents list is set, so they have to be chosen before
// init(). A later change neither makes nor closes a window by itself.
bool gUseInputRecorder = true;
bool gUseOutputRecorder = true;
// One flag for all projects: while one of them has the warning open, the others store the new rate
// without a second warning.
bool gSampleRateAlertShown = false;

// The reference is weak, so being current does not keep a project alive. The local static is built
// at first use, which frees callers from the initialization order of other source files.
WeakRef<XAudioProjectDocument>& currentProject() {
  static WeakRef<XAudioProjectDocument> p;
  return p;
}

XAudioProjectMainWindowControllerInterface::Factory& windowFactory() {
  static XAudioProjectMainWindowControllerInterface::Factory f;
  return f;
}

// Gives 0 when there is no driver, no output device or no positive rate. The fraction is cut off,
// so 44100.5 becomes 44100 and the rates can be compared with plain equality.
uint32_t outputDeviceSampleRate() {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  Ref<XAudioDevice> device = driver ? driver->outputAudioDevice() : Ref<XAudioDevice>();
  const double rate = device ? device->sampleRate() : 0.0;
  return rate > 0 ? static_cast<uint32_t>(rate) : 0;
}

// The input and output devices in use, by the model identifiers the package records.
std::string devicesInUse() {
  // The line break keeps the two places apart: input "A" alone gives "A\n", output "A" alone gives
  // "\nA". No driver gives an empty string, which also differs from the "\n" of a driver without
  // devices.
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  if (!driver) return {};
  Ref<XAudioDevice> input = driver->inputAudioDevice(), output = driver->outputAudioDevice();
  return (input ? input->modelUID() : std::string()) + '\n' + (output ? output->modelUID() : std::string());
}

// The view ID a switch notification carries; false for any other object.
bool viewIDOf(const Notification& note, int32_t* viewID) {
  // The cast also gives null for a notification without an object. On false the caller's viewID is
  // left as it was.
  auto* n = dynamic_cast<CfNumber*>(note.object.get());
  if (!n) return false;
  *viewID = static_cast<int32_t>(n->int64Value());
  return true;
}

}  // namespace

// Has to run before makeWindowControllers(): without a factory a document gets no main window
// controller. Installing another factory leaves controllers already made as they are.
void XAudioProjectMainWindowControllerInterface::installFactory(Factory factory) {
  windowFactory() = std::move(factory);
}

const XAudioProjectMainWindowControllerInterface::Factory&
XAudioProjectMainWindowControllerInterface::installedFactory() {
  return windowFactory();
}

// The switch is the sound sources' own, which ask it on every edit.
bool XAudioProjectDocument::undoRedoEnabled() noexcept { return XAudioGenerator::undoRedoSwitchedOn(); }

// There is a single switch for all sound sources, so this changes undo for each open project, not
// just for this one.
void XAudioProjectDocument::setUndoRedoEnabled(bool enabled) noexcept {
  XAudioGenerator::setUndoRedoSwitchedOn(enabled);
}

int32_t XAudioProjectDocument::loadInRecoveryMode() noexcept { return gLoadInRecoveryMode.load(); }
void XAudioProjectDocument::setLoadInRecoveryMode(int32_t mode) noexcept { gLoadInRecoveryMode.store(mode); }
void XAudioProjectDocument::setUseInputRecorder(bool use) { gUseInputRecorder = use; }
void XAudioProjectDocument::setUseOutputRecorder(bool use) { gUseOutputRecorder = use; }

// The factory is made along with the document, so audioFileFactory() has one to give before there
// is a list or a window. documentWasRead() sets the link again after reading.
XAudioProjectDocument::XAudioProjectDocument() : audioFileFactory_(makeRef<XAudioFileFactory>()) {
  audioFileFactory_->setAudioProject(this);
}

// Observers go first, as their handlers hold a plain pointer to this document. dispose() does
// nothing if the project was closed before; it closes only the recorder windows, so the main
// window is closed here.
XAudioProjectDocument::~XAudioProjectDocument() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
  dispose();
  if (windowController_) windowController_->close();
}

Ref<XAudioProjectDocument> XAudioProjectDocument::init() {
  try {
    // The application's document type makes its own project class.
    Ref<XAudioProjectDocument> d = makeRef<XBrevaneAudioProjectDocument>();
    // The Alt key is read once, at this moment. Only an answer of 1000 gives mode 1; any other
    // answer, and the 1001 kept when no presenter is installed, gives mode 2.
    if (XKeyboardUtilities::isAltKeyPressed()) {
      int answer = 1001;
      if (XAlertPresenter* p = XAlertPresenter::Installed())
        answer = p->runAlert("Loading the Project in recovery mode", "",
                             {"Load without any plug-in", "Ask before to load any plug-in"});
      setLoadInRecoveryMode(answer == 1000 ? 1 : 2);
    } else {
      setLoadInRecoveryMode(0);
    }
    // Setting the list also links it to the document and makes the recorder windows. The rate and
    // the devices are stored before the observers are added, so that the first driver notification
    // is compared with the real state and not with default values.
    d->setDocsListController(makeRef<XAudioDocsListController>());
    d->lastOutputSampleRate_ = outputDeviceSampleRate();
    d->lastDevices_ = devicesInUse();
    d->observeNotifications();
    return d;
  } catch (const CXException& e) {
    ReportError("init", e.GetCode());
    return {};
  }
}

// The handlers capture this without holding it, so the document must remove its observers before
// it goes, as the destructor does. Handlers whose notification names a sender compare it with
// their own list or editor, since several projects can be open.
void XAudioProjectDocument::observeNotifications() {
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  auto on = [&](const char* name, std::function<void(const Notification&)> fn) {
    observers_.push_back(nc.addObserver(this, name, nullptr, std::move(fn)));
  };
  on(kXAudioProjectMainViewControllerWillSwitchMainView,
     [this](const Notification& n) { projectWillSwitchMainView(n); });
  on(kXAudioProjectMainViewControllerSwitchedMainView, [this](const Notification& n) { projectSwitchMainView(n); });
  // The list's changes count only when they are this project's list.
  auto fromOwnList = [this](const Notification& n) {
    // The list is cast to CfObject first because the stored value is a CfObject pointer: the test
    // is for the very same object, not for equal contents.
    auto* d = dynamic_cast<CfDictionary*>(n.object.get());
    Ref<XAudioDocsListController> list = docsListController();
    if (d && list && d->objectForKey("sender") == static_cast<CfObject*>(list.get())) updateFileListModel();
  };
  for (const char* name :
       {kXOutlineViewListControllerAddItemNotificationID, kXOutlineViewListControllerRemoveItemNotificationID,
        "kXAudioDocsListControllerImportAudioFileIntoProject", kXAudioDocsListControllerRenameItem,
        "kXAudioDocsListControllerUpdatedItem", kXAudioDocsListControllerReorderedItem,
        "kXAudioDocsListControllerLoadAudioFileIntoProject", kXAudioDocsListControllerReplaceProjectAudioFile})
    on(name, fromOwnList);
  on(kXAudioFileEditorSelItem, [this](const Notification& n) { audioFileEditorSelectedItem(n); });
  on(kXOutlineViewListControllerDoubleClickOnItemNotificationID,
     [this](const Notification& n) { docsListControllerDoubleClickedOnItem(n); });
  on(kXAudioDriverSampleRateDidChange, [this](const Notification&) { deviceSampleRateDidChange(); });
  on(kXAudioDriverSwitchToDevice, [this](const Notification&) { audioDriverSwitchToDevice(); });
  // A file closed in the editor closes only a view of it: the file stays
  // in the project, and a removal from the list counts through the list's
  // own notification.
  on(kXAudioProjectDocumentProjectSetDirty, [this](const Notification&) { updateFileListModel(); });
  // An edit of a file in the editor, its undo and its redo change the
  // project: its save writes the file.
  auto fromEditorFiles = [this](const Notification& n) {
    // Only the outermost group counts. An edit that closes an inner group at level 1 and then the
    // outer one at level 0 adds one change, not two. Undo and redo add a change as well; neither
    // takes one back.
    auto* manager = dynamic_cast<UndoManager*>(n.object.get());
    if (manager && manager->groupingLevel() == 0 && isEditorUndoManager(manager)) updateFileListModel();
  };
  for (const char* name : {kUndoManagerDidCloseUndoGroup, kUndoManagerDidUndoChange, kUndoManagerDidRedoChange})
    on(name, fromEditorFiles);
}

// Looks through all the editor's players, not just the current one, so an edit to a file that is
// not in front is found too. A null manager is refused early, or it would match a player that has
// no undo manager.
bool XAudioProjectDocument::isEditorUndoManager(const CfObject* manager) const {
  Ref<XAudioDocsListController> list = docsListController();
  Ref<XAudioFileEditor> editor = list ? list->audioFileEditor() : Ref<XAudioFileEditor>();
  if (!editor || !manager) return false;
  for (const Ref<XAudioFilePlayer>& player : editor->audioFilePlayerList())
    if (player && player->undoManager().get() == manager) return true;
  return false;
}

// Hands out a Ref copied under the lock, so the caller's factory stays alive after the lock is
// gone.
Ref<XAudioFileFactory> XAudioProjectDocument::audioFileFactory() const {
  std::lock_guard<std::mutex> g(guard_);
  return audioFileFactory_;
}

void XAudioProjectDocument::documentWasRead() {
  if (Ref<XAudioFileFactory> f = audioFileFactory()) f->setAudioProject(this);
}

// Worked out at the first call that finds a package, then kept. A saved project uses fileURL(), an
// untitled one projectURL_. With neither, the result is null and the next call tries again. guard_
// is a plain std::mutex, so nothing called under it may lock it a second time.
Ref<CfURL> XAudioProjectDocument::audioFileOverviewsFolderURL() const {
  std::lock_guard<std::mutex> g(guard_);
  if (!audioFileOverviewsFolderURL_) {
    Ref<CfURL> package = fileURL() ? fileURL() : projectURL_;
    if (package) audioFileOverviewsFolderURL_ = XFileUtilities::urlFromFolderURLAndFileName(package.get(), "Overviews");
  }
  return audioFileOverviewsFolderURL_;
}

// The given folder wins over the derived one. A null url drops the kept value, and the next read
// derives it again from the package.
void XAudioProjectDocument::setAudioFileOverviewsFolderURL(const Ref<CfURL>& url) {
  std::lock_guard<std::mutex> g(guard_);
  audioFileOverviewsFolderURL_ = url;
}

// A clock is judged by its own answer and the slots are not looked at. Any other sender must be
// the same object as a module still alive in one of the slots.
bool XAudioProjectDocument::isProjectMasterTransport(const CfObject* sender) const {
  if (!sender) return false;
  // The application has one clock; any instance of it counts as that clock.
  if (auto* clock = dynamic_cast<const XMasterTransport*>(sender)) return clock->isMasterTransportClock();
  std::lock_guard<std::mutex> g(guard_);
  for (const WeakRef<CfObject>& slot : masterTransports_) {
    Ref<CfObject> module = slot.lock();
    if (module && module.get() == sender) return true;
  }
  return false;
}

// Slots hold weak references: the document does not keep a module alive, and a module that is gone
// just stops matching. Slot values of 3 and up are ignored.
void XAudioProjectDocument::setProjectMasterTransport(XProjectMasterTransportSlot slot, const CfRef& module) {
  const auto i = static_cast<size_t>(slot);
  if (i >= 3) return;
  std::lock_guard<std::mutex> g(guard_);
  masterTransports_[i] = WeakRef<CfObject>(module.get());
}

// ---------------------------------------------------------------------------
// The current project

Ref<XAudioProjectDocument> XAudioProjectDocument::currentAudioProject() { return currentProject().lock(); }

// Stored weakly; passing an empty Ref leaves no current project.
void XAudioProjectDocument::setCurrentAudioProject(const Ref<XAudioProjectDocument>& project) {
  currentProject() = project;
}

void XAudioProjectDocument::presentError(const XError& error) {
  if (XAlertPresenter* p = XAlertPresenter::Installed())
    p->runAlert(error.localizedDescription(), "", error.code(), "");
}

// ---------------------------------------------------------------------------
// The documents list and the windows of the modules

Ref<XAudioDocsListController> XAudioProjectDocument::docsListController() const {
  std::lock_guard<std::mutex> g(guard_);
  return docsListController_;
}

void XAudioProjectDocument::setDocsListController(const Ref<XAudioDocsListController>& list) {
  {
    // The lock ends before the list is called. makeRecorderWindowControllers() below asks
    // docsListController(), which takes guard_ again and would block for good if it were still
    // held here.
    std::lock_guard<std::mutex> g(guard_);
    docsListController_ = list;
  }
  if (list) {
    list->setAudioProject(Ref<XAudioProjectDocument>::retain(this));
    list->setAudioDocsListControllerDelegate(this);
    makeRecorderWindowControllers();
  }
}

// The window knows best. Before there is one, the last requested view counts, so commands and keys
// can already be routed.
int32_t XAudioProjectDocument::currentViewID() const {
  if (windowController_) return windowController_->currentViewID();
  return requestedMainView_;
}

// The one place that maps view IDs to modules. Any other ID, such as -1, gives an empty reference,
// which callers must expect. The switch handlers and routeKey() treat view 1 apart, so a new ID
// has to be added there too.
CfRef XAudioProjectDocument::moduleOfView(int32_t viewID) const {
  Ref<XAudioDocsListController> list = docsListController();
  if (!list) return {};
  switch (viewID) {
    case 0: return list->audioMixer();
    case 1: return list->audioFileEditor();
    case 2: return list->audioCDLayout();
    case 3: return list->batchProcessor();
    default: return {};
  }
}

// Works on the module in view only. The flag is stored even when there is no list.
void XAudioProjectDocument::hideAllCurrentPluginAndToolWindows(bool hide) {
  pluginWindowsHidden_ = hide;
  Ref<XAudioDocsListController> list = docsListController();
  if (!list) return;
  switch (currentViewID()) {
    case 0:
      if (Ref<XAudioMixer> m = list->audioMixer())
        hide ? m->hideAllPlugInEditorWindows(false) : m->restoreAllPlugInEditorWindowsState();
      break;
    case 1:
      if (Ref<XAudioFileEditor> e = list->audioFileEditor()) {
        Ref<XAudioFilePlayer> p = e->currentAudioFilePlayer();
        // Hiding pauses the player before its loop window goes; showing brings the windows back
        // but does not start playback again. The CD layout below works the same way, while the
        // mixer and the batch processor are not paused.
        if (hide) {
          if (p) {
            p->doPause();
            p->hideLoopToolWindow();
          }
          e->hideAllPlugInEditorWindows(false);
        } else {
          e->restoreAllPlugInEditorWindowsState();
          if (p) p->restoreLoopToolWindow();
        }
      }
      break;
    case 2:
      if (Ref<XAudioCDLayout> l = list->audioCDLayout()) {
        if (hide) {
          l->doPause();
          l->hideAllPlugInEditorWindows(false);
        } else {
          l->restoreAllPlugInEditorWindowsState();
        }
      }
      break;
    case 3:
      if (Ref<XBatchProcessor> b = list->batchProcessor())
        hide ? b->hideAllPlugInEditorWindows(false) : b->restoreAllPlugInEditorWindowsState();
      break;
    default: break;
  }
}

void XAudioProjectDocument::switchProjectMainView(int32_t mainViewID) {
  // Stored before the post, so that an observer asking currentViewID() while there is no window
  // controller already gets the new view.
  requestedMainView_ = mainViewID;
  NotificationCenter::defaultCenter().post(kXAudioProjectMainViewControllerSwitchMainViewCmd,
                                           CfNumber::fromInt64(mainViewID));
}

void XAudioProjectDocument::switchProjectMainViewIDToDefault() {
  Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
  const int64_t setting = settings ? settings->newProjectWindowStartsOnMainViewID() : 0;
  // The setting's numbers are not view IDs: 1 opens view 2, the CD layout, 2 opens view 0, the
  // mixer, and 3 asks for view -1. Anything else, including 0 and missing settings, opens view 1,
  // the editor.
  switch (setting) {
    case 1: switchProjectMainView(2); break;
    case 2: switchProjectMainView(0); break;
    case 3: switchProjectMainView(-1); break;
    default: switchProjectMainView(1); break;
  }
}

// Hides the tool windows of the view named in the notification; projectSwitchMainView() is the
// counterpart that restores them. Playback is left alone here, since which module has to pause
// depends on the view that comes next.
void XAudioProjectDocument::projectWillSwitchMainView(const Notification& note) {
  int32_t viewID = -1;
  if (!viewIDOf(note, &viewID) || viewID == -1) return;
  Ref<XAudioDocsListController> list = docsListController();
  if (!list) return;
  // The editor is treated apart because its loop window belongs to the current player, not to the
  // editor itself.
  if (viewID == 1) {
    Ref<XAudioFileEditor> e = list->audioFileEditor();
    if (Ref<XAudioFilePlayer> p = e ? e->currentAudioFilePlayer() : Ref<XAudioFilePlayer>()) p->hideLoopToolWindow();
    if (e) e->hideAllPlugInEditorWindows(false);
    return;
  }
  // The plain pointer outlives the temporary reference moduleOfView() returns, so the module has
  // to stay held elsewhere, by its list, during the call. An empty view gives null and nothing is
  // hidden.
  if (auto* g = dynamic_cast<XAudioGenerator*>(moduleOfView(viewID).get())) g->hideAllPlugInEditorWindows(false);
}

void XAudioProjectDocument::projectSwitchMainView(const Notification& note) {
  int32_t viewID = -1;
  if (!viewIDOf(note, &viewID) || viewID == -1) return;
  Ref<XAudioDocsListController> list = docsListController();
  if (!list) return;
  // Keeps the requested view in step when the switch did not come through switchProjectMainView().
  requestedMainView_ = viewID;
  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  Ref<XAudioFilePlayer> player = editor ? editor->currentAudioFilePlayer() : Ref<XAudioFilePlayer>();
  // Only one module plays at a time: the CD layout pauses for the editor and
  // the batch processor, the editor's player for the CD layout and the
  // batch processor.
  if (viewID == 1 || viewID == 3)
    if (Ref<XAudioCDLayout> layout = list->audioCDLayout(); layout && layout->isPlaying()) layout->doPause();
  // Switching to view 3 pauses both the layout and the player, to view 2 only the player, to view
  // 1 only the layout. Switching to the mixer, view 0, pauses neither.
  if ((viewID == 2 || viewID == 3) && player && player->isPlaying()) player->doPause();
  Ref<UndoManager> undo;
  if (viewID == 1) {
    if (editor) {
      editor->restoreAllPlugInEditorWindowsState();
      if (player) player->restoreLoopToolWindow();
      undo = editor->undoManager();
    }
  } else if (auto* g = dynamic_cast<XAudioGenerator*>(moduleOfView(viewID).get())) {
    g->restoreAllPlugInEditorWindowsState();
    undo = g->undoManager();
  }
  // From here the document's undo acts on the module in view. If that module has no undo manager,
  // the previous one stays in place.
  if (undo) setUndoManager(undo);
}

void XAudioProjectDocument::docsListControllerDoubleClickedOnItem(const Notification& note) {
  try {
    auto* d = dynamic_cast<CfDictionary*>(note.object.get());
    Ref<XAudioDocsListController> list = docsListController();
    // Each open project hears the double-click, so only the one that owns the list goes on. Items
    // that are not audio files are passed over.
    if (!d || !list || d->objectForKey("sender") != static_cast<CfObject*>(list.get())) return;
    if (!dynamic_cast<XAudioDocsListAudioFileItem*>(d->objectForKey("item"))) return;
    // Loads the whole selection, which may hold more than the item that was clicked.
    list->loadSelectedAudioFileItemsIntoAudioFileEditor();
  } catch (const CXException& e) {
    ReportError("docsListControllerDoubleClickedOnItem", e.GetCode());
  }
}

void XAudioProjectDocument::removeUnwantedMenuItems() {
  if (windowController_) windowController_->removeFileMenuItems({"renameDocument:", "moveDocument:"});
}

void XAudioProjectDocument::projectWindowBecameMain() {
  Ref<XAudioProjectDocument> self = Ref<XAudioProjectDocument>::retain(this);
  // Compared first, so a window that becomes main again does not set the same project twice.
  if (currentAudioProject() != self) setCurrentAudioProject(self);
}

void XAudioProjectDocument::audioFileEditorSelectedItem(const Notification& note) {
  auto* d = dynamic_cast<CfDictionary*>(note.object.get());
  Ref<XAudioDocsListController> list = docsListController();
  Ref<XAudioFileEditor> editor = list ? list->audioFileEditor() : Ref<XAudioFileEditor>();
  // Outside view 1 the document uses the undo manager of another module, and a selection in the
  // editor must not replace it.
  if (!d || !editor || d->objectForKey("sender") != static_cast<CfObject*>(editor.get()) || currentViewID() != 1)
    return;
  if (Ref<UndoManager> u = editor->undoManager()) setUndoManager(u);
}

// True means that nothing stands in the way: a list of another project, no URL and a file with no
// player in the editor all count as nothing to save. Only a save that fails gives false.
bool XAudioProjectDocument::saveAudioFileOnAudioEditor(const XAudioDocsListController* list, const CfURL* currentURL) {
  Ref<XAudioDocsListController> own = docsListController();
  if (list != own.get()) return true;
  Ref<XAudioFileEditor> editor = own ? own->audioFileEditor() : Ref<XAudioFileEditor>();
  Ref<XAudioFilePlayer> player =
      editor && currentURL ? editor->audioFilePlayerByURL(currentURL) : Ref<XAudioFilePlayer>();
  return player ? player->saveChanges(nullptr) : true;
}

// The new rate is stored before the warning, so each value is judged against the latest one. Going
// from 44100 to 48000 warns; a move to 96000 while that warning is open is stored silently, and a
// further notification at 96000 does nothing.
void XAudioProjectDocument::deviceSampleRateDidChange() {
  const uint32_t rate = outputDeviceSampleRate();
  if (rate == lastOutputSampleRate_) return;
  lastOutputSampleRate_ = rate;
  // A change while the warning is open is only stored.
  if (gSampleRateAlertShown) return;
  // Raised before the alert runs, because another rate change can arrive while it waits for an
  // answer.
  gSampleRateAlertShown = true;
  if (XAlertPresenter* p = XAlertPresenter::Installed())
    p->runAlert("WARNING: The sample rate value of the current output audio device changed. Adopting the new value.",
                "", 0, "");
  gSampleRateAlertShown = false;
}

// ---------------------------------------------------------------------------
// Commands and keys

void XAudioProjectDocument::cut(const CfRef& sender) {
  // Cut, copy and paste reach the editor only while view 1 is shown. validateMenuItem() tests the
  // same conditions for the menu, so a change here has to be made there as well.
  Ref<XAudioDocsListController> list = docsListController();
  if (currentViewID() == 1 && list && list->audioFileEditor()) list->audioFileEditor()->cmdCut(sender);
}

void XAudioProjectDocument::copy(const CfRef& sender) {
  Ref<XAudioDocsListController> list = docsListController();
  if (currentViewID() == 1 && list && list->audioFileEditor()) list->audioFileEditor()->cmdCopy(sender);
}

void XAudioProjectDocument::paste(const CfRef& sender) {
  Ref<XAudioDocsListController> list = docsListController();
  if (currentViewID() == 1 && list && list->audioFileEditor()) list->audioFileEditor()->cmdPaste(sender);
}

// hidden may be null; otherwise it is written on each call, so an old value never lingers. Actions
// not named here are enabled.
bool XAudioProjectDocument::validateMenuItem(const std::string& action, bool* hidden) const {
  if (hidden) *hidden = false;
  if (action == "renameDocument:" || action == "moveDocument:" || action == "duplicateDocument:") {
    if (hidden) *hidden = true;
    return false;
  }
  if (action == "cut:" || action == "copy:" || action == "paste:") {
    Ref<XAudioDocsListController> list = docsListController();
    Ref<XAudioFileEditor> editor = list ? list->audioFileEditor() : Ref<XAudioFileEditor>();
    if (currentViewID() != 1 || !editor) return false;
    return action == "paste:" ? editor->canPaste() : editor->canCutCopy();
  }
  return true;
}

// False means the key was not used, and routeKey() then offers it to the module in view. True
// would end the routing there.
bool XAudioProjectDocument::doKeyDown(const CfRef&, const XKeyEvent&) { return false; }
bool XAudioProjectDocument::doKeyUp(const CfRef&, const XKeyEvent&) { return false; }

bool XAudioProjectDocument::keyDown(const CfRef& sender, const XKeyEvent& event) {
  return routeKey(true, sender, event);
}
bool XAudioProjectDocument::keyUp(const CfRef& sender, const XKeyEvent& event) {
  return routeKey(false, sender, event);
}

// The document's hook, then the module in view, then the documents list.
bool XAudioProjectDocument::routeKey(bool down, const CfRef& sender, const XKeyEvent& event) {
  try {
    if (down ? doKeyDown(sender, event) : doKeyUp(sender, event)) return true;
    // The modules and the list get the document as sender in place of the sender that came in.
    const CfRef self = CfRef::retain(this);
    Ref<XAudioDocsListController> list = docsListController();
    if (!list) return false;
    bool handled = false;
    const int32_t viewID = currentViewID();
    // The editor takes both key directions itself. For the batch processor a key-up matches
    // neither branch, so handled stays false and the key goes straight to the list.
    if (viewID == 1) {
      if (Ref<XAudioFileEditor> e = list->audioFileEditor())
        handled = down ? e->keyDown(self, event) : e->keyUp(self, event);
    } else if (viewID == 0 || viewID == 2 || (viewID == 3 && down)) {
      // Key-downs go to the module's current responder; the batch processor takes no key-up.
      if (auto* g = dynamic_cast<XAudioGenerator*>(moduleOfView(viewID).get()))
        handled = down ? g->currentKeyDownResponder()->keyDown(self, event) : g->keyUp(self, event);
    }
    // The list is asked only if the module did not use the key, so one key press cannot act twice.
    return handled || (down ? list->keyDown(self, event) : list->keyUp(self, event));
  } catch (const CXException& e) {
    ReportError(down ? "keyDown" : "keyUp", e.GetCode());
    return false;
  }
}

// ---------------------------------------------------------------------------
// Edited state

// The window's title shows the edited state.
void XAudioProjectDocument::setProjectDirty(bool dirty) {
  // The two directions are not mirror images: true adds one change, and only while counting is
  // enabled, whereas false clears the whole count, however many changes were made.
  if (dirty)
    updateFileListModel();
  else
    updateChangeCount(ChangeType::cleared);
  if (windowController_) windowController_->synchronizeWindowTitle();
}

void XAudioProjectDocument::updateFileListModel() {
  // Turning the flag off stops the counting only; the window title is still brought up to date.
  if (updateFileListModelEnabled_) updateChangeCount(ChangeType::done);
  if (windowController_) windowController_->synchronizeWindowTitle();
}

// Takes back changes one by one, so 3 undoes three counted changes, and zero or a negative count
// undoes none. It works even while updateFileListModelEnabled_ is off.
void XAudioProjectDocument::takeBackChanges(int64_t count) {
  for (int64_t i = 0; i < count; ++i) updateChangeCount(ChangeType::undone);
  if (windowController_) windowController_->synchronizeWindowTitle();
}

// ---------------------------------------------------------------------------
// Window

Ref<XAudioProjectMainWindowControllerInterface> XAudioProjectDocument::allocAudioProjectMainWindowController() {
  // An empty factory gives an empty Ref, and the rest of the class then works without a main
  // window.
  const auto& factory = XAudioProjectMainWindowControllerInterface::installedFactory();
  return factory ? factory(*this) : Ref<XAudioProjectMainWindowControllerInterface>();
}

Ref<XAudioProjectMainWindowControllerInterface> XAudioProjectDocument::audioProjectMainWindowController() const {
  return windowController_;
}

void XAudioProjectDocument::makeWindowControllers() {
  SystemLog("makeWindowControllers called");
  windowController_ = allocAudioProjectMainWindowController();
  if (!windowController_) return;
  Ref<CfURL> url = fileURL();
  // A saved project keeps its window frame under its path, an untitled one under its display name.
  windowController_->setWindowFrameAutosaveName(url ? url->path() : displayName());
  // Once the window is loaded, the menu holds no command projects do not take.
  removeUnwantedMenuItems();
  // Comes last because projectRestore() needs the window controller. A failure is reported there
  // and loading goes on, which is why no error is asked for.
  if (projectDocumentDictionary_) projectRestore(projectDocumentDictionary_.get(), nullptr);
}

void XAudioProjectDocument::showWindows() {
  // projectLoaded() follows even without a window, so its observers still hear of the load and the
  // edited state is still settled.
  if (windowController_) windowController_->showWindow();
  projectLoaded();
}

void XAudioProjectDocument::projectLoaded() {
  SystemLog("projectLoaded called");
  Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
  // The frame is kept only if the restored project allows it and the settings ask for it.
  // supportWindowRestore_ is set by projectRestore(), so makeWindowControllers() has to run before
  // this.
  const bool keepFrame = supportWindowRestore_ && settings && settings->restoreProjectWindowSize();
  if (windowController_ && !keepFrame) windowController_->setWindowFrameToMainScreen();
  // Posted before the edited state is set, so changes that observers cause while loading are
  // cleared with the rest. After a recovery load the project starts out as changed instead. The
  // mode is reset last, since the line before it still reads it.
  NotificationCenter::defaultCenter().post(kXAudioProjectDocumentProjectDidLoad, CfRef::retain(this));
  setProjectDirty(loadInRecoveryMode() != 0);
  setLoadInRecoveryMode(0);
}

// ---------------------------------------------------------------------------
// The document's restore dictionary

bool XAudioProjectDocument::prepareProjectRestore(CfDictionary* dictionary, OSStatus* error) const {
  try {
    ThrowIfNil(dictionary);
    ThrowIfNil(windowController_.get());
    // Filled apart from the caller's dictionary and added only at the end, so a failure leaves
    // that dictionary as it was.
    Ref<CfDictionary> own = CfDictionary::make(true);
    bool hasViewController = false;
    const bool ok = windowController_->prepareProjectRestore(own.get(), &hasViewController);
    // Tested before the result, so a missing view controller is reported as such and not as a
    // general failure.
    ThrowIf(!hasViewController, kCXErrNilP);
    ThrowIf(!ok, kCXErrAsrt);
    // projectRestore() reads this key back; a dictionary without it has its window placed on the
    // main screen.
    own->setObject("projectDocumentSupportWindowRestore", CfBoolean::from(true));
    dictionary->setObject("XAudioProjectDocument", own);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument prepareProjectRestore - 1", e.GetCode());
    if (error) *error = e.GetCode();
    return false;
  }
}

// The settings' OK applies the chosen devices even when they are the ones
// in use: only other devices change what the package records.
void XAudioProjectDocument::audioDriverSwitchToDevice() {
  // Going from device A to B and back to A counts two changes, because each switch is compared
  // with the one before and not with the saved state.
  const std::string devices = devicesInUse();
  if (devices == lastDevices_) return;
  lastDevices_ = devices;
  updateFileListModel();
}

bool XAudioProjectDocument::projectRestore(const CfDictionary* dictionary, OSStatus* error) {
  try {
    // A null dictionary and one without this project's entry fail alike, before the window is
    // touched.
    auto* own = dictionary ? dynamic_cast<CfDictionary*>(dictionary->objectForKey("XAudioProjectDocument")) : nullptr;
    ThrowIf(!own, kCXErrIErr);
    ThrowIfNil(windowController_.get());
    bool hasViewController = false;
    const bool ok = windowController_->projectRestore(own, &hasViewController);
    ThrowIf(!hasViewController, kCXErrNilP);
    ThrowIf(!ok, kCXErrAsrt);
    // Cleared first, so a missing key turns window restoring off instead of keeping an earlier
    // value.
    supportWindowRestore_ = false;
    if (auto* b = dynamic_cast<CfBoolean*>(own->objectForKey("projectDocumentSupportWindowRestore")))
      supportWindowRestore_ = b->value();
    if (Ref<CfURL> url = projectURL()) setLastProjectFolder(XFileUtilities::parentFolder(url.get()));
    // Taken again after the window's restore, so that a device or rate that changed in the
    // meantime is not later counted as a change or warned about.
    lastOutputSampleRate_ = outputDeviceSampleRate();
    lastDevices_ = devicesInUse();
    return true;
  } catch (const CXException& e) {
    ReportError("projectRestore", e.GetCode());
    if (error) *error = e.GetCode();
    return false;
  }
}

// ---------------------------------------------------------------------------
// Recorders

namespace {
XAudioRecorderWindowControllerInterface::Factory& recorderWindowFactory() {
  static XAudioRecorderWindowControllerInterface::Factory f;
  return f;
}
}  // namespace

// Has to run before a documents list is set, as that is when the recorder windows are made.
void XAudioRecorderWindowControllerInterface::installFactory(Factory factory) {
  recorderWindowFactory() = std::move(factory);
}

const XAudioRecorderWindowControllerInterface::Factory& XAudioRecorderWindowControllerInterface::installedFactory() {
  return recorderWindowFactory();
}

// Runs each time a list is set. The windows are made once and kept; only their recorder is
// replaced by that of the new list.
void XAudioProjectDocument::makeRecorderWindowControllers() {
  try {
    const auto& factory = XAudioRecorderWindowControllerInterface::installedFactory();
    Ref<XAudioDocsListController> list = docsListController();
    if (!factory || !list) return;
    using Kind = XAudioRecorderWindowControllerInterface::Kind;
    if (gUseOutputRecorder) {
      if (!outputRecorderWindowController_) outputRecorderWindowController_ = factory(*this, Kind::output);
      if (outputRecorderWindowController_)
        outputRecorderWindowController_->setRecorder(Ref<XAudioFileRecorder>(list->audioOutputRecorder()));
    }
    if (gUseInputRecorder) {
      if (!inputOutputRecorderWindowController_)
        inputOutputRecorderWindowController_ = factory(*this, Kind::inputOutput);
      if (inputOutputRecorderWindowController_)
        inputOutputRecorderWindowController_->setRecorder(Ref<XAudioFileRecorder>(list->audioInputOutputRecorder()));
    }
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument makeRecorderWindowControllers", e.GetCode());
  }
}

OSStatus XAudioProjectDocument::showOutputRecorder(bool show) {
  try {
    // There is no window if the recorder was switched off or no factory was installed; the caller
    // then gets the error code instead of 0.
    ThrowIfNil(outputRecorderWindowController_.get());
    if (show)
      outputRecorderWindowController_->showWindow();
    else
      outputRecorderWindowController_->orderOut();
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument showOutputRecorder", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioProjectDocument::showInputRecorder(bool show) {
  try {
    ThrowIfNil(inputOutputRecorderWindowController_.get());
    if (show)
      inputOutputRecorderWindowController_->showWindow();
    else
      inputOutputRecorderWindowController_->orderOut();
    // Posted after the window has been shown or hidden, so an observer that asks
    // isInputRecorderVisible() finds the new state.
    NotificationCenter::defaultCenter().post(kXAudioProjectDocumentShowHideInputRecorder, CfRef::retain(this));
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument showInputRecorder", e.GetCode());
    return e.GetCode();
  }
}

bool XAudioProjectDocument::isOutputRecorderVisible() const {
  return outputRecorderWindowController_ && outputRecorderWindowController_->isWindowVisible();
}

bool XAudioProjectDocument::isInputRecorderVisible() const {
  return inputOutputRecorderWindowController_ && inputOutputRecorderWindowController_->isWindowVisible();
}

// ---------------------------------------------------------------------------
// Closing

void XAudioProjectDocument::saveRecentAudioFiles() {
  Ref<XAudioDocsListController> list = docsListController();
  if (!list) return;
  std::vector<Ref<CfData>> marks = list->audioDocSourceAudioFileBookmarks();
  // With no bookmarks nothing is written, so the recent files saved earlier remain.
  if (marks.empty()) return;
  Ref<CfArray> a = CfArray::make();
  for (const auto& m : marks) a->appendObject(m);
  XAudioFileMasterFactory::saveRecentAudioFileBookmarks(a.get());
}

void XAudioProjectDocument::saveRecentProjectAudioFiles() {
  Ref<XAudioDocsListController> list = docsListController();
  if (!list) return;
  // Unlike the recent files, an empty array is passed on too: it stands for a last project that
  // had no audio files.
  Ref<CfArray> a = CfArray::make();
  for (const auto& m : list->audioDocAudioFileBookmarks()) a->appendObject(m);
  XAudioFileMasterFactory::saveLastProjectAudioFileBookmarks(a.get());
}

bool XAudioProjectDocument::canCloseProject(const CfRef&) const { return true; }

void XAudioProjectDocument::willCloseProject(const CfRef&) {
  try {
    // Both lists of bookmarks come from the documents list, which is gone after dispose(), so they
    // are saved first.
    saveRecentAudioFiles();
    saveRecentProjectAudioFiles();
    if (mustCompactTheProject_)
      if (Ref<XAudioFileFactory> f = audioFileFactory()) f->deleteAllProjectOverviewFiles();
    if (Ref<XAudioDocsListController> list = docsListController()) {
      list->projectWillClose();
      // Files that entered the package since the last save go; the files
      // the list stopped using stay, as the package on disk still lists them.
      list->trashProjectUrlsToConfirm();
      list->keepProjectUrlsToDelete();
    }
    // Read before dispose() and deleted after it, when the list has been disposed and the package
    // lock released. A saved project has a fileURL() and keeps its package.
    Ref<CfURL> package = projectURL();
    dispose();
    // Nothing reaches an untitled project's package once it is closed.
    if (package && !fileURL()) XAudioFileFactory::deleteTempProject(package.get());
  } catch (const CXException& e) {
    ReportError("XAudioProjectDocument willCloseProject", e.GetCode());
  }
}

// The reference passed along keeps the document alive until the closing is done, even if the list
// or a window held the last other one.
void XAudioProjectDocument::close() { willCloseProject(CfRef::retain(this)); }

void XAudioProjectDocument::dispose() {
  // Both willCloseProject() and the destructor come here, and whichever is first does the work. If
  // a step of the closing throws before reaching it, the destructor still cleans up.
  if (disposed_) return;
  disposed_ = true;
  Ref<XAudioDocsListController> list;
  {
    std::lock_guard<std::mutex> g(guard_);
    // Moved out under the lock and disposed after it, so a call back into docsListController()
    // meanwhile gets an empty Ref instead of blocking on guard_.
    list = std::move(docsListController_);
  }
  if (list) list->dispose();
  if (inputOutputRecorderWindowController_) inputOutputRecorderWindowController_->close();
  inputOutputRecorderWindowController_.reset();
  if (outputRecorderWindowController_) outputRecorderWindowController_->close();
  outputRecorderWindowController_.reset();
  // Another project may have become current by now, and it must stay so.
  if (currentProject().lock().get() == this) currentProject() = WeakRef<XAudioProjectDocument>();
  // Its files are closed: another copy may take the package now.
  packageLock_.release();
}

/*
 * Keeps the audio files open in the editor as a list of players and moves one selection through
 * it. Loading finds or creates a player, appends it, connects it to the outputs and then selects
 * it; removal switches it off, takes it out of the list, announces that and only then disposes it.
 * With nothing selected, a placeholder player without a file stands in for the current one, so
 * commands can use the same lookup either way. listGuard_ is not recursive, so notifications are
 * posted and players disposed after it is released. Saving a project writes names and player
 * states as two parallel arrays, which restoring pairs again by index.
 */
#include "ui/editor/model/XAudioFileEditor.h"

#include <algorithm>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XAppGlobals.h"
#include "core/XFileUtilities.h"
#include "core/XKeyboardUtilities.h"
#include "core/XUtilities.h"
#include "editing/XAudioFileClipboard.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UndoManager.h"
#include "audiofile/XAudioSelection.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFilePlayerProjectLink.h"
#include "ui/controls/model/XAudioEditorProjectLink.h"

namespace {

constexpr const char kEditorKey[] = "XAudioFileEditor";
constexpr const char kCurrentIndexKey[] = "audioEditorCurrentIndex";
constexpr const char kNamesKey[] = "listOfAudioFilePlayerNames";
constexpr const char kRestoresKey[] = "audioFilePlayerProjectRestores";

std::string localized(std::string_view key) { return LocalizedString({}, key, ""); }

// Gives null when the entry is not an array, so callers test the pointer instead of trusting the
// saved project's types.
CfArray* arrayEntry(const CfDictionary& d, std::string_view key) { return dynamic_cast<CfArray*>(d.objectForKey(key)); }

}  // namespace

XAudioFileEditor::XAudioFileEditor() : XAudioFileEditor(2, XAppGlobals::defaultNumOfEffxSlots()) {}

XAudioFileEditor::XAudioFileEditor(uint32_t numOfChannels, uint32_t numOfSendEfx)
    : numOfChannels_(numOfChannels), numOfSendEfx_(numOfSendEfx) {
  commonInit();
}

void XAudioFileEditor::commonInit() {
  uniqueID_ = XUtilities::requestUniqueID();
  currentIndex_ = kNotFound;
  // The placeholder has to exist before anything asks for the current player: with currentIndex_
  // at kNotFound, every such lookup lands on it.
  emptyAudioFilePlayer_ = makeRef<XAudioFilePlayer>(2, numOfSendEfx_);
  undoManager_ = makeRef<UndoManager>();
  // The callback captures a bare this, so the returned handle is kept for the destructor to
  // unregister. The null argument means the observer is not tied to one particular object.
  unloadedObserver_ = NotificationCenter::defaultCenter().addObserver(
      this, "kXAudioDocsListControllerUnloadedItem", nullptr,
      [this](const Notification& n) { docsListControllerUnloadedItem(n); });
}

XAudioFileEditor::~XAudioFileEditor() {
  dispose();
  NotificationCenter::defaultCenter().removeObserver(unloadedObserver_);
}

// Only the two counts and the index come back from the archive. Until files are loaded the list is
// empty, and audioFilePlayerByIndex then answers with the placeholder whatever index was decoded.
Ref<XAudioFileEditor> XAudioFileEditor::initWithCoder(KeyedUnarchiver& coder) {
  const int32_t channels = coder.decodeInt32ForKey("numOfChannels", 2);
  const int32_t sends = coder.decodeInt32ForKey("numOfSendEfx", 0);
  // Checked while the numbers are still signed: a stored -1 cast to uint32_t would otherwise ask
  // for 4294967295 channels.
  if (channels <= 0 || sends < 0) return {};
  Ref<XAudioFileEditor> e = makeRef<XAudioFileEditor>(static_cast<uint32_t>(channels), static_cast<uint32_t>(sends));
  e->currentIndex_ = coder.decodeInt64ForKey("currentAudioFilePlayerIndex", kNotFound);
  return e;
}

void XAudioFileEditor::registerArchiveClass() {
  ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
}

void XAudioFileEditor::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeInt32("numOfChannels", static_cast<int32_t>(numOfChannels_));
  coder.encodeInt32("numOfSendEfx", static_cast<int32_t>(numOfSendEfx_));
  coder.encodeInt64("currentAudioFilePlayerIndex", currentIndex_);
}

void XAudioFileEditor::setDocsListController(const Ref<XAudioDocsListController>& list) {
  if (emptyAudioFilePlayer_) emptyAudioFilePlayer_->setDocsListController(list);
  // Restored players take the list, and with it its project, too.
  for (const auto& p : audioFilePlayerList()) p->setDocsListController(list);
}

// The list is swapped out under the lock and the players are disposed after it is released, so a
// player that calls back into the editor meets an empty list and not a deadlock. The placeholder
// stays in its member, so an explicit dispose() followed by the destructor disposes it twice.
void XAudioFileEditor::dispose() {
  std::vector<Ref<XAudioFilePlayer>> players;
  {
    std::lock_guard<std::mutex> g(listGuard_);
    players.swap(filePlayerList_);
  }
  for (const auto& p : players) p->dispose();
  if (emptyAudioFilePlayer_) emptyAudioFilePlayer_->dispose();
}

// ---------------------------------------------------------------------------
// List and selection

void XAudioFileEditor::post(const char* name, const CfRef& item) const {
  Ref<CfDictionary> d = CfDictionary::make();
  if (item) d->setObject("item", item);
  d->setObject("sender", CfRef::retain(const_cast<XAudioFileEditor*>(this)));
  NotificationCenter::defaultCenter().post(name, d);
}

void XAudioFileEditor::retirePlayer(const Ref<XAudioFilePlayer>& player) {
  if (!player) return;
  player->removeAllAudioOutputManagers();
  player->dispose();
}

// Silences a player without taking it off its output buses, so setCurrentAudioFilePlayerIndex can
// turn it on again later and bring back its loop tool window.
void XAudioFileEditor::turnOff(const Ref<XAudioFilePlayer>& player) const {
  if (!player) return;
  player->doCommand(kXAudioGeneratorTurnOFF);
  player->hideLoopToolWindow();
}

OSStatus XAudioFileEditor::loadAudioFileItemIntoAudioEditor(const Ref<CfURL>& itemURL) {
  Ref<XAudioFilePlayer> p = itemURL ? loadAudioFileByURL(itemURL, true) : Ref<XAudioFilePlayer>();
  // A returned player is not proof of success, since loadAudioFileByURL also hands back one that
  // has no file. Hence the test for membership in the list.
  return p && p->hasAudioFile() && audioFilePlayerIndex(p.get()) != kNotFound ? 0 : kCXErrIErr;
}

// A URL that is already open yields its existing player, so a file is not listed twice by this
// route. Otherwise a new player is built, given the placeholder's documents list, marked unedited,
// and offered to the list, which refuses it if it has no file.
Ref<XAudioFilePlayer> XAudioFileEditor::loadAudioFileByURL(const Ref<CfURL>& url, bool select) {
  Ref<XAudioFilePlayer> player = audioFilePlayerByURL(url.get());
  if (!player) {
    XAudioEditorProjectLink* link = XAudioEditorProjectLink::installed();
    Ref<XAudioFileFactory> factory = link ? link->currentAudioProjectFactory() : Ref<XAudioFileFactory>();
    Ref<XEditableAudioFile> file =
        url ? XEditableAudioFile::audioFile(url.get(), true, factory.get(), true) : Ref<XEditableAudioFile>();
    player = XAudioFilePlayer::initByAudioFile(file, numOfChannels_, numOfSendEfx_);
    player->setUseVMeters(true);
    // The placeholder acts as the holder of the documents list, which the editor itself does not
    // store. That is why setDocsListController sets it there first.
    if (link) link->shareDocsList(*player, *emptyAudioFilePlayer_);
    player->setEdited(false);
    addByAudioFilePlayer(player);
    // Only a player the list took plays on the buses; one without a file is
    // handed back unconnected.
    if (audioFilePlayerIndex(player.get()) != kNotFound) player->connectToAllOutputManagers();
  }
  // A player the list refused has index kNotFound, which is a valid argument here: the selection
  // then moves to the placeholder.
  if (select) setCurrentAudioFilePlayerIndex(audioFilePlayerIndex(player.get()));
  return player;
}

void XAudioFileEditor::addByAudioFilePlayer(const Ref<XAudioFilePlayer>& player) {
  // A null player, one without a file and one already listed are ignored silently; callers find
  // out by asking audioFilePlayerIndex afterwards.
  if (!player || !player->hasAudioFile() || audioFilePlayerIndex(player.get()) != kNotFound) return;
  {
    std::lock_guard<std::mutex> g(listGuard_);
    filePlayerList_.push_back(player);
  }
  post(kXAudioFileEditorAddItem, player);
}

// Switches the old player off before the new one goes on, so the two do not play together, and
// carries the sync mode across. An index out of range changes nothing, while kNotFound selects the
// placeholder. Choosing the current index again still runs the full cycle and posts the
// notification.
void XAudioFileEditor::setCurrentAudioFilePlayerIndex(int64_t index) {
  const int64_t n = static_cast<int64_t>(numOfAudioFilePlayers());
  if (index != kNotFound && (index < 0 || index >= n)) return;
  int32_t syncMode = 0;
  // Read before currentIndex_ changes, since currentAudioFilePlayer() resolves through it. It can
  // be null when the index lies beyond a list that is not empty; the sync mode then starts from 0.
  if (Ref<XAudioFilePlayer> old = currentAudioFilePlayer()) {
    syncMode = old->syncMode();
    turnOff(old);
  }
  currentIndex_ = index;
  Ref<XAudioFilePlayer> now = currentAudioFilePlayer();
  if (now) {
    now->setSyncMode(syncMode);
    now->doCommand(kXAudioGeneratorTurnON);
    now->restoreLoopToolWindow();
  }
  post(kXAudioFileEditorSelItem, now);
}

// Returns false for a player that is not in the list, null included. The order matters: off, out
// of the list, index corrected, removal and new selection announced, and only then disposed, so
// observers still receive a usable player.
bool XAudioFileEditor::removeByAudioFilePlayer(const Ref<XAudioFilePlayer>& player) {
  const int64_t at = audioFilePlayerIndex(player.get());
  if (at == kNotFound) return false;
  turnOff(player);
  bool empty = false;
  {
    std::lock_guard<std::mutex> g(listGuard_);
    filePlayerList_.erase(filePlayerList_.begin() + at);
    empty = filePlayerList_.empty();
  }
  // Keeps the selection on the same player, or on a neighbour if that one was removed. With A, B,
  // C and B current (1), removing A gives 0, still B; removing B gives 0, now A; removing C leaves
  // 1. If A is current and removed, the index stays 0 and B takes its place.
  if (empty) {
    currentIndex_ = kNotFound;
  } else if (currentIndex_ != kNotFound && at <= currentIndex_ && currentIndex_ > 0) {
    --currentIndex_;
  }
  post(kXAudioFileEditorRemItem, player);
  Ref<XAudioFilePlayer> now = currentAudioFilePlayer();
  // When another player was removed, the current one is already on and gets no second command;
  // only a neighbour that has just become current needs turning on.
  if (now && !now->isON()) now->doCommand(kXAudioGeneratorTurnON);
  post(kXAudioFileEditorSelItem, now);
  retirePlayer(player);
  return true;
}

void XAudioFileEditor::removeAudioFileByURL(const CfURL* url) {
  if (Ref<XAudioFilePlayer> p = audioFilePlayerByURL(url)) removeByAudioFilePlayer(p);
}

// Closes the file that the documents list has unloaded. Notifications whose object is not a
// dictionary, or that carry no URL under the key, are ignored, and so is a URL that is not open
// here.
void XAudioFileEditor::docsListControllerUnloadedItem(const Notification& notification) {
  auto* d = dynamic_cast<CfDictionary*>(notification.object.get());
  if (!d) return;
  auto* url = dynamic_cast<CfURL*>(d->objectForKey("kXAudioDocsListControllerImportedFileURLKey"));
  if (url) removeAudioFileByURL(url);
}

// Sends one notification for the whole list in place of one per player, and none if the list was
// already empty. The players are held in a local vector so that they outlive the announcement and
// are retired after it.
bool XAudioFileEditor::removeAllAudioFilePlayers() {
  std::vector<Ref<XAudioFilePlayer>> players;
  {
    std::lock_guard<std::mutex> g(listGuard_);
    if (filePlayerList_.empty()) return true;
  }
  // Has to come before the swap: once the list is empty, the current player would be the
  // placeholder.
  if (currentIndex_ != kNotFound) turnOff(currentAudioFilePlayer());
  {
    std::lock_guard<std::mutex> g(listGuard_);
    players.swap(filePlayerList_);
  }
  currentIndex_ = kNotFound;
  post(kXAudioFileEditorRemAllItems, {});
  for (const auto& p : players) retirePlayer(p);
  return true;
}

Ref<XAudioFilePlayer> XAudioFileEditor::currentAudioFilePlayer() const { return audioFilePlayerByIndex(currentIndex_); }

// Three outcomes: with three players, 0 to 2 give a player, kNotFound gives the placeholder, and
// -1 or 3 give null. An empty list gives the placeholder for any index, so callers still have to
// test for null.
Ref<XAudioFilePlayer> XAudioFileEditor::audioFilePlayerByIndex(int64_t index) const {
  std::lock_guard<std::mutex> g(listGuard_);
  if (index == kNotFound || filePlayerList_.empty()) return emptyAudioFilePlayer_;
  if (index >= 0 && index < static_cast<int64_t>(filePlayerList_.size())) return filePlayerList_[size_t(index)];
  return {};
}

// The players are asked for their URLs while listGuard_ is held, so audioFileURL() must not call
// back into the editor's list methods.
Ref<XAudioFilePlayer> XAudioFileEditor::audioFilePlayerByURL(const CfURL* url) const {
  if (!url) return {};
  std::lock_guard<std::mutex> g(listGuard_);
  for (const auto& p : filePlayerList_)
    if (XFileUtilities::compareURLs(p->audioFileURL().get(), url)) return p;
  return {};
}

// Compares identity, not URL. It takes listGuard_ itself and so cannot be called from a block that
// already holds it.
int64_t XAudioFileEditor::audioFilePlayerIndex(const XAudioFilePlayer* player) const {
  if (!player) return kNotFound;
  std::lock_guard<std::mutex> g(listGuard_);
  for (size_t i = 0; i < filePlayerList_.size(); ++i)
    if (filePlayerList_[i].get() == player) return static_cast<int64_t>(i);
  return kNotFound;
}

bool XAudioFileEditor::isUsingURL(const CfURL* url) const { return static_cast<bool>(audioFilePlayerByURL(url)); }

size_t XAudioFileEditor::numOfAudioFilePlayers() const {
  std::lock_guard<std::mutex> g(listGuard_);
  return filePlayerList_.size();
}

// Returns a copy that also keeps the players alive. Loops over it can call into players, or remove
// some, without holding the lock or invalidating their iterators.
std::vector<Ref<XAudioFilePlayer>> XAudioFileEditor::audioFilePlayerList() const {
  std::lock_guard<std::mutex> g(listGuard_);
  return filePlayerList_;
}

std::vector<Ref<XAudioFilePlayer>> XAudioFileEditor::filePlayerList() const { return audioFilePlayerList(); }

Ref<XAudioFilePlayer> XAudioFileEditor::emptyAudioFilePlayer() const { return emptyAudioFilePlayer_; }

// Replaces the list and nothing else: no notification, no connection to the outputs, no disposal
// of the players dropped. currentIndex_ keeps its number and may now denote another player.
void XAudioFileEditor::setFilePlayerList(const std::vector<Ref<XAudioFilePlayer>>& list) {
  std::lock_guard<std::mutex> g(listGuard_);
  filePlayerList_ = list;
}

bool XAudioFileEditor::isAudioFilePlayerDirty(const CfURL* url) const {
  Ref<XAudioFilePlayer> p = audioFilePlayerByURL(url);
  return p && p->edited();
}

bool XAudioFileEditor::hasEditedAudioFiles() const {
  for (const auto& p : audioFilePlayerList())
    if (p->edited()) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Transport, windows, editing queries, undo

void XAudioFileEditor::doStop() {
  for (const auto& p : audioFilePlayerList()) p->doStop();
}

// Windows of the other players are hidden first, without being remembered, and then the current
// player brings back its own.
void XAudioFileEditor::restoreAllPlugInEditorWindowsState() {
  Ref<XAudioFilePlayer> current = currentAudioFilePlayer();
  for (const auto& p : audioFilePlayerList())
    if (p != current) p->hideAllPlugInEditorWindows(false);
  if (current) current->restoreAllPlugInEditorWindowsState();
}

void XAudioFileEditor::hideAllPlugInEditorWindows(bool remember) {
  if (Ref<XAudioFilePlayer> p = currentAudioFilePlayer()) p->hideAllPlugInEditorWindows(remember);
}

OSStatus XAudioFileEditor::cleanProcessorHistory() {
  // Lock order is processorGuard_ first, then listGuard_ inside currentAudioFilePlayer(). Code
  // that takes both must keep that order to avoid a deadlock.
  std::lock_guard<std::recursive_mutex> g(processorGuard_);
  if (Ref<XAudioFilePlayer> p = currentAudioFilePlayer()) p->cleanProcessorHistory();
  return 0;
}

bool XAudioFileEditor::canCutCopy() const {
  Ref<XAudioFilePlayer> p = currentAudioFilePlayer();
  return p && p->hasAudioFile();
}

bool XAudioFileEditor::canPaste() const {
  if (!canCutCopy()) return false;
  Ref<XAudioFileClipboard> clipboard = XAudioFileClipboard::commonAudioFileClipboard();
  return clipboard && !clipboard->isClipboardEmpty();
}

OSStatus XAudioFileEditor::cmdCut(const CfRef&) {
  Ref<XAudioFilePlayer> p = currentAudioFilePlayer();
  if (!p || !p->hasAudioFile()) return 0;
  Ref<XAudioSelection> range = p->audioSelectionToProcess();
  return p->cut(range.get());
}

void XAudioFileEditor::cmdCopy(const CfRef&) {
  Ref<XAudioFilePlayer> p = currentAudioFilePlayer();
  if (!p || !p->hasAudioFile()) return;
  // Stays null without a selection, which tells the player to copy the whole file. Otherwise the
  // player gets a new selection object built from the current one.
  Ref<XAudioSelection> range;
  if (p->isThereAudioSelection())
    if (Ref<XAudioSelection> s = p->audioSelection()) range = XAudioSelection::initBySelection(*s);
  p->copy(range.get());
}

OSStatus XAudioFileEditor::cmdPaste(const CfRef&) {
  Ref<XAudioFilePlayer> p = currentAudioFilePlayer();
  if (!p || !p->hasAudioFile()) return 0;
  if (p->isThereAudioSelection()) {
    Ref<XAudioSelection> s = p->audioSelection();
    return p->replaceSelectionWClipboard(s.get());
  }
  return p->pasteClipboard(p->playbackPosition());
}

// Undo follows the selection: each player has its own history, and the placeholder answers when no
// file is selected. The editor's own manager is the fallback for a null current player.
Ref<UndoManager> XAudioFileEditor::undoManager() const {
  if (Ref<XAudioFilePlayer> p = currentAudioFilePlayer()) return p->undoManager();
  return undoManager_;
}

Ref<UndoManager> XAudioFileEditor::audioFileEditorUndoManager() const { return undoManager_; }
void XAudioFileEditor::setAudioFileEditorUndoManager(const Ref<UndoManager>& manager) { undoManager_ = manager; }

// ---------------------------------------------------------------------------
// Closing questions

int XAudioFileEditor::askReviewChanges() {
  XAlertPresenter* presenter = XAlertPresenter::Installed();
  // With no presenter installed nobody can be asked, and the first button, "Review Changes...",
  // counts as the answer, so changes are not discarded unasked.
  if (!presenter) return kAlertFirstButtonReturn;
  return presenter->runAlert(localized("Some audio files have unsaved changes. Do you want to review them?"), "",
                             {localized("Review Changes..."), localized("Cancel"), localized("Discard Changes")});
}

int XAudioFileEditor::askSaveChanges(const CfURL* url) {
  Ref<XAudioFilePlayer> p = audioFilePlayerByURL(url);
  // A URL that is not open has no player to ask, so the third button is returned without showing
  // an alert.
  if (!p) return kAlertThirdButtonReturn;
  return p->askSaveChanges();
}

// Stops at the first file that fails to save and leaves its error with the caller. Files saved
// before it stay saved, and later ones are not tried.
bool XAudioFileEditor::saveAudioFileChanges(Ref<XError>* error) {
  for (const auto& p : audioFilePlayerList())
    if (p->edited() && !p->saveChanges(error)) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Keys

bool XAudioFileEditor::keyDown(const CfRef& sender, const XKeyEvent& event) {
  (void)sender;
  Ref<XAudioFilePlayer> current = currentAudioFilePlayer();
  if (current && current->currentKeyDownResponder()->keyDown(CfRef::retain(this), event)) return true;
  const uint64_t f = event.modifierFlags;
  const bool cmd = f & XKeyboardUtilities::kCommandKeyFlag;
  const bool shift = f & XKeyboardUtilities::kShiftKeyFlag;
  const bool ctrlOrAlt = f & (XKeyboardUtilities::kControlKeyFlag | XKeyboardUtilities::kOptionKeyFlag);
  if (!cmd || ctrlOrAlt) return false;
  Ref<UndoManager> u = undoManager();
  if (!u) return false;
  // The character keeps the effect of Shift, so undo looks for a lowercase "z" and redo for an
  // uppercase "Z".
  if (!shift && event.charactersIgnoringModifiers == "z") return u->canUndo() && u->undo();
  if (shift && event.charactersIgnoringModifiers == "Z") return u->canRedo() && u->redo();
  return false;
}

bool XAudioFileEditor::keyUp(const CfRef& sender, const XKeyEvent& event) {
  (void)sender;
  Ref<XAudioFilePlayer> current = currentAudioFilePlayer();
  return current && current->currentKeyDownResponder()->keyUp(CfRef::retain(this), event);
}

// ---------------------------------------------------------------------------
// Project state

bool XAudioFileEditor::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    Ref<CfDictionary> mine = CfDictionary::make();
    mine->setObject(kCurrentIndexKey, CfNumber::fromInt64(currentIndex_));
    Ref<CfArray> names = CfArray::make(true);
    Ref<CfArray> restores = CfArray::make(true);
    XAudioFilePlayerProjectLink* link = XAudioFilePlayerProjectLink::installed();
    // True only with a link installed, which is what allows link to be used without a further test
    // inside the loop.
    const bool listed = link && link->hasDocsList(*emptyAudioFilePlayer_);
    for (const auto& p : audioFilePlayerList()) {
      Ref<CfDictionary> state = CfDictionary::make();
      Ref<CfURL> url = p->audioFileURL();
      Ref<CfString> name = listed ? link->audioFileItemName(*emptyAudioFilePlayer_, url.get()) : Ref<CfString>();
      // The documents list's name is preferred because projectRestore looks files up by it. The
      // fallback is the file name without its extension.
      if (!name) {
        SystemLog("WARNING: XAudioFileEditor prepareProjectRestore - fileName is NIL");
        name = CfString::fromUTF8(XFileUtilities::fileNameDeletingExtension(url.get()));
      }
      ThrowIf(!name, kCXErrNilP);
      names->appendObject(name);
      ThrowIf(!p->prepareProjectRestore(*state, nullptr), kCXErrIErr);
      restores->appendObject(state);
    }
    mine->setObject(kNamesKey, names);
    mine->setObject(kRestoresKey, restores);
    // Attached last, so a failure on any player leaves the caller's dictionary without a
    // half-filled editor entry.
    dict.setObject(kEditorKey, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("prepareProjectRestore", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

int XAudioFileEditor::fileNotFoundAlert(const std::string& name) const {
  XAlertPresenter* presenter = XAlertPresenter::Installed();
  // Without a presenter the answer is "Continue", so a missing file does not stop the others from
  // loading.
  if (!presenter) return kAlertFirstButtonReturn;
  const std::string message = localized("Sorry, an error happened loading the file titled \"") + name +
                              localized("\" into the AudioEditor. Do you wish to continue loading the other files?");
  const std::string explanation = XAlertPresenter::InformativeText(
      localized("The file could be missing, corrupted or this application has not the privileges to open it."),
      kCXErrIErr);
  return presenter->runAlert(message, explanation, {localized("Continue"), localized("Cancel")});
}

int XAudioFileEditor::playerNotRestoredAlert(const std::string& name) const {
  XAlertPresenter* presenter = XAlertPresenter::Installed();
  if (!presenter) return kAlertFirstButtonReturn;
  const std::string message = localized(std::string("WARNING: an error happened restoring the audio file \"") + name +
                                        "\", the project may result corrupted. Do you wish to continue?");
  return presenter->runAlert(message, "", {"Continue", "Cancel"});
}

// Players removed during the second pass are skipped. loaded is in ascending entry order, which
// makes the last smaller entry the nearest: with entries 0, 2 and 5 loaded, a saved index of 4
// gives the player from 2, and 5 gives its own.
Ref<XAudioFilePlayer> XAudioFileEditor::restoredPlayerForEntry(const std::vector<RestoredPlayer>& loaded,
                                                               int64_t entry) const {
  Ref<XAudioFilePlayer> best;
  for (const auto& r : loaded) {
    if (audioFilePlayerIndex(r.player.get()) == kNotFound) continue;
    if (static_cast<int64_t>(r.entry) == entry) return r.player;
    if (static_cast<int64_t>(r.entry) < entry || !best) best = r.player;
  }
  return best;
}

// Works in two passes, first opening the files and then restoring their states, and sets the
// selection last because loading and removing both move it.
bool XAudioFileEditor::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  XAudioFilePlayerProjectLink* players = XAudioFilePlayerProjectLink::installed();
  XAudioEditorProjectLink* list = XAudioEditorProjectLink::installed();
  // Saved names can only be resolved to files through the documents list, so setDocsListController
  // has to run before this.
  if (!players || !list || !players->hasDocsList(*emptyAudioFilePlayer_)) {
    ReportError("projectRestore - docsListController is NIL", kCXErrIErr);
    xundostate::fail(error, kCXErrIErr, xundostate::kUnknownError);
    return false;
  }
  try {
    const CfDictionary* mine = xundostate::entry(dict, kEditorKey);
    if (!mine) {
      ReportError("projectRestore", kCXErrIErr);
      xundostate::fail(error, kCXErrIErr, xundostate::kUnknownError);
      return false;
    }
    const int64_t savedIndex = xundostate::integer(*mine, kCurrentIndexKey);
    CfArray* names = arrayEntry(*mine, kNamesKey);
    CfArray* restores = arrayEntry(*mine, kRestoresKey);
    const size_t numNames = names ? names->count() : 0;

    // First pass: each saved name that finds its file is loaded and remembers
    // the saved entry it came from.
    std::vector<RestoredPlayer> loaded;
    for (size_t i = 0; i < numNames; ++i) {
      auto* name = dynamic_cast<CfString*>(names->objectAt(i));
      const std::string text = name ? name->toUTF8() : std::string();
      Ref<CfURL> imported =
          list->importedAudioFileByItemName(*emptyAudioFilePlayer_, name ? CfString::fromUTF8(text) : Ref<CfString>());
      Ref<XAudioFilePlayer> p = imported ? loadAudioFileByURL(imported, true) : Ref<XAudioFilePlayer>();
      if (p && audioFilePlayerIndex(p.get()) != kNotFound) {
        loaded.push_back({p, i});
        continue;
      }
      // Only "Cancel" stops: what was loaded stays, unrestored.
      if (fileNotFoundAlert(text) == kAlertSecondButtonReturn) return false;
    }

    // Second pass: every loaded player reads its own saved entry.
    bool abandoned = false;
    // States are matched to names by position. If the counts differ the pairing cannot be relied
    // on, so no state is applied and the files just stay open.
    if (restores && restores->count() == numNames) {
      for (const auto& r : loaded) {
        auto* state = dynamic_cast<CfDictionary*>(restores->objectAt(r.entry));
        if (state && r.player->projectRestore(*state, nullptr)) continue;
        // "Continue" drops only the player that failed. Any other answer empties the editor and
        // skips the selection step below.
        if (playerNotRestoredAlert(r.player->audioFileName()) == kAlertFirstButtonReturn) {
          removeByAudioFilePlayer(r.player);
          continue;
        }
        removeAllAudioFilePlayers();
        abandoned = true;
        break;
      }
    }
    if (!abandoned && savedIndex != kNotFound) {
      // The saved index counts saved entries, not the players now open. If entry 0 was missing,
      // the player saved as 1 now sits at 0, so the entry is mapped to a player first and then to
      // its present index.
      Ref<XAudioFilePlayer> target = restoredPlayerForEntry(loaded, savedIndex);
      if (target) setCurrentAudioFilePlayerIndex(audioFilePlayerIndex(target.get()));
    }
  } catch (const CXException& e) {
    ReportError("projectRestore", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
  }
  return false;
}

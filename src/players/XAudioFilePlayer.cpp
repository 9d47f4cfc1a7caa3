// The player as the editor's model of one file: construction, the file and
// its information, names through the project, title, CD-Text and MIDI
// parameters, tool windows, position helpers, overview, hand-offs and
// archiving. Main thread only.
#include "players/XAudioFilePlayer.h"

#include <algorithm>
#include <filesystem>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAudioBufferUser.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XUtilities.h"
#include "editing/XAudioFileProcessor.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XBREVEffectSVFilter.h"
#include "editing/XMasterTransport.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UndoManager.h"
#include "players/XAudioFilePlayerProjectLink.h"

namespace {

// The first key names the byte blob in the archive; the other two are entries of the property list
// inside that blob. Renaming any of them makes existing archives lose their link to the file.
constexpr const char kBookmarkKey[] = "bookmark";
constexpr const char kBookmarkPathKey[] = "path";
constexpr const char kBookmarkRelativePathKey[] = "relativePath";
// A bookmark is a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxBookmarkBytes = 64 * 1024;

// Record keys whose change is passed on to the receivers; observeValueForKeyPath() drops a key
// that is not listed here.
constexpr const char* kCDTextKeys[] = {
    "cdTextTitle",    "cdTextPerformer", "cdTextSongWriter",         "cdTextComposer",
    "cdTextArranger", "cdTextMessage",   "cdTextDiscIdentification", "cdTextGenreCode"};

// Cuts at the last dot only, so "mix.final.wav" becomes "mix.final". A name whose last dot is its
// first character, such as ".wav", comes back whole, because cutting there would leave an empty
// title.
std::string stripExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and disposal

XAudioFilePlayer::XAudioFilePlayer(uint32_t numOfChannels, uint32_t numOfSendEfx) : XAudioTransportUser(numOfChannels) {
  playerCommonInit(numOfSendEfx);
}

// Skips playerCommonInit(). initWithCoder() calls it once the transport part has been decoded,
// since the buffers are sized from numOfChannels().
XAudioFilePlayer::XAudioFilePlayer(DecodeTag tag) : XAudioTransportUser(tag) {}

XAudioFilePlayer::~XAudioFilePlayer() {
  // This also takes the player off the CD-Text record's own callback list, which removing the
  // notification observers would not do; the record is reference counted and may outlive the
  // player.
  stopObservingFile();
  if (observingDocsList_) NotificationCenter::defaultCenter().removeObserversOf(this);
}

// Shared by the ordinary constructor and initWithCoder(). With zero sends no sends manager is
// created here, and the rest of the setup is the same.
void XAudioFilePlayer::playerCommonInit(uint32_t numOfSendEfx) {
  const uint32_t n = numOfChannels();
  if (numOfSendEfx != 0) {
    initAudioSendsManager(numOfSendEfx);
    if (Ref<XAudioSendsManager> chain = audioSendsManager()) {
      chain->setAllowRealTimeFXs(true);
      chain->doCommand(CfRef::retain(this), kXAudioGeneratorTurnON, {});
    }
  }
  // The channel count is raised to at least two, as it is for the resample history and the work
  // buffers. A mono player gets 2 pointers here and 2 * 2 = 4 history floats, a six-channel one 6
  // and 12; both arrays start zeroed.
  pieceAt_ = std::make_unique<float*[]>(std::max<uint32_t>(n, 2));
  audioFileFrameOffset_ = 0;
  setItIsPreFilling(0);
  lastCntrlPitchRatio_ = 1.0f;
  filledWithData_ = false;
  mustFill_ = false;
  mustStopOnNext_ = false;
  buffersCleaned_ = true;
  useKeyCmdsForEditing_ = true;
  resampleHistoryChannels_ = std::max<uint32_t>(n, 2);
  resampleHistory_ = std::make_unique<float[]>(2 * resampleHistoryChannels_);
  makeWorkStorage();
  // The flag keeps these two observers from being registered twice and tells the destructor
  // whether there is anything to remove.
  if (!observingDocsList_) {
    // The callbacks hold a weak reference: a strong one would let the notification centre keep the
    // player alive, and the destructor that removes the observers would never run.
    WeakRef<XAudioFilePlayer> self(this);
    auto& nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, XAudioFilePlayerProjectLink::kRenameItemNotice, nullptr, [self](const Notification& note) {
      if (Ref<XAudioFilePlayer> s = self.lock()) s->audioFileItemRenamed(note.object);
    });
    nc.addObserver(this, XAudioFilePlayerProjectLink::kReplaceProjectAudioFileNotice, nullptr,
                   [self](const Notification& note) {
                     if (Ref<XAudioFilePlayer> s = self.lock()) s->replaceProjectAudioFile(note.object);
                   });
    observingDocsList_ = true;
  }
}

// Builds the buffers and the gains before taking the lock, so the audio thread can be held up only
// while the pointers are swapped. The ready flag is set last, with release order, to pair with the
// acquire load in prepareStorage().
void XAudioFilePlayer::makeWorkStorage() {
  Ref<XAudioBufferUser> helper =
      makeRef<XAudioBufferUser>(3, std::max<uint32_t>(numOfChannels(), 2), kBufferHelperFrames);
  auto gains = std::make_unique<float[]>(kBufferHelperFrames);
  makeScrubFilter();
  XLockGuard g(*this);
  setAudioBufferHelper(helper);
  // These are raw pointers obtained from the helper, so they must be replaced or cleared whenever
  // the helper is; the count of 3 matches the one passed to its constructor.
  for (uint32_t i = 0; i < 3; ++i) helperArrays_[i] = helper->audioBuffersByID(i);
  envelopeGains_ = std::move(gains);
  storageReady_.store(true, std::memory_order_release);
}

// Brings back what releaseIdleStorage() dropped and skips the work when the storage is still
// there. The file's read buffers are requested on each call, because the flag covers the player's
// own storage and not the file's.
void XAudioFilePlayer::prepareStorage() {
  if (!storageReady_.load(std::memory_order_acquire)) {
    makeSourceStorage();
    makeWorkStorage();
  }
  if (Ref<XAudioFile> file = audioFile()) file->prepareReadBuffers();
}

void XAudioFilePlayer::releaseIdleStorage() {
  // A player that is playing, or that still has an output manager, keeps its storage.
  if (isPlaying() || numOfAudioOutputManagers() != 0) return;
  // These locals carry the storage out of the locked block, so the memory is freed after the lock
  // is released and the audio thread does not wait for it.
  Ref<XAudioBufferUser> helper;
  Ref<XBREVEffectSVFilter> filter;
  std::unique_ptr<float[]> gains;
  {
    // The audio thread reads them only while it holds this lock.
    XLockGuard g(*this);
    // The exchange tests and clears the flag in one step, so a second call finds false and leaves
    // before it releases anything again.
    if (!storageReady_.exchange(false, std::memory_order_acq_rel)) return;
    helper = audioBufferHelper();
    setAudioBufferHelper({});
    for (auto& a : helperArrays_) a = nullptr;
    gains = std::move(envelopeGains_);
    filter = std::move(audioScrubLPFilter_);
    scrubFilterRaw_.store(nullptr, std::memory_order_release);
  }
  releaseSourceStorage();
  if (Ref<XAudioFile> file = audioFile()) file->releaseReadBuffers();
}

// The owning reference and the raw pointer for lock-free loading change together under the lock.
// The release store makes the finished filter visible to a thread that loads the pointer with
// acquire.
void XAudioFilePlayer::makeScrubFilter() {
  Ref<XBREVEffectSVFilter> f = makeRef<XBREVEffectSVFilter>(numOfChannels(), 0, 1);
  f->setIsON(true);
  XLockGuard g(*this);
  audioScrubLPFilter_ = f;
  scrubFilterRaw_.store(f.get(), std::memory_order_release);
}

Ref<XAudioFilePlayer> XAudioFilePlayer::initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                                        uint32_t numOfSendEfx) {
  Ref<XAudioFilePlayer> p = makeRef<XAudioFilePlayer>(numOfChannels, numOfSendEfx);
  // Undo is off while the file goes in and the edited flag is cleared afterwards, so opening a
  // file does not itself count as an edit.
  p->setUndoRedoEnabled(false);
  p->setAudioFile(file);
  p->setUndoRedoEnabled(true);
  p->setEdited(false);
  p->updateNumOfSelectedGenericMarkers();
  p->updateNumOfSelectedAudioFileRegions();
  p->updateCycleMode();
  return p;
}

Ref<XBREVEffectSVFilter> XAudioFilePlayer::audioScrubLPFilter() const { return audioScrubLPFilter_; }

// ---------------------------------------------------------------------------
// The file

Ref<XAudioFile> XAudioFilePlayer::audioFile() const { return audioFile_; }

// Stops and rewinds while the old file is still in place, swaps under the lock, then updates loop,
// title and observers outside it. A null file is allowed: it empties the player and sets the rate
// to 44100.
void XAudioFilePlayer::setAudioFile(const Ref<XAudioFile>& file) {
  doStop();
  doGoToStart();
  Ref<XAudioFile> old;
  {
    // File, raw pointer, rate and resampler reset change in one locked step, so a reader that
    // holds the lock cannot meet the new file with the old rate. The local keeps the previous file
    // alive until the end of the method.
    XLockGuard g(*this);
    old = audioFile_;
    audioFile_ = file;
    audioFileRaw_.store(file.get(), std::memory_order_release);
    fileSampleRate_.store(file ? file->sampleRate() : 44100.0, std::memory_order_relaxed);
    resampleReset_.store(true, std::memory_order_relaxed);
  }
  // audioFile_ already points to the new file here; detaching still reaches the old record because
  // it works from observedRecord_ and the stored ids.
  stopObservingFile();
  updateAudioLoop();
  updateCycleMode();
  // The getter already answers from the new file, so this line copies that file's offset into the
  // player's own field. Without a file it just writes the same value back.
  setAudioFileFrameOffset(audioFileFrameOffset());
  if (file) addToTimePoller();
  // Syncing the title may write to the CD-Text record. The observers are attached only at the end,
  // so that write does not come back to this player as a change notice.
  syncTitleToProjectAudioFileItem();
  setAudioFileSelf(file);
  broadcast(kXAudioFilePlayerAudioFileChanged);
  observeFile(file);
  // The old file (and its read-ahead thread) goes here, on the main thread.
  old = {};
}

// Does nothing here. setAudioFile() calls it once the new file, loop and title are in place but
// before the receivers hear of the change.
void XAudioFilePlayer::setAudioFileSelf(const Ref<XAudioFile>&) {}

void XAudioFilePlayer::observeFile(const Ref<XAudioFile>& file) {
  if (!file) return;
  WeakRef<XAudioFilePlayer> self(this);
  auto& nc = NotificationCenter::defaultCenter();
  // The record is remembered so that stopObservingFile() detaches from the very object attached to
  // here, even if the file has since been swapped.
  observedRecord_ = audioCDTextRecord();
  if (observedRecord_) {
    fileObservers_[0] =
        nc.addObserver(this, kXAudioCDTextRecordWillChange, observedRecord_.get(), [](const Notification&) {});
    fileObservers_[1] =
        nc.addObserver(this, kXAudioCDTextRecordChanged, observedRecord_.get(), [self](const Notification& note) {
          if (Ref<XAudioFilePlayer> s = self.lock()) s->audioCDTextRecordDidChanged(note.object);
        });
    // The raw pointer serves only for an identity check in observeValueForKeyPath(). Capturing a
    // counted reference would let the record keep itself alive through its own callback list.
    XAudioCDTextRecord* record = observedRecord_.get();
    observedRecord_->changeCallbacks().add(this, [self, record](std::string_view key) {
      if (Ref<XAudioFilePlayer> s = self.lock()) s->observeValueForKeyPath(key, record);
    });
  }
  // This observer is added even when the file has no CD-Text record; slots 0 and 1 then stay 0,
  // which stopObservingFile() skips.
  fileObservers_[2] =
      nc.addObserver(this, kXAudioFileChangedNumOfChannels, file.get(), [self](const Notification& note) {
        if (Ref<XAudioFilePlayer> s = self.lock()) s->audioFileChangedNumOfChannels(note.object);
      });
}

// May be called repeatedly, since the ids are zeroed and the record is dropped. It removes
// observers by id, which leaves the rename and replace observers from playerCommonInit()
// registered.
void XAudioFilePlayer::stopObservingFile() {
  auto& nc = NotificationCenter::defaultCenter();
  for (uint64_t& id : fileObservers_) {
    if (id) nc.removeObserver(id);
    id = 0;
  }
  if (observedRecord_) observedRecord_->changeCallbacks().remove(this);
  observedRecord_ = {};
}

bool XAudioFilePlayer::hasAudioFile() const { return static_cast<bool>(audioFile_); }
bool XAudioFilePlayer::isEditable() const { return audioFile_ && audioFile_->isEditable(); }
uint64_t XAudioFilePlayer::numOfFrames() const { return audioFileNumOfFrames(); }
uint64_t XAudioFilePlayer::audioFileNumOfFrames() const { return audioFile_ ? audioFile_->numOfFrames() : 0; }
double XAudioFilePlayer::sampleRate() const { return audioFileSampleRate(); }
// The fallback equals the rate setAudioFile() stores for a null file, so this getter and
// fileSampleRate_ agree while the player is empty.
double XAudioFilePlayer::audioFileSampleRate() const { return audioFile_ ? audioFile_->sampleRate() : 44100.0; }

void XAudioFilePlayer::setSampleRate(double rate) {
  // The file takes the rate as a float, and fileSampleRate_ gets the same narrowed value so that
  // the two stay equal; the base class receives the full double, with or without a file.
  if (audioFile_) {
    audioFile_->setSampleRate(static_cast<float>(rate));
    fileSampleRate_.store(static_cast<float>(rate), std::memory_order_relaxed);
  }
  XAudioTransportUser::setSampleRate(rate);
}

uint32_t XAudioFilePlayer::audioFileNumOfChannels() const {
  return audioFile_ ? audioFile_->numOfChannels() : numOfChannels();
}
int32_t XAudioFilePlayer::audioFileBitDepth() const { return audioFile_ ? audioFile_->numOfBitsPerSample() : 24; }
std::string XAudioFilePlayer::audioFileName() const { return audioFile_ ? audioFile_->sourceFileName() : "Empty"; }
std::string XAudioFilePlayer::audioFilePath() const { return audioFile_ ? audioFile_->sourceFileFullPathName() : "-"; }
Ref<CfURL> XAudioFilePlayer::audioFileURL() const { return audioFile_ ? audioFile_->sourceFileURL() : Ref<CfURL>(); }
std::string XAudioFilePlayer::audioFileFormat() const { return audioFile_ ? audioFile_->audioFileFormat() : "-"; }

uint64_t XAudioFilePlayer::audioFileFrameOffset() const {
  return audioFile_ ? audioFile_->frameOffset() : audioFileFrameOffset_;
}

// Kept in two places: reads prefer the file's value, and the player's own copy answers when no
// file is set.
void XAudioFilePlayer::setAudioFileFrameOffset(uint64_t frame) {
  audioFileFrameOffset_ = frame;
  if (audioFile_) audioFile_->setFrameOffset(frame);
}

// The frame count itself is a valid result, one past the last frame: with 1000 frames, 1200
// becomes 1000 and 1000 stays. Without a file the frame passes unchanged, as limiting to a length
// of 0 would turn each position into 0.
uint64_t XAudioFilePlayer::limitToAudioFileNumOfFrames(uint64_t frame) const {
  return audioFile_ ? std::min(frame, audioFileNumOfFrames()) : frame;
}

bool XAudioFilePlayer::isUsingURL(const CfURL* url) const {
  Ref<CfURL> mine = audioFileURL();
  return url && mine && mine->isEqual(url);
}

// ---------------------------------------------------------------------------
// Names through the project

XAudioFilePlayerProjectLink* XAudioFilePlayer::docsListLink() const {
  // The link is looked up anew on each call and returned only while this player has a docs list.
  // Null therefore means that the player works outside a list, and the callers branch on that.
  XAudioFilePlayerProjectLink* link = XAudioFilePlayerProjectLink::installed();
  return link && link->hasDocsList(*this) ? link : nullptr;
}

XAudioFilePlayerProjectLink* XAudioFilePlayer::projectLink() const {
  XAudioFilePlayerProjectLink* link = XAudioFilePlayerProjectLink::installed();
  return link && link->hasAudioProject(*this) ? link : nullptr;
}

Ref<CfString> XAudioFilePlayer::audioFileProjectName() const {
  XAudioFilePlayerProjectLink* list = docsListLink();
  Ref<CfURL> url = audioFileURL();
  return list && url ? list->audioFileItemName(*this, url.get()) : Ref<CfString>();
}

// Asks the docs list for the source that belongs to the player's file. The result is null without
// a list or a file URL, and the path, name and format getters below then describe the file itself.
Ref<CfURL> XAudioFilePlayer::sourceAudioFileURL() const {
  XAudioFilePlayerProjectLink* list = docsListLink();
  Ref<CfURL> url = audioFileURL();
  return list && url ? list->sourceAudioFileURL(*this, url.get()) : Ref<CfURL>();
}

std::string XAudioFilePlayer::sourceAudioFilePath() const {
  Ref<CfURL> url = sourceAudioFileURL();
  return url ? url->path() : audioFilePath();
}

std::string XAudioFilePlayer::sourceAudioFileName() const {
  Ref<CfURL> url = sourceAudioFileURL();
  return url ? url->lastPathComponent() : audioFileName();
}

std::string XAudioFilePlayer::sourceAudioFileFormat() const {
  Ref<CfURL> url = sourceAudioFileURL();
  Ref<XAudioFileFactory> factory = audioFileFactory();
  return url && factory ? factory->audioFileFormat(url.get()) : audioFileFormat();
}

// The result is text to show, not a path to open: a source kept inside the project bundle yields a
// fixed phrase.
std::string XAudioFilePlayer::sourceAudioFilePathDescForGUI() const {
  XAudioFilePlayerProjectLink* list = docsListLink();
  if (!list) return audioFilePath();
  Ref<CfURL> url = sourceAudioFileURL();
  if (url && list->isSourceAudioFileURLIntoProjectBundle(*this, url.get()))
    return "Hidden (Imported into the Project Bundle)";
  return url ? url->path() : audioFilePath();
}

// ---------------------------------------------------------------------------
// Title

void XAudioFilePlayer::setTitle(const Ref<CfString>& title) {
  XAudioTransportUser::setTitle(title);
  // A player that does not stand for its file changes only its own title; writing to the record
  // would also show in other players that share it.
  if (!standsForItsFile()) return;
  if (Ref<XAudioCDTextRecord> r = audioCDTextRecord()) r->setCdTextTitle(title);
}

// The record keeps a title of its own (the file's tag, or one typed in):
// only one that is empty, or that was the player's name, follows the name.
void XAudioFilePlayer::syncTitle(const Ref<CfString>& name) {
  // The old name has to be read before the base class replaces it below. When "Take 1" becomes
  // "Take 2", a record that is empty or titled "Take 1" follows, while one titled "My Song" keeps
  // its title.
  const Ref<CfString> previous = title();
  Ref<XAudioCDTextRecord> r = audioCDTextRecord();
  const Ref<CfString> own = r ? r->cdTextTitle() : Ref<CfString>();
  const bool follows = !own || own->length() == 0 || (previous && own->isEqual(previous.get()));
  // Goes to the base class directly, because the player's own setTitle() would write to the record
  // without asking whether its title follows the name.
  XAudioTransportUser::setTitle(name);
  // A record shared by many players (a layout's regions of one file) is told
  // only of a title that changes: each post reaches every one of them.
  const bool same = own && name && own->isEqual(name.get());
  if (r && follows && !same) r->setCdTextTitle(name);
}

void XAudioFilePlayer::syncTitleToSourceAudioFile() {
  const std::string path = sourceAudioFilePath();
  // With neither file nor source the path above is just the "-" placeholder, which must not become
  // the title.
  if (!audioFile_ && !sourceAudioFileURL()) {
    syncTitle(CfString::fromUTF8("Untitled"));
    return;
  }
  // A path ending in "Take 1.wav" gives the title "Take 1".
  syncTitle(CfString::fromUTF8(stripExtension(std::filesystem::path(path).filename().string())));
}

void XAudioFilePlayer::syncTitleToProjectAudioFileItem() {
  if (!docsListLink()) {
    syncTitleToSourceAudioFile();
    return;
  }
  // Within a docs list the item's name wins over the file name. If the list has no name for the
  // file, the title stays as it is and does not fall back to the file name.
  if (Ref<CfString> name = audioFileProjectName()) syncTitle(name);
}

void XAudioFilePlayer::setDocsListController(const Ref<XAudioDocsListController>& list) {
  // The list has to be set first, because docsListLink() depends on whether this player has one.
  XAudioTransportUser::setDocsListController(list);
  // Exports, duplicates and new files go through the project of the list.
  if (XAudioFilePlayerProjectLink* link = list ? docsListLink() : nullptr) link->followProjectOfDocsList(*this);
  syncTitleToProjectAudioFileItem();
}

// ---------------------------------------------------------------------------
// CD-Text and MIDI parameters

Ref<XAudioCDTextRecord> XAudioFilePlayer::audioCDTextRecord() const {
  // The record belongs to the file's parameters, so it changes with the file; callers must expect
  // null when the file or its parameters are missing.
  if (!audioFile_) return {};
  Ref<XAudioFilePrms> prms = audioFile_->audioFilePrms();
  return prms ? prms->audioCDTextRecord() : Ref<XAudioCDTextRecord>();
}

Ref<XAudioMIDIPrms> XAudioFilePlayer::audioMIDIPrms() const {
  if (!audioFile_) return {};
  Ref<XAudioFilePrms> prms = audioFile_->audioFilePrms();
  return prms ? prms->audioMIDIPrms() : Ref<XAudioMIDIPrms>();
}

void XAudioFilePlayer::setAudioMIDIPrms(const Ref<XAudioMIDIPrms>& prms) {
  if (!prms) return;
  // The undo step is set up while the file still holds the old parameters. The file then receives
  // a copy, so later changes to the caller's object do not reach it; the broadcast carries the
  // caller's object and goes out even without a file.
  setupUndo(localizedUndoName("Set MIDI Prms"), nullptr);
  if (audioFile_)
    if (Ref<XAudioFilePrms> fp = audioFile_->audioFilePrms()) fp->setAudioMIDIPrms(prms->copy());
  broadcast(kXAudioFilePlayerMIDIPrmsChanged, prms);
}

// ---------------------------------------------------------------------------
// Tool windows

void XAudioFilePlayer::hideLoopToolWindow() {
  XAudioTransportUser::hideLoopToolWindow();
  broadcast(kXAudioFilePlayerHideAllToolWindows, CfRef::retain(this));
}

void XAudioFilePlayer::restoreLoopToolWindow() {
  XAudioTransportUser::restoreLoopToolWindow();
  broadcast(kXAudioFilePlayerRestoreToolWindows, CfRef::retain(this));
}

void XAudioFilePlayer::toggleLoopWindow() {
  XAudioTransportUser::toggleLoopWindow();
  broadcast(kXAudioFilePlayerToggleLoopToolWindow, CfRef::retain(this));
}

// The loop window call also broadcasts, so receivers are told to hide their tool windows along
// with the plug-in editors; restoreToolAndPluginWindows() does the reverse.
void XAudioFilePlayer::hideToolAndPluginWindows() {
  hideAllPlugInEditorWindows(false);
  hideLoopToolWindow();
}

void XAudioFilePlayer::restoreToolAndPluginWindows() {
  restoreAllPlugInEditorWindowsState();
  restoreLoopToolWindow();
}

// ---------------------------------------------------------------------------
// Selection, time and position helpers

bool XAudioFilePlayer::isThereAudioSelection() const {
  return audioFile_ && XAudioTransportUser::isThereAudioSelection();
}

// The caller gets an object of its own, either a copy of the selection or a new one covering the
// whole file, so changing it leaves the player's selection alone.
Ref<XAudioSelection> XAudioFilePlayer::audioSelectionToProcess() const {
  if (isThereAudioSelection())
    if (Ref<XAudioSelection> s = audioSelection()) return s->copy();
  return makeRef<XAudioSelection>(-1, 0, numOfFrames());
}

// Moves a position back to the previous zero crossing if auto-zero is on. A position at or past
// the end, or a channel the file does not have, comes back unchanged.
uint64_t XAudioFilePlayer::checkAutoZero(uint64_t frame, int32_t channelID) const {
  if (!audioFile_) return frame;
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  if (!m || !m->autoZero() || frame >= numOfFrames()) return frame;
  // The cast keeps this comparison signed. Against an unsigned count a negative channelID would
  // turn into a huge number and be turned away here.
  if (channelID >= static_cast<int32_t>(audioFile_->numOfChannels())) return frame;
  // The search works on the file's frames; the player's start at the offset.
  const uint64_t offset = audioFileFrameOffset();
  const uint64_t z = XAudioFileProcessor::findPreviousZeroCrossing(audioFile_.get(), frame + offset, channelID);
  // With offset 1000 and frame 50 the search starts at 1050. A crossing at 1020 gives 20; one at
  // 990 lies before the player's start, where the unsigned subtraction would wrap, so 50 is
  // returned.
  return z >= offset ? z - offset : frame;
}

double XAudioFilePlayer::framesToMSecs(int64_t frames) const {
  if (!audioFile_) return XAudioTransportUser::framesToMSecs(frames);
  // Uses the file's rate, not the transport's: 22050 frames of a 44100 Hz file are 500 ms.
  return XUtilities::framesToMSecs(static_cast<double>(frames), audioFileSampleRate());
}

int64_t XAudioFilePlayer::msecsToFrames(double msecs) const {
  if (!audioFile_) return XAudioTransportUser::msecsToFrames(msecs);
  return static_cast<int64_t>(XUtilities::msecToFrames(msecs, audioFileSampleRate()));
}

uint64_t XAudioFilePlayer::checkMaxFrameValue(uint64_t frame) const {
  // The file's length is applied last, so the result cannot exceed it whatever the transport
  // allows; maxPlaybackPosition() works the same way.
  return limitToAudioFileNumOfFrames(XAudioTransportUser::checkMaxFrameValue(frame));
}

uint64_t XAudioFilePlayer::maxPlaybackPosition(uint64_t frame) const {
  return limitToAudioFileNumOfFrames(XAudioTransportUser::maxPlaybackPosition(frame));
}

// ---------------------------------------------------------------------------
// Peak overview

void XAudioFilePlayer::initGraphicOverview(const Ref<CfObject>& audioFileFactory) {
  // The factory arrives as a general object; one of another type is passed on as null.
  if (audioFile_) audioFile_->initGraphicOverview(dynamic_cast<XAudioFileFactory*>(audioFileFactory.get()));
}

bool XAudioFilePlayer::hasGraphicOverview() const { return audioFile_ && audioFile_->hasGraphicOverview(); }

OSStatus XAudioFilePlayer::getOverviews(XOverviewBuffer* buffer, uint64_t numOfPix) {
  return audioFile_ ? audioFile_->getOverviews(buffer, numOfPix) : kCXErrIErr;
}

OSStatus XAudioFilePlayer::rebuildGraphicOverview() {
  if (!audioFile_) return kCXErrIErr;
  return rebuildGraphicOverview(0, audioFile_->numOfFrames());
}

OSStatus XAudioFilePlayer::rebuildGraphicOverview(uint64_t from, uint64_t to) {
  if (!audioFile_) {
    ReportError("XAudioFile rebuildGraphicOverview", kCXErrIErr);
    return kCXErrIErr;
  }
  // The editing notices go out even when the rebuild fails; the caller learns of the failure from
  // the returned status alone.
  const OSStatus s = audioFile_->rebuildGraphicOverview(from, to);
  notifyEditingDone();
  return s;
}

void XAudioFilePlayer::notifyEditingDone() {
  // The file's buffers are reset before anyone is told, so a receiver that reads the file in
  // response does not get samples buffered before the edit.
  if (audioFile_) audioFile_->resetAudioBuffers();
  broadcast(kXAudioFilePlayerEndEditing, audioFileURL());
  postEditingDone();
}

void XAudioFilePlayer::postEditingDone() {
  Ref<CfDictionary> d = CfDictionary::make();
  // The "url" entry is left out when there is no file URL, so observers have to cope without it;
  // "sender" is set in either case.
  if (Ref<CfURL> url = audioFileURL()) d->setObject("url", url);
  d->setObject("sender", CfRef::retain(this));
  NotificationCenter::defaultCenter().post(kXAudioFilePlayerEditingDone, d);
}

// ---------------------------------------------------------------------------
// Hand-offs

OSStatus XAudioFilePlayer::audioFileToAudioCDLayout(const XAudioSelection* selection) {
  // A missing docs list is an error here, while the marker and region variants return 0 both
  // without a list and with nothing to hand over. The selection is passed on as given, null
  // included.
  XAudioFilePlayerProjectLink* list = docsListLink();
  if (!list) return kCXErrNilP;
  return list->handOff(*this, XAudioFilePlayerProjectLink::HandOff::audioCDLayout, audioFileURL().get(), selection);
}

OSStatus XAudioFilePlayer::audioFileMarkersToAudioCDLayout() {
  XAudioFilePlayerProjectLink* list = docsListLink();
  if (!list || numOfGenericMarkers() < 1) return 0;
  return list->handOff(*this, XAudioFilePlayerProjectLink::HandOff::markersToAudioCDLayout, audioFileURL().get(),
                       nullptr);
}

OSStatus XAudioFilePlayer::audioFileRegionsToAudioCDLayout() {
  XAudioFilePlayerProjectLink* list = docsListLink();
  if (!list || numOfAudioFileRegions() < 1) return 0;
  return list->handOff(*this, XAudioFilePlayerProjectLink::HandOff::regionsToAudioCDLayout, audioFileURL().get(),
                       nullptr);
}

// Treats a missing list and the selection as audioFileToAudioCDLayout() does. The two methods
// below return 0 when there is no list, or no region or marker to send.
OSStatus XAudioFilePlayer::audioFileToBatchProcessor(const XAudioSelection* selection) {
  XAudioFilePlayerProjectLink* list = docsListLink();
  if (!list) return kCXErrNilP;
  return list->handOff(*this, XAudioFilePlayerProjectLink::HandOff::batchProcessor, audioFileURL().get(), selection);
}

OSStatus XAudioFilePlayer::audioFileRegionsToBatchProcessor() {
  XAudioFilePlayerProjectLink* list = docsListLink();
  if (!list || numOfAudioFileRegions() < 1) return 0;
  return list->handOff(*this, XAudioFilePlayerProjectLink::HandOff::regionsToBatchProcessor, audioFileURL().get(),
                       nullptr);
}

OSStatus XAudioFilePlayer::audioFileMarkersToBatchProcessor() {
  XAudioFilePlayerProjectLink* list = docsListLink();
  if (!list || numOfGenericMarkers() < 1) return 0;
  return list->handOff(*this, XAudioFilePlayerProjectLink::HandOff::markersToBatchProcessor, audioFileURL().get(),
                       nullptr);
}

// ---------------------------------------------------------------------------
// Notifications

void XAudioFilePlayer::broadcast(std::string_view message, const CfRef& prms) {
  broadcastMessageToReceivers(CfRef::retain(this), message, prms);
}

// Rename and replace notices are not tied to one player, so each player compares the URL of the
// noticed item with its own. If either URL is missing, the notice counts as not meant for it.
bool XAudioFilePlayer::docsListNotificationIsForMe(const CfRef& object) const {
  XAudioFilePlayerProjectLink* list = docsListLink();
  if (!list) return false;
  Ref<CfURL> mine = audioFileURL();
  Ref<CfURL> theirs = list->noticedAudioFileItemURL(*this, object.get());
  return mine && theirs && XFileUtilities::compareURLs(theirs.get(), mine.get());
}

void XAudioFilePlayer::audioFileItemRenamed(const CfRef& object) {
  if (!docsListNotificationIsForMe(object)) return;
  // The title is updated before the broadcast, so receivers that read it in response see the new
  // name.
  syncTitleToProjectAudioFileItem();
  broadcast(kXAudioFilePlayerAudioFileChanged);
}

void XAudioFilePlayer::replaceProjectAudioFile(const CfRef& object) {
  if (!docsListNotificationIsForMe(object)) return;
  syncTitleToProjectAudioFileItem();
  // The undo history is emptied because its steps belong to the file as it was before the
  // replacement.
  cleanUndoRedoHistory();
  broadcast(kXAudioFilePlayerAudioFileChanged);
}

void XAudioFilePlayer::audioCDTextRecordDidChanged(const CfRef& object) {
  auto* r = dynamic_cast<XAudioCDTextRecord*>(object.get());
  Ref<XAudioCDTextRecord> mine = audioCDTextRecord();
  // Comparing with the current record drops a notice from a record that no longer belongs to the
  // player's file.
  if (r && r == mine.get()) broadcast(kXAudioCDTextRecordChanged, mine);
}

void XAudioFilePlayer::observeValueForKeyPath(std::string_view keyPath, const CfObject* object) {
  Ref<XAudioCDTextRecord> mine = audioCDTextRecord();
  // The object is compared by address and never dereferenced, so the raw pointer captured in
  // observeFile() is enough.
  if (!mine || object != mine.get()) return;
  if (std::find(std::begin(kCDTextKeys), std::end(kCDTextKeys), keyPath) == std::end(kCDTextKeys)) return;
  broadcast(kXAudioFilePlayerCDTextRecordChanged, mine);
}

// A changed channel count is announced with the same notice and entries as a finished edit, but
// without the buffer reset and the broadcast to receivers that notifyEditingDone() adds.
void XAudioFilePlayer::audioFileChangedNumOfChannels(const CfRef& object) {
  auto* f = dynamic_cast<XAudioFile*>(object.get());
  if (!f || f != audioFile_.get()) return;
  Ref<CfDictionary> d = CfDictionary::make();
  if (Ref<CfURL> url = audioFileURL()) d->setObject("url", url);
  d->setObject("sender", CfRef::retain(this));
  NotificationCenter::defaultCenter().post(kXAudioFilePlayerEditingDone, d);
}

// ---------------------------------------------------------------------------
// Archive

Ref<CfData> XAudioFilePlayer::bookmarkData(const CfURL* url, const CfURL* packageURL) {
  if (!url || !url->isFileURL()) return {};
  namespace fs = std::filesystem;
  Ref<CfDictionary> d = CfDictionary::make();
  // Normalising works on the text alone: it does not touch the disk and does not resolve symbolic
  // links.
  const fs::path file = fs::path(url->path()).lexically_normal();
  d->setObject(kBookmarkPathKey, CfString::fromUTF8(file.string()));
  if (packageURL) {
    // For the package "/P/Song", the file "/P/Song/Audio/a.wav" also stores "Audio/a.wav", which
    // still holds after the package is moved. "/P/other.wav" would give "../other.wav", so only
    // its absolute path is kept.
    const fs::path rel = file.lexically_relative(fs::path(packageURL->path()).lexically_normal());
    if (!rel.empty() && *rel.begin() != ".." && rel != ".")
      d->setObject(kBookmarkRelativePathKey, CfString::fromUTF8(rel.string()));
  }
  std::vector<uint8_t> bytes = PropertyList::serialize(d.get(), PropertyList::Format::XML);
  return bytes.empty() ? Ref<CfData>() : CfData::fromVector(std::move(bytes));
}

Ref<CfURL> XAudioFilePlayer::resolveBookmark(const CfData* bookmark, const CfURL* packageURL) {
  if (!bookmark || bookmark->length() == 0 || bookmark->length() > kMaxBookmarkBytes) return {};
  // bookmarkData() writes one dictionary with at most two strings, which fits well within these
  // limits; larger or deeper input is not worth parsing.
  PropertyList::Limits limits;
  limits.maxBytes = kMaxBookmarkBytes;
  limits.maxDepth = 4;
  limits.maxNodes = 64;
  std::string error;
  CfRef root = PropertyList::parse(bookmark->bytes().data(), bookmark->length(), &error, nullptr, limits);
  auto* d = dynamic_cast<CfDictionary*>(root.get());
  if (!d) return {};
  namespace fs = std::filesystem;
  // The relative path is tried first, so a moved package finds the file inside itself and not at
  // the old absolute place. Neither route checks that the file exists.
  if (packageURL) {
    if (auto* rel = dynamic_cast<CfString*>(d->objectForKey(kBookmarkRelativePathKey))) {
      const fs::path package = fs::path(packageURL->path()).lexically_normal();
      // Under "/P/Song" the entry "Audio/../../x.wav" normalises to "/P/x.wav", whose way back
      // starts with "..", so it is refused and the absolute path below is tried. An absolute entry
      // would replace the package in this join, hence the is_relative() test.
      const fs::path candidate = (package / rel->toUTF8()).lexically_normal();
      const fs::path back = candidate.lexically_relative(package);
      // A relative path that leaves the package is not followed.
      if (fs::path(rel->toUTF8()).is_relative() && !back.empty() && *back.begin() != ".." && back != ".")
        return CfURL::fromFilePath(candidate.string());
    }
  }
  auto* path = dynamic_cast<CfString*>(d->objectForKey(kBookmarkPathKey));
  // A path that is not absolute would depend on the current working directory, so it is refused.
  if (!path || path->length() == 0 || !fs::path(path->toUTF8()).is_absolute()) return {};
  return CfURL::fromFilePath(fs::path(path->toUTF8()).lexically_normal().string());
}

void XAudioFilePlayer::encodeWithCoder(KeyedArchiver& coder) const {
  ReportError("WARNING: [XAudioFilePlayer encodeWithCoder] called TBV ", kCXErrIErr);
  XAudioTransportUser::encodeWithCoder(coder);
  XAudioFilePlayerProjectLink* list = docsListLink();
  // The bundle's URL lets the bookmark carry a relative path as well. Without a file URL no
  // bookmark is written, and initWithCoder() then returns a player without a file.
  Ref<CfURL> package = list ? list->projectBundleURL(*this) : Ref<CfURL>();
  // Security-scoped access is a no-op here; the option value is kept for readers.
  if (Ref<CfData> b = bookmarkData(audioFileURL().get(), package.get()))
    coder.encodeBytes(kBookmarkKey, b->bytes().data(), b->length());
}

Ref<XAudioFilePlayer> XAudioFilePlayer::initWithCoder(KeyedUnarchiver& coder, const Ref<CfObject>& audioFileFactory,
                                                      const Ref<CfURL>& packageURL) {
  Ref<XAudioFilePlayer> p = Ref<XAudioFilePlayer>::adopt(new XAudioFilePlayer(DecodeTag{}));
  // Only a failed transport decode makes the whole call fail. A bookmark that does not resolve, or
  // a file that does not open, still gives a player, just an empty one.
  if (!p->decodeTransportWithCoder(coder)) return {};
  p->removeAllGenericMarkers();
  p->removeAllAudioFileRegions();
  ReportError("WARNING: [XAudioFilePlayer initWithCoder] called TBV ", kCXErrIErr);
  // Runs after the decode because it needs the channel count; zero sends means that no sends
  // manager is created over one the decoded state may hold, which is connected further down.
  p->playerCommonInit(0);
  std::vector<uint8_t> bytes = coder.decodeBytesForKey(kBookmarkKey);
  Ref<CfData> bookmark = bytes.empty() ? Ref<CfData>() : CfData::fromVector(std::move(bytes));
  Ref<CfURL> url = resolveBookmark(bookmark.get(), packageURL.get());
  // As in initByAudioFile(), undo stays off until the file is in and the edited flag is cleared
  // afterwards, so restoring leaves the player unedited.
  p->setUndoRedoEnabled(false);
  if (url) {
    // Outside a project there is no factory to share the file through.
    Ref<XEditableAudioFile> file = audioFileFactory
                                       ? XEditableAudioFile::audioFile(url.get(), false, audioFileFactory.get(), true)
                                       : XEditableAudioFile::audioFile(url.get());
    if (file) p->setAudioFile(file);
  }
  p->updateNumOfSelectedGenericMarkers();
  p->updateNumOfSelectedAudioFileRegions();
  if (Ref<XAudioSendsManager> chain = p->audioSendsManager()) chain->connectAudioEffectControlsChain(p.get());
  p->setUndoRedoEnabled(true);
  p->setEdited(false);
  p->updateCycleMode();
  p->filledWithData_ = false;
  p->mustFill_ = false;
  p->mustStopOnNext_ = false;
  return p;
}

void XAudioFilePlayer::registerArchiveClass() {
  XAudioTransportUser::registerArchiveClass();
  // The registry hands over the coder alone, so the audio file factory and the package URL stay at
  // their declared defaults.
  ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
}

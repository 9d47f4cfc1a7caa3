/*
 * Mixes an ordered list of audio regions, with CD tracks laid over it, into one timeline and
 * serves that mix to real-time playback and to an offline export. Both paths go through
 * `giveBlock`, which calls `XSampleGiverGive` directly or hands the block to the effect chain, and
 * the regions are summed in `read`. The layout's lock guards both lists: the real-time fill only
 * tries it, while offline rendering waits. Region buffers have to be prepared before either path
 * reads and are released when it ends. Undo builds new lists by identity, keeps surviving objects
 * and swaps the lists in under the lock.
 */
#include "cd/layout/XAudioCDLayout.h"

#include <algorithm>
#include <set>
#include <cstring>
#include <memory>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "audiofile/XUndoStateValues.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayoutDefaults.h"
#include "cd/layout/XAudioCDLayoutUndoGuard.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAudioBufferUser.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerKeys.h"
#include "core/XUtilities.h"
#include "core/XNumericalUtilities.h"
#include "core/XProgress.h"
#include "audiofile/CDither.h"
#include "dsp/CLinearResampler.h"
#include "editing/XAudioFileProcessor.h"
#include "effects/XAudioSendsManager.h"
#include "editing/XMasterTransport.h"
#include "platform/audiotoolbox/SampleLimits.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

namespace {

constexpr OSStatus kAfEl = 1634100588;  // 'AfEl': a read past the end of a file

// Clears the frames from `from` up to but not including `to`. An empty or reversed range writes
// nothing, so callers can pass the count they got and the count they wanted without comparing
// them; the unsigned difference below would otherwise wrap.
void zero(float* const* buffers, uint32_t channels, uint32_t from, uint32_t to) {
  if (to <= from) return;
  for (uint32_t c = 0; c < channels; ++c) std::memset(buffers[c] + from, 0, sizeof(float) * (to - from));
}

// The keys one list's undo entries are stored under.
struct UndoListKeys {
  const char* count;
  const char* data;
  const char* ids;
};

// A list's undo entries: its count, each member's state under its identity
// (left out for an empty list) and the identities in order.
template <class T, class IdentityOf>
void prepareUndoList(CfDictionary& mine, const std::vector<Ref<T>>& list, IdentityOf identityOf,
                     const CfDictionary* userData, const UndoListKeys& keys) {
  mine.setObject(keys.count, CfNumber::fromInt64(int64_t(list.size())));
  Ref<CfArray> data = CfArray::make(true);
  Ref<CfArray> ids = CfArray::make(true);
  for (const auto& member : list) {
    const int64_t id = int64_t(identityOf(*member));
    Ref<CfDictionary> d = CfDictionary::make(true);
    d->setObject("uniqueID", CfNumber::fromInt64(id));
    // One member that cannot save its state aborts the whole entry, because a list with a gap
    // would bring back fewer members than its count promises. The exception is caught in
    // `prepareUndoState`.
    ThrowIf(!member->prepareUndoState(*d, nullptr, userData), kCXErrAsrt);
    data->appendObject(d);
    ids->appendObject(CfNumber::fromInt64(id));
  }
  // `doUndoState` looks at the count before it demands the region data, and takes missing track
  // data as an empty track list, so leaving the key out is a valid form for both.
  if (!list.empty()) mine.setObject(keys.data, data);
  mine.setObject(keys.ids, ids);
}

}  // namespace

XAudioCDLayout::XAudioCDLayout(uint32_t numOfChannels, uint32_t numOfSendEfx) : XAudioTransportUser(numOfChannels) {
  // Zero channels still get buffers for one, so the per-channel vectors below are not empty.
  const uint32_t c = std::max<uint32_t>(numOfChannels, 1);
  Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
  // Easy mode is stored as 0; without settings the layout starts in mode 1.
  editMode_ = settings && settings->audioCDEasyMode() ? 0 : 1;
  if (numOfSendEfx != 0) {
    initAudioSendsManager(numOfSendEfx);
    if (Ref<XAudioSendsManager> chain = audioSendsManager()) {
      chain->setAllowRealTimeFXs(false);
      chain->doCommand(CfRef::retain(this), kXAudioGeneratorTurnON, {});
    }
  }
  // `fillPlaybackBlock` mixes into set 0 and refuses a block that needs more than `kBufferFrames`
  // layout frames.
  buffers_ = makeRef<XAudioBufferUser>(3, c, kBufferFrames);
  lastSamples_.assign(c, 0.0f);
  // Sized once here, so the playback and offline fills only overwrite the pointers and allocate
  // nothing while audio runs. Both fills share this array, which is why each uses it with the lock
  // held.
  writeAt_.assign(c, nullptr);
  setTitle(CfString::fromUTF8("AudioCD Layout"));
  addToTimePoller();
  writeAudioCDTextsToDisc_ = settings && settings->audioCDWriteCDTexts();
  setAudioCDTextRecord(settings ? settings->defaultAudioCDCDTextRecord() : makeRef<XAudioCDTextRecord>());
  loadDefaultSettings();
  NotificationCenter::defaultCenter().addObserver(this, kXFrameworkManagerDefaultAudioCDWriteCDTexts, nullptr,
                                                  [this](const Notification&) { defaultAudioCDWriteCDTexts(); });
  NotificationCenter::defaultCenter().addObserver(
      this, kXAudioFilePlayerEditingDone, nullptr,
      [this](const Notification& n) { audioFilePlayerEditingDone(n.object); });
  NotificationCenter::defaultCenter().addObserver(this, kXAudioDocsListControllerReplaceProjectAudioFile, nullptr,
                                                  [this](const Notification& n) { replaceProjectAudioFile(n.object); });
}

// Every observation ends with the layout: a later notification must not
// reach a dead object.
XAudioCDLayout::~XAudioCDLayout() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
  // A track may have been given another listener since, so only links that still point here are
  // cut; tracks can outlive the layout.
  for (auto& t : tracks_)
    if (t->audioCDTrackListener() == this) t->setAudioCDTrackListener(nullptr);
}

// ---------------------------------------------------------------------------
// Settings, title, modes, the disc record

void XAudioCDLayout::registerDefaultSettings(CfDictionary& d) { XAudioCDLayoutDefaults::registerDefaultSettings(d); }

// The pause in milliseconds; two seconds when there are no settings.
float XAudioCDLayout::defaultCdTrackPause() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  return m ? float(m->audioCDPauseLength()) : 2000.0f;
}

bool XAudioCDLayout::defaultCdTrackPreGapIsLocked() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  return m && m->audioCDPauseLengthLocked();
}

bool XAudioCDLayout::defaultCdTrackPreGapModeIsToAUTO() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  return m && m->audioCDPauseModeToAUTO();
}

void XAudioCDLayout::saveDefaultSettings() {
  UserDefaults::standard().setBool(kXAudioCDLayoutDefaultCdTrackPreGapIsLocked, defaultCdTrackPreGapIsLocked());
}

// Tries the disc record's title, then the project file's name without its extension, then a fixed
// text. An empty title or name falls through to the next choice, so the result is not empty.
Ref<CfString> XAudioCDLayout::title() const {
  if (audioCDTextRecord_ && audioCDTextRecord_->cdTextTitle() && !audioCDTextRecord_->cdTextTitle()->toUTF8().empty())
    return audioCDTextRecord_->cdTextTitle();
  if (Ref<XAudioProjectDocument> project = audioProject())
    if (Ref<CfURL> url = project->fileURL()) {
      const std::string name = XFileUtilities::fileNameDeletingExtension(url.get());
      if (!name.empty()) return CfString::fromUTF8(name);
    }
  return CfString::fromUTF8("AudioCD Layout");
}

std::string XAudioCDLayout::fileName() const {
  Ref<XAudioProjectDocument> project = audioProject();
  Ref<CfURL> url = project ? project->fileURL() : Ref<CfURL>();
  return url ? XFileUtilities::fileName(url.get()) : std::string();
}

void XAudioCDLayout::setCursorMode(int32_t mode) {
  if (mode == cursorMode_) return;
  cursorMode_ = mode;
  broadcastMessageToReceivers(kXAudioCDLayoutCursorModeChanged);
}

// Rereads the setting instead of taking it from the notification, and broadcasts the text-record
// message even when the value is the same, so receivers refresh as they do after a text edit.
void XAudioCDLayout::defaultAudioCDWriteCDTexts() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  writeAudioCDTextsToDisc_ = m && m->audioCDWriteCDTexts();
  broadcastMessageToReceivers(kXAudioCDTextRecordChanged);
}

bool XAudioCDLayout::isAudioCDLayoutEmpty() const { return numOfAudioCDRegions() == 0 && numOfCDTracks() == 0; }

// Compares by identity: a null sender or a missing master is not valid.
bool XAudioCDLayout::isValidMasterTransport(const XAudioTransportUser* sender) const {
  Ref<XMasterTransport> master = XMasterTransport::masterTransport();
  return sender && master && sender == master.get();
}

Ref<XAudioCDTextRecord> XAudioCDLayout::audioCDTextRecord() const { return audioCDTextRecord_; }

// A null record is ignored and the present one stays. The observers are bound to one record
// object, so replacing the record has to replace them as well.
void XAudioCDLayout::setAudioCDTextRecord(const Ref<XAudioCDTextRecord>& record) {
  if (!record) return;
  // The replaced record is heard no more.
  NotificationCenter& centre = NotificationCenter::defaultCenter();
  if (discWillChangeObserver_) centre.removeObserver(discWillChangeObserver_);
  if (discChangedObserver_) centre.removeObserver(discChangedObserver_);
  audioCDTextRecord_ = record;
  discWillChangeObserver_ =
      centre.addObserver(this, kXAudioCDTextRecordWillChange, record.get(), [](const Notification&) {});
  discChangedObserver_ = centre.addObserver(this, kXAudioCDTextRecordChanged, record.get(),
                                            [this](const Notification& n) { discRecordChanged(n.object.get()); });
}

// Only the current record counts; a change reported by any other sender is dropped. Receivers hear
// of the disc text before the tracks' ID3 tags are updated from it.
void XAudioCDLayout::discRecordChanged(const CfObject* sender) {
  if (sender != audioCDTextRecord_.get()) return;
  broadcastMessageToReceivers(kXAudioCDTextRecordChanged, audioCDTextRecord_);
  updateCdTrackID3Tags();
}

// ---------------------------------------------------------------------------
// CD tracks

std::vector<Ref<XAudioCDTrack>> XAudioCDLayout::cdTracksList() const {
  // Returns a copy made under the lock: callers can walk it without holding the lock, and its
  // references keep the tracks alive even if the layout drops them meanwhile. The cast is needed
  // because locking is not a const operation.
  XLockGuard g(const_cast<XAudioCDLayout&>(*this));
  return tracks_;
}

int64_t XAudioCDLayout::numOfCDTracks() const {
  XLockGuard g(const_cast<XAudioCDLayout&>(*this));
  return int64_t(tracks_.size());
}

// Runs before the text changes, so the undo entry recorded here still holds the old text. Tracks
// that are not on the list record nothing, and neither does a restore that is itself under way.
void XAudioCDLayout::XAudioCDTrackCdTextRecordWillChange(XAudioCDTrack* track, XAudioCDTextRecord*) {
  // The ID3 sync of a disc edit belongs to the disc edit's step.
  if (isUndoing() || syncingID3_) return;
  const auto list = cdTracksList();
  if (std::any_of(list.begin(), list.end(), [track](const auto& t) { return t.get() == track; }))
    setupUndo(localizedUndoName("Set CD-Track CD-Text"), nullptr);
}

void XAudioCDLayout::XAudioCDTrackCdTextRecordChanged(XAudioCDTrack* track, XAudioCDTextRecord*) {
  const auto list = cdTracksList();
  if (std::any_of(list.begin(), list.end(), [track](const auto& t) { return t.get() == track; }))
    broadcastMessageToReceivers(kXAudioCDLayoutCDTrackCDTextRecordChanged, CfRef::retain(track));
}

void XAudioCDLayout::dispose() {
  // Playback ends before the list is emptied, because the stop releases the read buffers of the
  // regions it still finds there.
  doStop(false);
  std::vector<Ref<XAudioCDAudioRegion>> gone;
  {
    XLockGuard g(*this);
    // Only the swap needs the lock. The regions are disposed of after it is released, when a
    // render can no longer reach them through the list.
    gone.swap(regions_);
    for (auto& t : tracks_) t->setAudioCDTrackListener(nullptr);
    tracks_.clear();
    audioCDLength_ = 0;
  }
  disposeRegions(gone);
  XAudioTransportUser::dispose();
}

// Skips null entries and empties the caller's vector, which drops the references it held. Callers
// take the regions out of the live list first.
void XAudioCDLayout::disposeRegions(std::vector<Ref<XAudioCDAudioRegion>>& regions) {
  for (auto& r : regions)
    if (r) r->dispose();
  regions.clear();
}

void XAudioCDLayout::cleanUndoRedoHistory() {
  // Counted even without an undo manager, so the number tells of each request to clear the
  // history, not of actions removed.
  ++undoHistoryClears_;
  if (Ref<UndoManager> undo = undoManager()) undo->removeAllActions();
}

// ---------------------------------------------------------------------------
// Regions and lengths

std::vector<Ref<XAudioCDAudioRegion>> XAudioCDLayout::audioCDRegionsList() const {
  XLockGuard g(const_cast<XAudioCDLayout&>(*this));
  return regions_;
}

int64_t XAudioCDLayout::numOfAudioCDRegions() const {
  XLockGuard g(const_cast<XAudioCDLayout&>(*this));
  return int64_t(regions_.size());
}

// A negative index or one past the end gives null. The signed index is tested for its sign first,
// since the cast to an unsigned size would turn -1 into a huge number.
Ref<XAudioCDAudioRegion> XAudioCDLayout::audioCDRegionAtIndex(int64_t index) const {
  XLockGuard g(const_cast<XAudioCDLayout&>(*this));
  return index >= 0 && size_t(index) < regions_.size() ? regions_[size_t(index)] : Ref<XAudioCDAudioRegion>();
}

// A linear search under the lock; null when no region has the identity. `doUndoState` uses it to
// tell regions that survive from those it has to rebuild.
Ref<XAudioCDAudioRegion> XAudioCDLayout::audioCDRegionByID(uint64_t id) const {
  XLockGuard g(const_cast<XAudioCDLayout&>(*this));
  for (const auto& r : regions_)
    if (r->uniqueID() == id) return r;
  return {};
}

uint64_t XAudioCDLayout::audioCDLength() const { return audioCDLength_.load(std::memory_order_acquire); }

double XAudioCDLayout::audioCDSampleRate() const { return audioCDSampleRate_.load(std::memory_order_acquire); }

uint64_t XAudioCDLayout::limitToAudioFileNumOfFrames(uint64_t n) const { return std::min(audioCDLength(), n); }

// At 44100 Hz, 66150 frames give 1500 ms. A rate of zero or less gives 0 in place of a division by
// zero.
double XAudioCDLayout::framesToMSecs(int64_t frames) const {
  const double rate = audioCDSampleRate();
  return rate > 0 ? double(frames) * 1000.0 / rate : 0.0;
}

// The fraction is cut off, not rounded: 1 ms at 44100 Hz is 44.1 frames and gives 44.
int64_t XAudioCDLayout::msecsToFrames(double msecs) const { return int64_t(msecs * audioCDSampleRate() / 1000.0); }

// Two seconds at the given rate, for example 88200 frames at 44100 Hz, or nothing when the Red
// Book pre-gap is off. An export without a selection starts this far into the layout.
uint64_t XAudioCDLayout::firstCDTrackPauseFrameLength(float rate) const {
  if (!useRedBookPreGap_) return 0;
  return uint64_t(2000.0 * double(rate) / 1000.0);
}

// Converts the pause setting, in milliseconds, at the layout's rate: 2000 ms at 44100 Hz is 88200
// frames.
uint64_t XAudioCDLayout::defaultCDTrackPauseFrameLength() const {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  const double pause = m ? double(m->audioCDPauseLength()) : 2000.0;
  return uint64_t(audioCDSampleRate() * pause / 1000.0);
}

// An empty layout takes any rate; after that a region must match the first one exactly.
// `updateAudioCDLength` takes the layout's rate from that first region, and the whole mix is
// rendered at it.
bool XAudioCDLayout::isAudioCDRegionCompatible(const XAudioCDAudioRegion* region) const {
  if (!region) return false;
  XLockGuard g(const_cast<XAudioCDLayout&>(*this));
  return regions_.empty() || regions_.front()->sampleRate() == region->sampleRate();
}

// Both ranges exclude their end: a region covering 1000 to 2000 is found for a range starting at
// 1999 but not for one starting at 2000, and not for a range ending at 1000.
std::vector<Ref<XAudioCDAudioRegion>> XAudioCDLayout::audioCDRegionsListInRange(uint64_t from, uint64_t to) const {
  std::vector<Ref<XAudioCDAudioRegion>> out;
  XLockGuard g(const_cast<XAudioCDLayout&>(*this));
  for (const auto& r : regions_)
    if (r->offset() < to && r->endFrameValue() > from) out.push_back(r);
  return out;
}

// Called with the lock held.
void XAudioCDLayout::updateAudioCDLength() {
  // The end of the last region in the list counts as the layout's length, so the list must already
  // be in order when this is called.
  const uint64_t length = regions_.empty() ? 0 : regions_.back()->endFrameValue();
  audioCDSampleRate_ = regions_.empty() ? 44100.0 : regions_.front()->sampleRate();
  // The caches and the rate are refreshed before the early return below, because regions can move
  // or be replaced while the total length stays the same.
  regionIndexCachePosition_ = UINT64_MAX;
  trackIndexCachePosition_ = UINT64_MAX;
  // An unchanged length sends no message and leaves the cycle range alone.
  if (length == audioCDLength_) return;
  audioCDLength_ = length;
  updateCycleMode();
  broadcastMessageToReceivers(kXAudioCDLayoutAudioCDLengthChanged, CfRef::retain(this));
  // With the last region gone there is nothing left to play, so a running transport is stopped
  // here.
  if (length == 0 && isPlaying()) doStop(false);
}

// Compares file paths, not region or file objects, so the same file opened twice is still found.
// It walks a copy of the list and does not hold the lock while asking each region for its URL.
bool XAudioCDLayout::isLoadedOnAudioCDLayout(const CfURL* url) const {
  if (!url) return false;
  const std::string path = url->path();
  for (const auto& r : audioCDRegionsList()) {
    Ref<CfURL> u = r->fileURL();
    if (u && u->path() == path) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Bringing audio in

Ref<XAudioFile> XAudioCDLayout::openRegionFile(const CfURL* url) {
  // Through the project's factory a file the editor has open is shared, so
  // the region plays what the editor shows, and draws the project's
  // overview; a layout restored with its list finds it through the list.
  // A region reads its file only while it plays or renders: the file starts
  // idle.
  Ref<XAudioFileFactory> factory = audioFileFactory();
  if (!factory)
    if (Ref<XAudioDocsListController> list = docsListController()) factory = list->projectAudioFileFactory();
  Ref<XEditableAudioFile> f = factory ? XEditableAudioFile::audioFile(url, true, factory.get(), true, true)
                                      : XEditableAudioFile::audioFile(url, true);
  return f;
}

bool XAudioCDLayout::appendAudioCDRegionByURL(const CfURL* url, int32_t preGap, const XAudioSelection* selection,
                                              const Ref<CfString>& title, bool insertCDTrack,
                                              const XAudioCDTextRecord* record, Ref<XError>* error) {
  try {
    // A null URL or a file that is not on disk returns false and leaves `error` untouched; a file
    // that exists but gives no file object goes through the handler below, which reports it and
    // fills `error`.
    if (!url || !XFileUtilities::existsOnDisk(url)) return false;
    Ref<XAudioFile> file = openRegionFile(url);
    ThrowIf(!file, kCXErrNilP);
    return bool(appendAudioCDRegionByAudioFile(file, preGap, selection, title, insertCDTrack, record, error));
  } catch (const CXException& e) {
    ReportError("appendAudioCDRegionByURL", e.GetCode());
    if (error) *error = XError::make(e.GetCode(), "Unknown Error");
    return false;
  }
}

// ---------------------------------------------------------------------------
// The mix

OSStatus XAudioCDLayout::read(float* const* buffers, uint32_t channels, uint32_t frames, uint32_t* framesOut,
                              uint64_t position, bool accumulate, int32_t direction, bool sync) {
  if (!buffers || !framesOut) return kCXErrParam;
  *framesOut = 0;
  if (frames == 0) return 0;
  // A synchronous caller waits for the lock. An asynchronous one only tries, and on a busy lock
  // gets status 0 with zero frames, which `XSampleGiverGive` turns into silence; waiting there
  // could stall the audio thread.
  if (sync)
    lock();
  else if (!tryLock())
    return 0;
  // Gives the lock back on each return below, including the error ones.
  struct Unlock {
    XLockable& l;
    ~Unlock() { l.unlock(); }
  } unlockAtEnd{*this};
  if (channels != numOfChannels()) return kCXErrParam;
  uint64_t start = position;
  uint64_t count = frames;
  // Going backward, `position` is the end of the block. With position 1000 and 512 frames the
  // block is 488 to 1000; with position 300 it shrinks to 0 to 300, so `start` cannot wrap below
  // zero.
  if (direction < 0) {
    if (frames >= position) {
      start = 0;
      count = position;
    } else {
      start = position - frames;
    }
  }
  // A block across the layout's end is shortened: length 1000 and start 900 leave 100 frames. One
  // that starts at or past the end returns `kCXErrEOF` with the buffers untouched.
  if (start + count > audioCDLength_) {
    if (start >= audioCDLength_) return kCXErrEOF;
    count = audioCDLength_ - start;
  }
  if (count == 0) return 0;
  // Clears the whole request, not just the shortened count. The regions below are always added, so
  // that overlapping ones sum in a crossfade, and anything left in the buffers would be mixed in
  // with them.
  if (!accumulate) zero(buffers, channels, 0, frames);
  // A backward block is read forward here and reversed by the playback block.
  // The regions are ordered by offset and a region ends before the one two
  // places after it begins, so the first that can reach the block lies at
  // most two before the first starting at or after the block's start (and
  // further back only while regions still reach it).
  const auto end = regions_.end();
  auto first = std::lower_bound(regions_.begin(), end, start,
                                [](const Ref<XAudioCDAudioRegion>& r, uint64_t f) { return r->offset() < f; });
  for (int k = 0; k < 2 && first != regions_.begin(); ++k) --first;
  while (first != regions_.begin() && (*(first - 1))->endFrameValue() > start) --first;
  // Stops at the first region starting at or after the block's end; the order by offset guarantees
  // that none after it can touch the block.
  for (auto it = first; it != end && (*it)->offset() < start + count; ++it) {
    const auto& r = *it;
    if (r->endFrameValue() <= start) continue;
    uint32_t got = 0;
    const OSStatus s = r->read(buffers, channels, uint32_t(count), &got, start, true, 1, sync);
    // An offline render fails on a region it cannot read (the file's end
    // and the block missing the region are no failures); playback goes on.
    if (onOfflineProcessing_ && offlineReadStatus_ == 0) {
      // Only the first failure is kept, and `read` still returns 0 after it; the export looks at
      // `offlineReadStatus_` after each block. For the short read, `got` counts from the block's
      // start: with a block at 500 and a region ending at 700, anything below 200 is short.
      if (s != 0 && s != kAfEl && s != XAudioCDAudioRegion::kBlockBeforeRegion &&
          s != XAudioCDAudioRegion::kBlockAfterRegion)
        offlineReadStatus_ = s;
      // A file that ends before its region (cut short on disk) reads short.
      else if (s == 0 && got < std::min<uint64_t>(start + count, r->endFrameValue()) - start)
        offlineReadStatus_ = kCXErrEOF;
    }
  }
  *framesOut = uint32_t(count);
  return 0;
}

void XAudioCDLayout::XSampleGiverPreFill(XSampleGiver*, uint64_t position) { setXSampleGiverLastOffsetValue(position); }

uint32_t XAudioCDLayout::XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames,
                                          uint64_t position, bool async) {
  // The request is cut to what the layout holds on the side being played. Forward with 1000 frames
  // in total, position 900 and 512 wanted, 100 are read and the other 412 are cleared.
  const uint64_t total = numOfFrames();
  // Backward, the block ends at the position.
  const uint64_t available =
      playbackDirection() < 0 ? std::min(position, total) : (position < total ? total - position : 0);
  const uint32_t toRead = uint32_t(std::min<uint64_t>(frames, available));
  uint32_t got = 0;
  if (toRead > 0) {
    XLockGuard g(*this);
    // The chosen mode carries down to the regions: an asynchronous give must not wait for the lock
    // or the disk, so it becomes a read that is not synchronous. Its failures are not reported, to
    // keep reporting off the audio thread.
    const OSStatus s = read(buffers, channels, toRead, &got, position, false, playbackDirection(), !async);
    if (s != 0 && s != kCXErrUserCanceled && s != kAfEl && !async) ReportError("XAudioFilePlayer XSampleGiver", s);
    setXSampleGiverLastOffsetValue(position + got);
  }
  // Whatever was not read becomes silence, and the full count is returned even past the end. The
  // return value therefore does not reveal the end of the layout; both fills limit their requests
  // to it themselves.
  zero(buffers, channels, got, frames);
  setXSampleGiverLastNumOfFramesIGot(frames);
  return frames;
}

// The layout has no tail of its own: it answers a request for one with silence in full length.
uint32_t XAudioCDLayout::XSampleGiverGiveTail(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames,
                                              uint64_t, bool) {
  zero(buffers, channels, 0, frames);
  return frames;
}

OSStatus XAudioCDLayout::cleanProcessorHistory() {
  XAudioTransportUser::cleanProcessorHistory();
  // Resetting under the lock keeps a block from being read while regions are half reset.
  XLockGuard g(*this);
  for (const auto& r : regions_) r->reset();
  return 0;
}

// Uses the effect chain only while sends are on and the chain has something to process, and passes
// it the layout as its sample giver. Otherwise the mix is taken directly, with the same arguments
// and return value.
uint32_t XAudioCDLayout::giveBlock(float* const* buffers, uint32_t frames, uint64_t position, bool async) {
  Ref<XAudioSendsManager> chain = audioSendsManager();
  if (isFxSendOn() && chain && chain->willProcessAudioBuffers())
    return chain->XSampleGiverGive(this, buffers, numOfChannels(), frames, position, async);
  return XSampleGiverGive(this, buffers, numOfChannels(), frames, position, async);
}

uint32_t XAudioCDLayout::fillOfflineAudioBuffers(uint64_t position, float* const* out, uint32_t channels,
                                                 uint32_t frames) {
  // A refused request returns 0 and writes nothing. The channel count must match the layout's
  // exactly, since nothing here converts channels.
  if (frames == 0 || isUndoing() || channels != numOfChannels() || frames > kBufferFrames || !out) return 0;
  XLockGuard g(*this);
  const uint64_t total = audioCDLength_;
  // Each block fills its own frames (silence where no region plays), straight
  // into the caller's buffers.
  uint32_t done = 0;
  uint64_t a = position;
  while (done < frames && a < total) {
    // The last piece stops at the layout's end: with 1000 frames in total, a request for 512 at
    // 900 renders 100 and returns 100. Frames past the returned count are not written.
    const uint32_t m = uint32_t(std::min<uint64_t>(frames - done, total - a));
    for (uint32_t c = 0; c < channels; ++c) writeAt_[c] = out[c] + done;
    const uint32_t got = giveBlock(writeAt_.data(), m, a, false);
    if (got != m) SystemLog("numOfProcessedFrames != framesToProcess");
    // Without this a giver that yields nothing would leave `done` and `a` unchanged and the loop
    // would not end.
    if (got == 0) break;
    done += got;
    a += got;
  }
  return done;
}

// ---------------------------------------------------------------------------
// Real-time playback

void XAudioCDLayout::prepareRegionsToRead(uint64_t from, uint64_t to) {
  // Takes the regions that overlap the range, its end excluded. It walks a copy of the list, so
  // the lock is not held while buffers are made.
  for (const auto& r : audioCDRegionsList())
    if (r->endFrameValue() > from && r->offset() < to) r->prepareToRead();
}

void XAudioCDLayout::releaseRegionsReadStorage() {
  for (const auto& r : audioCDRegionsList()) r->releaseReadStorage();
}

// The pass in `doPlay` has already run when a region joins during playback; without buffers of its
// own that region would be heard as silence. While stopped nothing is made, as the next start
// prepares it.
void XAudioCDLayout::readyJoiningRegion(XAudioCDAudioRegion& region) {
  if (isPlaying()) region.prepareToRead();
}

void XAudioCDLayout::doStop(bool goBack) {
  XAudioTransportUser::doStop(goBack);
  // The base class may leave the transport running, so its state is asked again after the call.
  // During an export the buffers belong to the render, which releases them itself when it ends.
  if (!isPlaying() && !onOfflineProcessing_) releaseRegionsReadStorage();
}

void XAudioCDLayout::doPlay(int32_t direction) {
  if (numOfFrames() == 0) return;
  // The audio thread reads the regions' files without waiting: their
  // buffers are made now and their read-ahead starts where the play does.
  const uint64_t p = currentPosition();
  // Forward, each region that ends after the position is prepared. Backward, each one that begins
  // at or before it, hence `p + 1` as the excluded end.
  prepareRegionsToRead(direction < 0 ? 0 : p, direction < 0 ? p + 1 : UINT64_MAX);
  for (const auto& r : audioCDRegionsList()) {
    Ref<XAudioFileRegionWAHDEnvPlayer> player = r->audioCDRegionPlayer();
    Ref<XAudioFile> file = player ? player->audioFile() : Ref<XAudioFile>();
    if (!file || r->endFrameValue() <= p) continue;
    // The position is turned from a layout frame into a file frame. A region at offset 1000 that
    // starts at frame 5000 of its file is primed at 5500 for position 1500, and at 5000 when the
    // position lies before the region.
    file->primeReadAhead(r->start() + (p > r->offset() ? p - r->offset() : 0));
  }
  // The transport starts last: once it plays, the audio thread may read the regions, and their
  // buffers have to exist by then.
  XAudioTransportUser::doPlay(direction);
}

// Falls in a straight line from each channel's last played sample, so a stop does not click. From
// 0.8 over 4 frames it writes 0.8, 0.6, 0.4 and 0.2; the next block is silent. The stored samples
// are cleared so the same fall is not started twice.
void XAudioCDLayout::rampOutputs(uint32_t frames) {
  float* const* out = outputAudioBuffers();
  const uint32_t ch = numOfChannels();
  for (uint32_t c = 0; c < ch; ++c) {
    const float last = lastSamples_[c];
    for (uint32_t i = 0; i < frames; ++i) out[c][i] = last - last * float(i) / float(frames);
    lastSamples_[c] = 0.0f;
  }
}

// Makes up to `n` frames at the output rate and moves the play position by the layout frames
// consumed. `fillOutputAudioBuffers` calls it with the lock held and clears whatever it does not
// fill. Returning 0 before the loop leaves the position where it was.
uint32_t XAudioCDLayout::fillPlaybackBlock(uint32_t n, float outRate) {
  const uint32_t ch = numOfChannels();
  const int32_t state = currentPlayingState();
  float pitch = currentPitchRatio();
  if (state == kXAudioTransportUserFastForward || state == kXAudioTransportUserFastBackward) pitch *= 2.0f;
  // Layout frames consumed for each output frame: a 44100 Hz layout on a 48000 Hz output at normal
  // pitch gives 0.91875. Fast winding doubles the pitch, and so the step.
  const double step = audioCDSampleRate_ * double(pitch) / double(outRate);
  // Written as a negated comparison so that a step that is not a number is refused too.
  if (!(step > 0)) return 0;
  CLinearResampler* resampler = XAudioGenerator::resampler();
  const bool resampling = step != 1.0 && resampler;
  const uint32_t need = resampling ? resampler->FramesToReadByStep(n, step) : n;
  if (need > kBufferFrames || need > audioBufferSize()) return 0;

  const int32_t d = playbackDirection() < 0 ? -1 : 1;
  const bool cycle = isCycleON();
  const uint64_t from = cycle ? cycleStart() : 0;
  const uint64_t end = cycle ? cycleEnd() : audioCDLength();
  uint64_t p = std::min(currentPosition(), end);
  float** mix = buffers_->audioBuffersByID(0);
  zero(mix, ch, 0, need);
  uint32_t total = 0;
  // One output block may need several pieces, because a cycle wraps in the middle of it. With a
  // cycle from 1000 to 2000, position 1900 and 512 frames needed, the first piece takes 100
  // frames, the position returns to 1000 and the second takes 412, ending at 1412.
  while (total < need) {
    uint32_t l = need - total;
    if (d > 0 && p + l > end) l = uint32_t(end > p ? end - p : 0);
    if (d < 0) l = uint32_t(std::min<uint64_t>(l, p));
    // Nothing is left in this direction. The test also keeps the loop from spinning on pieces of
    // zero length.
    if (l == 0) break;
    for (uint32_t c = 0; c < ch; ++c) writeAt_[c] = mix[c] + total;
    const uint32_t got = giveBlock(writeAt_.data(), l, p, true);
    if (got == 0) break;
    total += got;
    p = d > 0 ? p + got : p - got;
    if (cycle && d > 0 && p >= end) p = from;
    if (cycle && d < 0 && p <= from) p = end;
    if (!cycle && ((d > 0 && p >= end) || (d < 0 && p == 0))) break;
  }
  // The position is stored in layout frames, not output frames, so a change of rate or pitch does
  // not shift it.
  setCurrentPosition(p);
  float* const* out = outputAudioBuffers();
  uint32_t produced = total;
  if (resampling) {
    produced = resampler->ResampleByStep(mix, uint16_t(ch), total, out, n, step);
  } else {
    XNumericalUtilities::copyBufferArray(mix, out, ch, total, false);
  }
  // `read` delivers a backward block in forward order, so it is turned round here, after
  // resampling and only over the frames really produced.
  if (d < 0)
    for (uint32_t c = 0; c < ch; ++c) std::reverse(out[c], out[c] + produced);
  applyGain(out, ch, produced);
  if (monoMode()) applyMono(out, ch, produced);
  // The levels are taken after gain and mono but before muting, so the meters go on showing the
  // signal while the output is silent.
  setLastVMeterLevels(out, ch, produced);
  if (muted()) zero(out, ch, 0, produced);
  return produced;
}

uint32_t XAudioCDLayout::fillOutputAudioBuffers(uint64_t frameTime, uint32_t n, float outRate) {
  if (onOfflineProcessing_ || isUndoing()) return 0;
  // A second request for the same frame time gets the block already in the output buffers. Filling
  // it again would move the play position twice for one moment of output.
  if (frameTime == lastOutputCurrentFramePosition() && numOfFramesIntoOutputBuffers() != 0)
    return numOfFramesIntoOutputBuffers();
  setNumOfFramesIntoOutputBuffers(0);
  n = std::min(n, audioBufferSize());
  if (n == 0) return 0;
  // Stored together with the zero count above: if the fill below returns early, the count stays 0
  // and a retry with the same frame time tries again.
  setLastOutputCurrentFramePosition(frameTime);
  const uint32_t ch = numOfChannels();
  float* const* out = outputAudioBuffers();
  if (outRate > 0 && isON() && currentPlayingState() != kXAudioTransportUserStopped) {
    // The main thread may be changing the lists; the audio thread does not wait for it and gives
    // no frames this time.
    if (!tryLock()) return 0;
    const uint32_t got = fillPlaybackBlock(n, outRate);
    zero(out, ch, got, n);
    const bool cycle = isCycleON() && cycleMode() != kXAudioTransportUserCycleOff;
    const uint64_t p = currentPosition();
    const uint64_t s = isCycleON() ? cycleStart() : 0;
    const uint64_t e = isCycleON() ? cycleEnd() : audioCDLength();
    // Without a cycle, reaching an end pins the position there and marks the transport stopped.
    // This block still goes out in full; the next call takes the branch below and ramps down.
    if (!cycle) {
      // The main thread's tick turns the real-time stop into the stopped state.
      if (playbackDirection() >= 0 && p >= e) {
        setCurrentPosition(e);
        setCurrentPlayingState(kXAudioTransportUserStopped);
      } else if (playbackDirection() < 0 && p <= s) {
        setCurrentPosition(s);
        setCurrentPlayingState(kXAudioTransportUserStopped);
      }
    }
    // Kept for `rampOutputs`, which starts its fall from the last frame really produced, not from
    // the silence after it.
    for (uint32_t c = 0; c < ch; ++c) lastSamples_[c] = got > 0 ? out[c][got - 1] : 0.0f;
    // The first block after silence is faded in over its whole length, from 0 at frame 0 to (n -
    // 1) / n at the last, so that starting in the middle of a wave does not click.
    if (!filledWithData_) {
      for (uint32_t c = 0; c < ch; ++c)
        for (uint32_t i = 0; i < n; ++i) out[c][i] *= float(i) / float(n);
      filledWithData_ = true;
      mustApplyRamp_ = true;
    }
    unlock();
    setNumOfFramesIntoOutputBuffers(n);
    return n;
  }
  // After a stop the first block ramps down, the second is cleared and drops the flag, and later
  // blocks need no work because the buffers are already silent.
  if (filledWithData_) {
    if (mustApplyRamp_) {
      rampOutputs(n);
      mustApplyRamp_ = false;
    } else {
      zero(out, ch, 0, n);
      filledWithData_ = false;
    }
    resetVMeterLevels();
  }
  setNumOfFramesIntoOutputBuffers(n);
  return n;
}

// ---------------------------------------------------------------------------
// The offline renderer

bool XAudioCDLayout::exportAsAudioFile(XPhysicalAudioFile* dest, const XAudioSelection* selection,
                                       const XAudioCDTextRecord* record, int32_t mixMode, bool showFileNameOnProgress,
                                       Ref<XError>* error) {
  // The shorter forms lead to the longest one, with dither and the padding to a whole CD frame
  // switched off.
  return exportAsAudioFile(dest, selection, record, mixMode, false, showFileNameOnProgress, error);
}

bool XAudioCDLayout::exportAsAudioFile(XPhysicalAudioFile* dest, const XAudioSelection* selection,
                                       const XAudioCDTextRecord* record, int32_t mixMode, bool applyDither,
                                       bool showFileNameOnProgress, Ref<XError>* error) {
  return exportAsAudioFile(dest, selection, record, mixMode, applyDither, false, showFileNameOnProgress, error);
}

bool XAudioCDLayout::exportAsAudioFile(XPhysicalAudioFile* dest, const XAudioSelection* selection,
                                       const XAudioCDTextRecord* record, int32_t mixMode, bool applyDither,
                                       bool extendToNextCDFrame, bool showFileNameOnProgress, Ref<XError>* error) {
  // A refusal here returns false without filling `error`.
  if (!checkIfCanRenderOffLine()) return false;
  // Stopped before the flag is raised, because `doStop` leaves the read buffers alone once an
  // export is marked as running. From then on the flag makes the real-time fill return nothing.
  doStop(false);
  onOfflineProcessing_ = true;
  // A failure left from an earlier export would otherwise fail this one at its first block.
  offlineReadStatus_ = 0;
  // Released again below, on every path.
  prepareRegionsToRead(selection ? selection->start() : 0, selection ? selection->end() : UINT64_MAX);
  Ref<XProgress> progress = XProgress::defaultProgress();
  bool started = false;
  OSStatus status = 0;
  uint64_t remaining = 0;
  std::vector<std::unique_ptr<CDither>> dithers;
  // The rate conversion's temporary file, removed on every path.
  Ref<XPhysicalAudioFile> temporary;
  try {
    ThrowIf(!dest || audioCDSampleRate() <= 0, kCXErrParam);
    const uint32_t inCh = numOfChannels();
    const uint32_t outCh = dest->numOfChannels();
    ThrowIf(outCh == 0, kCXErrParam);
    const uint64_t from = selection ? selection->start() : firstCDTrackPauseFrameLength();
    const uint64_t to = selection ? selection->end() : audioCDLength();
    // An empty or reversed range gives 0 instead of wrapping the unsigned difference, and the
    // render loop is then skipped.
    remaining = to > from ? to - from : 0;
    // Room for the blocks written together and for the padding to a whole CD frame.
    XAudioBufferUser source(1, inCh, kRenderWriteFrames);
    // Wide enough for either side: it takes the mix at the destination's channels and later the
    // padding.
    XAudioBufferUser mixed(1, std::max(outCh, inCh), kRenderWriteFrames);
    // Clears what earlier playback left in the regions and the chain, so it cannot sound in the
    // file.
    cleanProcessorHistory();
    prefillAtPlayback();

    std::string text = "Exporting...";
    if (showFileNameOnProgress)
      text = "Exporting " + XFileUtilities::fileNameDeletingExtension(dest->sourceFileURL().get()) + "...";
    if (progress) {
      progress->progressSet(int64_t(remaining / kRenderBlockFrames + 1), text, "Cycles to process", true);
      progress->progressStart();
      started = true;
    }

    // The mix is always rendered at the layout's rate. When the destination's rate differs, it
    // goes to a temporary file first and is converted from there.
    const double ratio = double(dest->sampleRate()) / audioCDSampleRate();
    Ref<XPhysicalAudioFile> target = Ref<XPhysicalAudioFile>::retain(dest);
    if (ratio != 1.0) {
      // At the destination's channels: the mix mode applies here, the rate
      // conversion after it only converts the rate.
      AudioStreamBasicDescription asbd{};
      XFileUtilities::fillASBD(kXPhysicalAudioFileCAFType, outCh, uint32_t(audioCDSampleRate()), 24, &asbd);
      target = XAudioFileFactory::newTempExtAFPhysicalFile(kXPhysicalAudioFileCAFType, &asbd);
      ThrowIf(!target, kCXErrNilP);
      temporary = target;
    }
    const int32_t bits = XAudioFileProcessor::File(target.get()).numOfBitsPerSample();
    // Dither belongs to the last reduction in depth. With a rate conversion still to come, the
    // request is passed on to `resample` instead. Each channel has its own dither object, so their
    // states stay separate.
    if (applyDither && bits > 0 && ratio == 1.0) {
      for (uint32_t c = 0; c < target->numOfChannels(); ++c) {
        dithers.push_back(std::make_unique<CDither>());
        dithers.back()->Initialize(1, bits);
      }
    }
    // Dither only where the reduction to the depth changes samples: audio
    // already on the depth's grid (16-bit sources at unity gain, pauses,
    // padding) is written as it stands. Then every sample is rounded onto
    // the grid here, so the image's raw writer and the audio files' writers
    // hold the same values, whichever way each packs a sample.
    auto reduce = [&](float* const* b, uint32_t frames) {
      for (size_t c = 0; c < dithers.size(); ++c) dithers[c]->ProcessWhereRequantised(b[c], frames);
      for (uint32_t c = 0; c < target->numOfChannels(); ++c) RoundToDepth(b[c], frames, bits);
    };
    // The track starts inside the range become the file's markers, at the
    // destination's rate.
    Ref<CfArray> markers = CfArray::make();
    // Relies on the tracks being in order of their start: those before the range are skipped, and
    // the first at or past its end stops the walk.
    for (const auto& t : tracks_) {
      Ref<XAudioMarker> m = t->cdTrackStartMarker();
      if (!m || m->position() < from) continue;
      if (m->position() >= to) break;
      // Positions count from the start of the file, then go to its rate. A track at 5001 in a
      // range from 4000 lies at 1001, and at a ratio of 0.5 becomes 500, the fraction cut off.
      uint64_t at = m->position() - from;
      if (ratio != 1.0) at = uint64_t(double(at) * ratio);
      Ref<XAudioMarker> copy = makeRef<XAudioMarker>(at, m->markerName(), m->channelCode(), m->markerType());
      // Numbered in the file, so one layout renders the same file in every run.
      copy->setMarkerID(markers->count() + 1);
      markers->appendObject(copy);
    }
    if (Ref<XAudioFilePrms> prms = dest->audioFilePrms(); prms && (markers->count() > 0 || record)) {
      if (markers->count() > 0) prms->setGenericMarkersList(markers.get());
      if (record) prms->setAudioCDTextRecord(Ref<XAudioCDTextRecord>::retain(const_cast<XAudioCDTextRecord*>(record)));
      // Written into the file now: a failed write fails the export (a
      // headerless image keeps none).
      status = dest->saveAudioFilePrms();
      ThrowIf(status != 0 && status != kCXErrUnimplemented, status);
      // The tolerated code must not reach the status test at the end of the method.
      status = 0;
    }

    status = target->startWriting();
    ThrowIf(status != 0, status);
    Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
    const float monoGain = m ? m->multiToMonoAudioBufferChGain() : 0.0f;
    uint64_t marker = from;
    uint64_t written = 0;
    // Blocks are rendered one after another into the buffers and written
    // together: a write per block would cost a system call per 512 frames.
    const uint32_t tch = target->numOfChannels();
    // With equal channel counts the blocks are rendered, rounded and written in the source
    // buffers, without a copy; otherwise the channel mix goes into the second set and is written
    // from there.
    float** staged = tch != inCh ? mixed.audioBuffersByID(0) : source.audioBuffersByID(0);
    uint32_t filled = 0;
    // Writes the collected frames and starts again at the front of the buffers. `written` adds up
    // what the file reports as taken, which the closing calls and the padding go by.
    auto flush = [&] {
      if (filled == 0) return;
      uint32_t out = 0;
      status = target->writeSync(staged, tch, filled, &out);
      ThrowIf(status != 0, status);
      written += out;
      filled = 0;
    };
    std::vector<float*> inAt(inCh), outAt(tch);
    for (int64_t b = 0; remaining > 0; ++b) {
      // Written out before a block that would no longer fit, so rendering cannot run past the end
      // of the buffers.
      if (filled + kRenderBlockFrames > kRenderWriteFrames) flush();
      const uint32_t n = uint32_t(std::min<uint64_t>(kRenderBlockFrames, remaining));
      for (uint32_t c = 0; c < inCh; ++c) inAt[c] = source.audioBuffersByID(0)[c] + filled;
      for (uint32_t c = 0; c < tch; ++c) outAt[c] = staged[c] + filled;
      const uint32_t got = fillOfflineAudioBuffers(marker, inAt.data(), inCh, n);
      // The fill returns a full block even when a region failed in it, so the failure has to be
      // asked for separately.
      ThrowIf(offlineReadStatus_ != 0, offlineReadStatus_);
      // A selection reaching past the layout's end comes here. `remaining` stays above zero, so
      // the method returns false in the end.
      if (got == 0) {
        SystemLog("exportAsAudioFile - numOfFramesIGot = 0");
        break;
      }
      if (tch != inCh)
        XNumericalUtilities::mixBufferArray(inAt.data(), outAt.data(), inCh, tch, got, false, mixMode, monoGain);
      reduce(outAt.data(), got);
      filled += got;
      marker += got;
      remaining -= got;
      // On cancel the unfinished file is closed and deleted before the exception leaves the loop;
      // the common ending below then takes care of the rest.
      if (progress && progress->progressUpdate(b) == kCXErrUserCanceled) {
        target->endWriting(written);
        XFileUtilities::deleteFile(target->sourceFileURL().get());
        ThrowCX(kCXErrUserCanceled);
      }
    }
    flush();
    if (ratio == 1.0) {
      // A CD frame holds 588 sample frames. After 1000 written frames, 1000 % 588 is 412, so 176
      // silent ones are added to make 1176, two whole CD frames. The buffers are free for this
      // because the last flush came before.
      if (extendToNextCDFrame && written % 588 != 0) {
        float** w = mixed.audioBuffersByID(0);
        const uint32_t pad = uint32_t(588 - written % 588);
        zero(w, outCh, 0, pad);
        reduce(w, pad);
        uint32_t out = 0;
        status = target->writeSync(w, outCh, pad, &out);
        ThrowIf(status != 0, status);
        written += out;
      }
      status = target->endWriting(written);
      ThrowIf(status != 0, status);
    } else {
      // The temporary file has to be finished before it is opened again for reading. Dither and
      // padding are left to the conversion, since the depth and the number of frames are settled
      // only at the destination's rate.
      status = target->endWriting(written);
      ThrowIf(status != 0, status);
      Ref<XExtAFPhysicalFile> reopened = XExtAFPhysicalFile::physicalFileByURL(target->sourceFileURL().get(), 1);
      ThrowIf(!reopened, kCXErrNilP);
      status = XAudioFileProcessor::resample(reopened.get(), dest, 3, applyDither, extendToNextCDFrame);
      ThrowIf(status != 0, status);
    }
  } catch (const CXException& e) {
    // The exception ends here and is kept as a status, so that the clean-up below runs after
    // success and failure alike.
    status = e.GetCode();
    ReportError("exportAsAudioFile", status);
  }
  if (temporary) XFileUtilities::deleteFile(temporary->sourceFileURL().get());
  resetVMeterLevels();
  if (started) progress->progressEnd();
  onOfflineProcessing_ = false;
  releaseRegionsReadStorage();
  if (status != 0 && error) *error = XError::make(status, "Sorry, an error occurred exporting the audioCDLayout.");
  // Both tests are needed: a render that stopped early has frames remaining although no status was
  // set.
  return status == 0 && remaining == 0;
}

// ---------------------------------------------------------------------------
// Undo: the region list by region identity, the regions that survive kept
// as the same objects so their players and open files live on.

bool XAudioCDLayout::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    if (!XAudioTransportUser::prepareUndoState(state, error, userData)) return false;
    Ref<CfDictionary> mine = CfDictionary::make(true);
    mine->setObject("cursorMode", CfNumber::fromInt64(cursorMode_));
    mine->setObject("editMode", CfNumber::fromInt64(editMode_));
    prepareUndoList(*mine, audioCDRegionsList(), [](const XAudioCDAudioRegion& r) { return r.uniqueID(); }, userData,
                    {"numOfAudioCDRegions", "audioCDRegionsData", "audioCDRegionUniqueIDList"});
    prepareUndoList(*mine, cdTracksList(), [](const XAudioCDTrack& t) { return t.cdTrackUniqueID(); }, userData,
                    {"numOfCDTracks", "cdTracksData", "cdTrackUniqueIDList"});
    mine->setObject("currentCDTrackIndex", CfNumber::fromInt64(currentCDTrackIndex_));
    mine->setObject("currentAudioCDRegionIndex", CfNumber::fromInt64(currentAudioCDRegionIndex()));
    // The disc's text is stored inside the layout's own entry, next to the lists, and
    // `doUndoState` looks for it there.
    if (audioCDTextRecord_) ThrowIf(!audioCDTextRecord_->prepareUndoState(*mine, error, userData), kCXErrAsrt);
    // Added last, so a member that failed to save leaves no half-filled layout entry in the state.
    state.setObject(kClassName, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDLayout prepareUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), "Unknown Error");
    return false;
  }
}

bool XAudioCDLayout::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  // Read before anything is restored, since the restore can change the transport's position; used
  // at the end if playback goes on.
  const uint64_t position = currentPosition();
  bool ok = true;
  try {
    if (const CfDictionary* mine = xundostate::entry(state, kClassName)) {
      // Restoring the tracks' texts is no edit of its own.
      UndoRecordingOff off(*this);
      cursorMode_ = int32_t(xundostate::integer(*mine, "cursorMode", 0, 2));
      editMode_ = int32_t(xundostate::integer(*mine, "editMode", 0, 1));
      // The new list is built beside the live one. A bad entry throws before the swap below, so
      // the layout keeps its present members.
      std::vector<Ref<XAudioCDAudioRegion>> fresh;
      if (xundostate::integer(*mine, "numOfAudioCDRegions", 0) != 0) {
        auto* data = dynamic_cast<CfArray*>(mine->objectForKey("audioCDRegionsData"));
        ThrowIf(!data || data->count() > size_t(kMaxNumOfAudioCDRegions), kCXErrIErr);
        std::set<uint64_t> ids;
        for (size_t i = 0; i < data->count(); ++i) {
          auto* d = dynamic_cast<CfDictionary*>(data->objectAt(i));
          ThrowIf(!d, kCXErrIErr);
          // A region stands once in the list.
          const uint64_t id = xundostate::uinteger64(*d, "uniqueID");
          ThrowIf(!ids.insert(id).second, kCXErrIErr);
          Ref<XAudioCDAudioRegion> r = audioCDRegionByID(id);
          if (r) {
            ThrowIf(!r->doUndoState(*d, nullptr, userData), kCXErrAsrt);
          } else {
            // An identity no longer on the list means the region was removed since; it is rebuilt
            // from the entry with its file opened anew.
            Ref<XAudioFileFactory> factory = audioFileFactory();
            r = XAudioCDAudioRegion::initWithUndoState(*d, factory.get());
            ThrowIf(!r, kCXErrAsrt);
            // The list renames the player after its file: the stored title wins.
            const std::string title = r->title();
            r->audioCDRegionPlayer()->setDocsListController(docsListController());
            r->setTitle(title);
          }
          fresh.push_back(r);
        }
      }
      // Tracks that survive stay the same objects; the others are rebuilt.
      std::vector<Ref<XAudioCDTrack>> tracks;
      if (auto* data = dynamic_cast<CfArray*>(mine->objectForKey("cdTracksData"))) {
        ThrowIf(data->count() > size_t(kMaxNumOfCDTracks), kCXErrIErr);
        const std::vector<Ref<XAudioCDTrack>> now = cdTracksList();
        std::set<uint64_t> ids;
        for (size_t i = 0; i < data->count(); ++i) {
          auto* d = dynamic_cast<CfDictionary*>(data->objectAt(i));
          ThrowIf(!d, kCXErrIErr);
          const uint64_t id = xundostate::uinteger64(*d, "uniqueID");
          ThrowIf(!ids.insert(id).second, kCXErrIErr);
          auto it = std::find_if(now.begin(), now.end(), [id](const auto& t) { return t->cdTrackUniqueID() == id; });
          Ref<XAudioCDTrack> t = it != now.end() ? *it : Ref<XAudioCDTrack>();
          if (t)
            ThrowIf(!t->doUndoState(*d, nullptr, userData), kCXErrAsrt);
          else
            t = XAudioCDTrack::initWithUndoState(*d);
          ThrowIf(!t, kCXErrAsrt);
          // Set on surviving and rebuilt tracks alike, since a rebuilt one has no link to this
          // layout yet.
          t->setAudioCDTrackListener(this);
          tracks.push_back(t);
        }
      }
      std::vector<Ref<XAudioCDAudioRegion>> gone;
      std::vector<Ref<XAudioCDTrack>> goneTracks;
      {
        // Both lists change under one lock together with the length and rate, so a render sees
        // either the old layout or the new one. The members left out are collected by object
        // identity and let go after the lock is released.
        XLockGuard g(*this);
        for (auto& r : regions_)
          if (std::find(fresh.begin(), fresh.end(), r) == fresh.end()) gone.push_back(r);
        for (auto& t : tracks_)
          if (std::find(tracks.begin(), tracks.end(), t) == tracks.end()) goneTracks.push_back(t);
        regions_ = std::move(fresh);
        tracks_ = std::move(tracks);
        updateAudioCDLength();
      }
      for (auto& t : goneTracks) t->setAudioCDTrackListener(nullptr);
      disposeRegions(gone);
      int64_t track = xundostate::integer(*mine, "currentCDTrackIndex");
      // Checked after the swap, because the index has to fit the restored list. The key itself is
      // looked up too, so that a missing entry is not taken for a stored index.
      if (!mine->objectForKey("currentCDTrackIndex") || track < 0 || track >= numOfCDTracks()) track = kNone;
      currentCDTrackIndex_ = track;
      const int64_t current = xundostate::integer(*mine, "currentAudioCDRegionIndex");
      currentAudioCDRegionIndex_ = kNone;
      if (mine->objectForKey("currentAudioCDRegionIndex") && current >= 0 && current < numOfAudioCDRegions())
        setCurrentAudioCDRegionIndex(current, true, false);
      // The stored current track, when there is one, wins over the region's.
      if (track != kNone) currentCDTrackIndex_ = track;
      if (audioCDTextRecord_ && mine->objectForKey(XAudioCDTextRecord::kClassName))
        ThrowIf(!audioCDTextRecord_->doUndoState(*mine, nullptr, userData), kCXErrAsrt);
    }
  } catch (const CXException& e) {
    ReportError("XAudioCDLayout doUndoState", e.GetCode());
    xundostate::fail(error, e.GetCode(), "Unknown Error");
    ok = false;
  }
  restoringTransport_ = true;
  // The base call stands first in the expression so that the transport is restored even when the
  // layout's part failed; the result is true only if both succeeded.
  ok = XAudioTransportUser::doUndoState(state, error, userData) && ok;
  restoringTransport_ = false;
  if (isPlaying()) {
    const uint64_t n = numOfFrames();
    // Playback continues where it was before the restore, held inside the new length: position
    // 1500 in a layout now 1000 frames long becomes 999, and an empty one gives 0.
    doGoTo(position < n ? position : (n > 0 ? n - 1 : 0));
  }
  return ok;
}

bool XAudioCDLayout::checkIsrcCode(std::string_view text) { return XUtilities::checkIsrcCode(text); }

// Bringing regions into the layout and editing its region list: inserts and
// appends with their CD tracks, removals, moves, copies, cuts,
// normalisation and reordering by ID.
#include <algorithm>
#include <set>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioSelection.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/layout/XAudioCDLayoutUndoGuard.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "core/XProgress.h"
#include "editing/XAudioFileProcessor.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "players/XAudioFileRegionPlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"

namespace {
constexpr const char kOtherRate[] =
    "Sorry, the AudioCD Layout does not support audio files having different sample rates";
// The append path words its refusal differently, but both texts travel under the same code,
// kXAudioCDLayoutErrLocu, so callers should tell the case by the code and not by the text.
constexpr const char kOtherRateAppend[] =
    "ERROR: The AudioCD Layout does not support audio files having different sample rates";
constexpr const char kCopyFailed[] =
    "ERROR: It was not possible to complete the operation. Please do Undo to recover the situation.";

}  // namespace

// ---------------------------------------------------------------------------
// Inserts and appends

// A track just opened for a new region takes the class defaults: AUTO
// mode, or the pause (when asked) with the default lock. Inside the edit's
// own undo step: nothing here records one.
void XAudioCDLayout::settleNewTrack(const XAudioCDTrack* t, bool setPause, uint64_t pause) {
  UndoRecordingOff off(*this);
  const int64_t i = cdTrackIndex(t);
  // AUTO mode returns early: neither the given pause nor the default lock is applied to such a
  // track.
  if (defaultCdTrackPreGapModeIsToAUTO()) {
    setCdTrackPreGapMode(i, 1, false);
    return;
  }
  if (setPause) {
    // The lock is opened for the pause change and the class default is applied last, so the final
    // lock does not depend on the state the track came with.
    setCdTrackPauseLocked(i, false);
    setCdTrackPause(i, pause);
  }
  setCdTrackPauseLocked(i, defaultCdTrackPreGapIsLocked());
}

// Picks the CD text in order of preference: the caller's record, a copy of the one in the region's
// file, then the settings' default. A given record is retained, not copied, so the caller and the
// track creation share one object.
Ref<XAudioCDTextRecord> XAudioCDLayout::recordForNewTrack(const XAudioCDAudioRegion& region,
                                                          const XAudioCDTextRecord* given) const {
  if (given) return Ref<XAudioCDTextRecord>::retain(const_cast<XAudioCDTextRecord*>(given));
  Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
  // Without a settings object the file's CD text is still tried, and the last fallback is then an
  // empty record.
  if (!settings || settings->audioCDCDTrackUseFileCDTexts())
    if (Ref<XAudioFileRegionWAHDEnvPlayer> p = region.audioCDRegionPlayer())
      if (Ref<XAudioCDTextRecord> r = p->audioCDTextRecord()) return r->copy();
  return settings ? settings->defaultAudioCDCDTextRecord() : makeRef<XAudioCDTextRecord>();
}

// Builds a region that is ready to join but is not yet in the list. Failures leave as CXException,
// so callers need a try block, and a caller whose insert is refused has to dispose the region
// itself.
Ref<XAudioCDAudioRegion> XAudioCDLayout::makeRegion(const Ref<XAudioFile>& file, const XAudioSelection* selection,
                                                    const Ref<CfString>& title) {
  ThrowIf(!file, kCXErrNilP);
  Ref<XAudioCDAudioRegion> r = XAudioCDAudioRegion::initByAudioFile(file, numOfChannels(), numOfInsertEffects());
  ThrowIf(!r || !r->audioCDRegionPlayer(), kCXErrNilP);
  if (selection) r->setStart(selection->start(), selection->length());
  r->audioCDRegionPlayer()->setDocsListController(docsListController());
  if (title) r->setTitle(title->toUTF8());
  readyJoiningRegion(*r);
  return r;
}

// Opens the file, builds the region and passes it to the insert that takes a pause in frames. A
// missing URL or file returns false and leaves error untouched; exceptions become an XError with
// the exception's code.
bool XAudioCDLayout::insertAudioCDRegionByURL(const CfURL* url, int64_t index, int32_t preGap,
                                              const XAudioSelection* selection, const Ref<CfString>& title,
                                              bool insertCDTrack, const XAudioCDTextRecord* record,
                                              Ref<XError>* error) {
  try {
    if (!url || !XFileUtilities::existsOnDisk(url)) return false;
    Ref<XAudioFile> file = openRegionFile(url);
    Ref<XAudioCDAudioRegion> r = makeRegion(file, selection, title);
    // A refused insert records no step.
    if (!isAudioCDRegionCompatible(r.get())) {
      if (error) *error = XError::make(kXAudioCDLayoutErrLocu, kOtherRate);
      r->dispose();
      return false;
    }
    cleanAudioSelection();
    setupUndo(localizedUndoName("Insert AudioCDRegion"), nullptr);
    // preGap is in milliseconds and counts only when the region will not come first; a negative
    // value asks for the default pause. At 44100 Hz, 2000 gives 44100 * 2000 / 1000 = 88200
    // frames. An empty layout takes the rate from the new region.
    uint64_t pause = 0;
    if (numOfAudioCDRegions() == 0)
      pause = firstCDTrackPauseFrameLength(float(r->sampleRate()));
    else if (index == 0)
      pause = firstCDTrackPauseFrameLength(float(audioCDSampleRate()));
    else if (preGap < 0)
      pause = defaultCDTrackPauseFrameLength();
    else
      pause = uint64_t(audioCDSampleRate() * double(preGap) / 1000.0);
    const bool ok = insertAudioCDRegion(r, index, pause, insertCDTrack, record, error);
    broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionByURLAdded, r);
    // Membership in the list decides, not ok: when the region went in but its track could not be
    // split off, ok is false and the region is still in use.
    if (audioCDRegionIndexByID(r->uniqueID()) == kNone) r->dispose();
    return ok;
  } catch (const CXException& e) {
    ReportError("insertAudioCDRegionByURL", e.GetCode());
    if (error) *error = XError::make(e.GetCode(), "Unknown Error");
    return false;
  }
}

// Opens the undo step and chooses the pause; the overload it calls sets up no step of its own, so
// whoever calls that one directly must have done so.
bool XAudioCDLayout::insertAudioCDRegion(const Ref<XAudioCDAudioRegion>& region, int64_t index, Ref<XError>* error) {
  if (!region || !region->audioCDRegionPlayer()) return false;
  setupUndo(localizedUndoName("Insert AudioCDRegion"), nullptr);
  const uint64_t pause =
      index == 0 ? firstCDTrackPauseFrameLength(float(region->sampleRate())) : defaultCDTrackPauseFrameLength();
  return insertAudioCDRegion(region, index, pause, true, nullptr, error);
}

// Puts N in front of the region at index k with g frames of pause, and moves R, the region now at
// k, and what follows to make room. An index outside the list, or an empty list, becomes an
// append. False can also mean that N is in the list but got no track.
bool XAudioCDLayout::insertAudioCDRegion(const Ref<XAudioCDAudioRegion>& n, int64_t k, uint64_t g, bool insertCDTrack,
                                         const XAudioCDTextRecord* given, Ref<XError>* error) {
  cleanAudioSelection();
  const int64_t count = numOfAudioCDRegions();
  if (count == 0 || k < 0 || k >= count) return appendAudioCDRegion(n, g, insertCDTrack, given, error);
  if (!n) return false;
  if (!isAudioCDRegionCompatible(n.get())) {
    if (error) *error = XError::make(kXAudioCDLayoutErrLocu, kOtherRate);
    updateCycleMode();
    return false;
  }
  // Room for the track is checked before the title, the offsets or the list are touched, so a
  // refusal here leaves the regions as they were.
  if (insertCDTrack && useCDTracks() && !roomForCDTrack(error)) {
    updateCycleMode();
    return false;
  }
  n->setTitle(newAudioCDRegionTitle(n->title()));
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(k);
  bool ok = true;
  if (k > 0) {
    Ref<XAudioCDAudioRegion> p = audioCDRegionAtIndex(k - 1);
    // With P at 0 and 1000 long, g = 200 and N 500 long, N lands at 1200 and ends at 1700, which
    // is where R goes unless a pause has to be kept.
    n->setOffset(p->offset() + p->length() + g);
    uint64_t newPosition = n->offset() + n->length();
    Ref<XAudioCDTrack> t = cdTrackAtFrame(r->offset());
    // A track pause lying directly before R is kept between N and R. If R is at 1300 and its
    // track's first frame is 1000, 300 frames are added: 1700 becomes 2000, and the move is 2000 -
    // 1300 = 700.
    if (t && t->cdTrackStart() >= r->offset() && t->cdTrackFirstFrame() < r->offset())
      newPosition += r->offset() - t->cdTrackFirstFrame();
    // N is in the list before R moves: a pause in AUTO mode that the move
    // re-computes then ends at N, not at P across N's place.
    {
      XLockGuard lock(*this);
      regions_.insert(regions_.begin() + k, n);
      updateAudioCDLength();
    }
    // Both positions are made signed before subtracting, because the move can go backwards: an R
    // at 5000 with no pause before it and a new position of 1700 moves by -3300.
    updateAudioCDRegionOffsetsBy(r->uniqueID(), int64_t(newPosition) - int64_t(r->offset()), true);
    // P and R are no longer neighbours, so their facing fades lose their length if they are in
    // mode 1. Fades in other modes keep theirs.
    if (r->fadeInMode() == 1) r->setFadeInLength(0);
    if (p->fadeOutMode() == 1) p->setFadeOutLength(0);
    if (insertCDTrack && useCDTracks()) {
      Ref<XAudioCDTextRecord> record = recordForNewTrack(*n, given);
      Ref<XAudioCDTrack> t2 = splitCDTrack(record.get(), n->offset(), g, error);
      // A failed split does not take N out again; the result turns false and the rest of the
      // insert still runs.
      if (!t2)
        ok = false;
      else
        settleNewTrack(t2.get(), true, g);
    }
  } else {
    // Fetched before the new track goes in at the front, since index 0 means that new track
    // afterwards.
    Ref<XAudioCDTrack> first = cdTrackAtIndex(0);
    n->setOffset(g);
    // The pause g is used twice, before N and again between N and R. With g = 100 and N 500 long,
    // N covers 100 to 600 and R starts at 700.
    updateAudioCDRegionOffsetsBy(r->uniqueID(), int64_t(n->offset() + g + n->length()) - int64_t(r->offset()), true);
    {
      XLockGuard lock(*this);
      regions_.insert(regions_.begin(), n);
      updateAudioCDLength();
    }
    // The old first track is made to start at R's new offset, which leaves the space in front of
    // it for N's track.
    if (first) first->setCdTrackStart(r->offset());
    if (insertCDTrack && useCDTracks()) {
      Ref<XAudioCDTextRecord> record = recordForNewTrack(*n, given);
      // The new first track is built directly instead of being split from an existing one. It gets
      // a locked pause in manual mode, the same state that takeOutAudioCDRegion and
      // moveAudioCDRegion give to a first track.
      Ref<XAudioCDTrack> t = makeRef<XAudioCDTrack>(n->offset(), g, record.get());
      t->setCdTrackPauseLocked(true);
      t->setCdTrackPreGapMode(XAudioCDTrack::kPreGapModeManual);
      t->setAudioCDTrackListener(this);
      initCdTrackID3Tags(t.get());
      {
        XLockGuard lock(*this);
        tracks_.insert(tracks_.begin(), t);
      }
    }
    broadcastMessageToReceivers(kXAudioCDLayoutMustRebuildCDTracks);
  }
  broadcastMessageToReceivers(kXAudioCDLayoutAddAudioCDRegion, {});
  setCurrentAudioCDRegionIndex(k, true, true);
  updateCycleMode();
  return ok;
}

// Appends a region for an open file. An empty result does not prove that the layout is unchanged:
// if the region was added but its track failed, the region stays in the list and is not disposed.
Ref<XAudioCDAudioRegion> XAudioCDLayout::appendAudioCDRegionByAudioFile(const Ref<XAudioFile>& file, int32_t preGap,
                                                                        const XAudioSelection* selection,
                                                                        const Ref<CfString>& title, bool insertCDTrack,
                                                                        const XAudioCDTextRecord* record,
                                                                        Ref<XError>* error) {
  try {
    Ref<XAudioCDAudioRegion> r = makeRegion(file, selection, title);
    uint64_t pause = 0;
    if (numOfAudioCDRegions() == 0)
      pause = firstCDTrackPauseFrameLength(float(r->sampleRate()));
    else if (preGap < 0)
      pause = defaultCDTrackPauseFrameLength();
    else
      pause = uint64_t(audioCDSampleRate() * double(preGap) / 1000.0);
    // Checked here as well as in appendAudioCDRegion, because the undo step must be opened before
    // the append and a file of another rate should not leave one behind.
    if (isAudioCDRegionCompatible(r.get())) setupUndo(localizedUndoName("Insert AudioCDRegion"), nullptr);
    if (!appendAudioCDRegion(r, pause, insertCDTrack, record, error)) {
      if (audioCDRegionIndexByID(r->uniqueID()) == kNone) r->dispose();
      return {};
    }
    broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionByURLAdded, r);
    return r;
  } catch (const CXException& e) {
    ReportError("appendAudioCDRegionByAudioFile", e.GetCode());
    if (error) *error = XError::make(e.GetCode(), "Unknown Error");
    return {};
  }
}

bool XAudioCDLayout::appendAudioCDRegion(const Ref<XAudioCDAudioRegion>& region, Ref<XError>* error) {
  if (!region) {
    ReportError("appendAudioCDRegion - newAudioCDRegion is NIL", kCXErrParam);
    return false;
  }
  setupUndo(localizedUndoName("Insert AudioCDRegion"), nullptr);
  const uint64_t pause = numOfAudioCDRegions() == 0 ? firstCDTrackPauseFrameLength(float(region->sampleRate()))
                                                    : defaultCDTrackPauseFrameLength();
  return appendAudioCDRegion(region, pause, true, nullptr, error);
}

// Adds N after the end of the layout with g frames of pause. Like the matching insert, it expects
// the caller to have set up the undo step.
bool XAudioCDLayout::appendAudioCDRegion(const Ref<XAudioCDAudioRegion>& n, uint64_t g, bool insertCDTrack,
                                         const XAudioCDTextRecord* given, Ref<XError>* error) {
  if (!n) {
    ReportError("appendAudioCDRegion - newAudioCDRegion is NIL", kCXErrParam);
    return false;
  }
  if (!isAudioCDRegionCompatible(n.get())) {
    if (error) *error = XError::make(kXAudioCDLayoutErrLocu, kOtherRateAppend);
    return false;
  }
  // The first region skips this check, since its track is set up from nothing and not split from
  // another one.
  if (insertCDTrack && useCDTracks() && numOfAudioCDRegions() > 0 && !roomForCDTrack(error)) return false;
  n->setTitle(newAudioCDRegionTitle(n->title()));
  bool only = false;
  {
    XLockGuard lock(*this);
    // The offset is taken from the length before N joins: a layout of 10000 frames and a pause of
    // 200 put N at 10200. Updating the length first would count N itself.
    n->setOffset(audioCDLength() + g);
    regions_.push_back(n);
    only = regions_.size() == 1;
    updateAudioCDLength();
  }
  bool ok = true;
  // While CD tracks are in use, the first region gets a track even if the caller asked for none.
  if (useCDTracks() && (insertCDTrack || only)) {
    Ref<XAudioCDTextRecord> record = recordForNewTrack(*n, given);
    Ref<XAudioCDTrack> t;
    if (only) {
      t = setupFirstCDTrack(record.get(), g);
    } else {
      t = splitCDTrack(record.get(), n->offset(), g, error);
      // The split has already been given g as its pause, so only the mode or the lock is settled
      // here.
      if (t) settleNewTrack(t.get(), false, 0);
    }
    if (t) {
      // The title belongs to the append's own undo step, so recording is off while it is set.
      UndoRecordingOff off(*this);
      t->setCdTrackTitle(n->title());
    } else {
      ok = false;
    }
  }
  broadcastMessageToReceivers(kXAudioCDLayoutAddAudioCDRegion, {});
  updateCycleMode();
  setCurrentAudioCDRegionIndex(numOfAudioCDRegions() - 1, true, true);
  return ok;
}

// ---------------------------------------------------------------------------
// Removals

std::vector<Ref<XAudioCDTrack>> XAudioCDLayout::removeAudioCDRegion(uint64_t id, bool shift) {
  return takeOutAudioCDRegion(id, shift, true);
}

// Takes a region out and returns tracks that went with it, so that moveAudioCDRegion can rebuild
// them elsewhere. With shift, the following regions close the gap. With disposeIt false the region
// object stays usable. An unknown ID returns an empty list and changes nothing.
std::vector<Ref<XAudioCDTrack>> XAudioCDLayout::takeOutAudioCDRegion(uint64_t id, bool shift, bool disposeIt) {
  std::vector<Ref<XAudioCDTrack>> removed;
  const int64_t i = audioCDRegionIndexByID(id);
  if (i == kNone) return removed;
  Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
  const uint64_t o = r->offset();
  cleanAudioSelection();
  // The neighbours are fetched by index now, because the index no longer names this region once it
  // has been erased.
  Ref<XAudioCDAudioRegion> p = prevAudioCDRegionByIndex(i);
  Ref<XAudioCDAudioRegion> n = nextAudioCDRegionByIndex(i);
  auto takeOut = [this, &r] {
    XLockGuard lock(*this);
    regions_.erase(std::find(regions_.begin(), regions_.end(), r));
  };
  if (i > 0 && r->length() != 0) {
    uint64_t from = 0, to = 0;
    // The exposed range is looked up by ID, so it has to be read while the region is still in the
    // list.
    audioCDRegionExposedRange(id, &from, &to);
    takeOut();
    removed = removeCDTracksFrom(std::min(o, from), to);
    // The followers move back by the exposed part, not by the region's full length, which would
    // count overlapped frames too: a range of 1000 to 4000 gives a shift of -3000.
    if (shift && n) updateAudioCDRegionOffsetsBy(n->uniqueID(), int64_t(from) - int64_t(to), true);
  } else if (i > 0) {
    takeOut();
    int64_t ti = kNone;
    // A region without length has no range to clear, so at most one track goes: the one starting
    // exactly at its offset, and then only in edit mode 0 or if the track is empty too. That track
    // is not part of the returned list.
    if (isAFrameOnCDTrackStart(o) && cdTrackAtFrame(o, &ti) && (editMode_ == 0 || cdTrackLength(ti) == 0)) {
      {
        XLockGuard lock(*this);
        tracks_[size_t(ti)]->setAudioCDTrackListener(nullptr);
        tracks_.erase(tracks_.begin() + ti);
      }
      broadcastMessageToReceivers(kXAudioCDLayoutRemoveCDTrackMarkers);
    }
  } else if (n) {
    // The first region goes and N becomes first. If N starts a track, the tracks before N's offset
    // are removed. Otherwise the track that covers N is kept, and only those before its start are
    // removed.
    Ref<XAudioCDTrack> t = isAFrameOnCDTrackStart(n->offset());
    const bool startsThere = bool(t);
    if (!t) t = cdTrackAtFrame(n->offset());
    if (t) {
      removed = removeCDTracksFrom(0, startsThere ? n->offset() : t->cdTrackStart());
      // The surviving track becomes the first one, so it takes the first-track pause q and starts
      // at frame q, locked and in manual mode. With shift, N moves to q as well and lines up with
      // it.
      const uint64_t q = firstCDTrackPauseFrameLength(float(audioCDSampleRate()));
      t->setCdTrackStart(q, q);
      t->setCdTrackPauseLocked(true);
      t->setCdTrackPreGapMode(XAudioCDTrack::kPreGapModeManual);
      takeOut();
      if (shift) updateAudioCDRegionOffsetsBy(n->uniqueID(), int64_t(q) - int64_t(n->offset()), true);
    } else {
      takeOut();
      const uint64_t q = firstCDTrackPauseFrameLength(float(audioCDSampleRate()));
      if (shift) updateAudioCDRegionOffsetsBy(n->uniqueID(), int64_t(q) - int64_t(n->offset()), true);
    }
  } else {
    {
      // This was the last region, so the tracks go too. They are swapped into the result under the
      // lock, and their listener is cleared because the caller may keep them after they have left
      // the layout.
      XLockGuard lock(*this);
      regions_.clear();
      removed.swap(tracks_);
    }
    for (auto& t : removed) t->setAudioCDTrackListener(nullptr);
    currentAudioCDRegionIndex_ = kNone;
    currentCDTrackIndex_ = kNone;
    broadcastMessageToReceivers(kXAudioCDLayoutRemoveCDTrackMarkers);
  }
  {
    XLockGuard lock(*this);
    updateAudioCDLength();
  }
  if (n && n->fadeInMode() == 1) n->setFadeInLength(0);
  if (p && p->fadeOutMode() == 1) p->setFadeOutLength(0);
  // Disposed only now, after the last use of the region's data; its offset was saved in o for the
  // jump below.
  if (disposeIt) r->dispose();
  broadcastMessageToReceivers(kXAudioCDLayoutRemoveAudioCDRegion, {});
  if (numOfAudioCDRegions() > 0) setCurrentAudioCDRegionIndex(i > 0 ? i - 1 : 0, true, true);
  // The region's old place may lie past the new end: after removing a last region at 9000 that
  // leaves a length of 8000, the position becomes 8000.
  doGoTo(std::min(o, audioCDLength()));
  return removed;
}

void XAudioCDLayout::removeAudioCDRegion(uint64_t id) {
  if (numOfAudioCDRegions() == 0) {
    showAlert("Sorry, the table is empty", 0, nullptr);
    return;
  }
  if (audioCDRegionIndexByID(id) == kNone) {
    ReportError("XAudioCDLayout removeAudioCDRegion", kCXErrIErr);
    return;
  }
  // The ID is captured, not an index or the object, since the list may change before the alert is
  // answered. The callback looks the ID up again and does nothing, not even an undo step, if it is
  // gone.
  auto remove = [this, id](const CfRef&) { removeAudioCDRegionCallback(id); };
  if (removeConfirmSuppressed_) {
    remove({});
    return;
  }
  showAlert("Do you really wish to remove the selected AudioCDRegion?", 0, "", &removeConfirmSuppressed_, "Remove",
            "Cancel", remove, {});
}

void XAudioCDLayout::removeAudioCDRegionCallback(uint64_t id) {
  if (audioCDRegionIndexByID(id) == kNone) return;
  setupUndo(localizedUndoName("Remove AudioCDRegion"), nullptr);
  removeAudioCDRegion(id, true);
}

void XAudioCDLayout::removeAll() {
  // An empty layout skips the question but still runs the full removal, with its undo step and its
  // message.
  if (isAudioCDLayoutEmpty() || removeAllConfirmSuppressed_) {
    doRemoveAll();
    return;
  }
  showAlert("Do you really wish to remove all AudioCDRegions and CDTracks?", 0, "", &removeAllConfirmSuppressed_,
            "Remove All", "Cancel", [this](const CfRef&) { doRemoveAll(); }, {});
}

void XAudioCDLayout::doRemoveAll() {
  cleanAudioSelection();
  doStop(false);
  doGoTo(0);
  // The undo step is set up while both lists are still full; after the swaps there would be
  // nothing left to bring back.
  setupUndo(localizedUndoName("Remove All Audio Regions"), nullptr);
  std::vector<Ref<XAudioCDAudioRegion>> gone;
  std::vector<Ref<XAudioCDTrack>> goneTracks;
  {
    XLockGuard lock(*this);
    // The lists are swapped out under the lock and the objects are let go afterwards, so the lock
    // is not held while regions are disposed.
    gone.swap(regions_);
    goneTracks.swap(tracks_);
    updateAudioCDLength();
  }
  for (auto& t : goneTracks) t->setAudioCDTrackListener(nullptr);
  disposeRegions(gone);
  currentAudioCDRegionIndex_ = kNone;
  currentCDTrackIndex_ = kNone;
  broadcastMessageToReceivers(kXAudioCDLayoutRemoveAll, {});
}

// ---------------------------------------------------------------------------
// Moves and copies

void XAudioCDLayout::moveAudioCDRegion(int64_t s, int64_t d) {
  const int64_t n = numOfAudioCDRegions();
  if (n == 0 || s < 0 || d < 0) return;
  s = std::min(s, n - 1);
  d = std::min(d, n - 1);
  if (s == d) return;
  setupUndo(localizedUndoName("Change AudioCDRegion order"), nullptr);
  {
    // The single step opened above covers the whole move. Recording stays off for the removals,
    // inserts and track changes inside, which would otherwise be able to add steps of their own.
    UndoRecordingOff off(*this);
    cleanAudioSelection();
    Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(s);
    const uint64_t oldOffset = r->offset();
    // The region that will stand after the moved one. In A B C D, moving 0 to 2 gives B C A D, so
    // it is D at d + 1; moving 3 to 1 gives A D B C, so it is B at d.
    Ref<XAudioCDAudioRegion> follower = audioCDRegionAtIndex(d < s ? d : d + 1);
    Ref<XAudioCDTrack> autoFollower;
    if (follower)
      if (Ref<XAudioCDTrack> t = isAFrameOnCDTrackStart(follower->offset()); t && t->cdTrackPreGapMode() == 1) {
        // AUTO mode is switched off on the follower's track so that its pause is not re-computed
        // from the half-finished order. It goes back on after the tracks have been rebuilt.
        t->setCdTrackPreGapMode(XAudioCDTrack::kPreGapModeManual);
        autoFollower = t;
      }
    // The region object moves: taken out without being disposed.
    const std::vector<Ref<XAudioCDTrack>> removed = takeOutAudioCDRegion(r->uniqueID(), true, false);

    // Away from the front, the region brings along the pause that lay before it: a first frame of
    // 4000 and an old offset of 4300 give 300 frames. If no removed track had such a pause, it is
    // zero.
    uint64_t pause = 0;
    if (d == 0) {
      pause = firstCDTrackPauseFrameLength(float(audioCDSampleRate()));
    } else if (!removed.empty()) {
      const uint64_t first = removed.front()->cdTrackFirstFrame();
      if (first < oldOffset && removed.front()->cdTrackStart() >= oldOffset) pause = oldOffset - first;
    }
    if (r->fadeInMode() == 1) r->setFadeInLength(0);
    if (r->fadeOutMode() == 1) r->setFadeOutLength(0);
    // No track is asked for, because the loop below recreates the old ones with their CD text,
    // lock and mode.
    insertAudioCDRegion(r, d, pause, false, nullptr, nullptr);
    if (useCDTracks()) {
      for (size_t k = 0; k < removed.size(); ++k) {
        const Ref<XAudioCDTrack>& old = removed[k];
        Ref<XAudioCDTrack> t;
        // At the front there is no earlier track to split, so the first one is built directly with
        // the first-track pause.
        if (k == 0 && d == 0) {
          t = makeRef<XAudioCDTrack>(pause, pause, old->audioCDTextRecord().get());
          t->setAudioCDTrackListener(this);
          initCdTrackID3Tags(t.get());
          {
            XLockGuard lock(*this);
            tracks_.insert(tracks_.begin(), t);
          }
          broadcastMessageToReceivers(kXAudioCDLayoutSplitCDTrack);
          t->setCdTrackPauseLocked(true);
          t->setCdTrackPreGapMode(XAudioCDTrack::kPreGapModeManual);
          continue;
        }
        // Tracks keep their distance from the region's start: with an old offset of 1000 and a new
        // one of 5000, a track at 1300 goes to 5300. One that started before the region lands on
        // its offset. The first track of a region that was first goes there in any case.
        const uint64_t at = k == 0 && s == 0
                                ? r->offset()
                                : r->offset() + old->cdTrackStart() - std::min(old->cdTrackStart(), oldOffset);
        // The pause is capped at the track's own start, so it cannot reach below frame 0.
        t = splitCDTrack(old->audioCDTextRecord().get(), at, std::min(old->cdTrackPause(), at), nullptr);
        if (!t) continue;
        t->setCdTrackPauseLocked(old->cdTrackPauseLocked());
        t->setCdTrackPreGapMode(old->cdTrackPreGapMode());
      }
    }
    if (autoFollower) setCdTrackPreGapMode(cdTrackIndex(autoFollower.get()), 1, false);
  }
  setCurrentCDTrackIndex(d, true, true);
}

// Copies the region at s to index d, with a new track that takes over the source track's pause,
// lock and mode. A d at or past the end appends, since k then equals the region count.
void XAudioCDLayout::copyAudioCDRegion(int64_t s, int64_t d) {
  const int64_t n = numOfAudioCDRegions();
  if (n == 0 || s < 0 || d < 0) return;
  cleanAudioSelection();
  Ref<XAudioCDAudioRegion> src = audioCDRegionAtIndex(std::min(s, n - 1));
  Ref<XAudioCDAudioRegion> c = src->copy(audioFileFactory().get());
  if (!c) {
    showAlert(*XError::make(kCXErrIErr, kCopyFailed), nullptr);
    return;
  }
  c->audioCDRegionPlayer()->setDocsListController(docsListController());
  c->setTitle(src->title() + " copy");
  const int64_t k = std::min(n, d);
  Ref<XAudioCDTextRecord> record;
  Ref<XAudioCDTrack> autoTrack;
  if (d < n)
    if (Ref<XAudioCDTrack> t = isAFrameOnCDTrackStart(audioCDRegionAtIndex(k)->offset())) {
      // The CD text comes from the track starting at the destination, not from the source's track.
      // It is copied first, so that changing the title leaves that track's record alone.
      record = t->audioCDTextRecord() ? t->audioCDTextRecord()->copy() : makeRef<XAudioCDTextRecord>();
      record->setCdTextTitle(CfString::fromUTF8(c->title()));
      if (t->cdTrackPreGapMode() == 1) {
        // As in a move, the track after the copy leaves AUTO mode while the insert shifts regions,
        // and gets it back at the end.
        t->setCdTrackPreGapMode(XAudioCDTrack::kPreGapModeManual);
        autoTrack = t;
      }
    }
  uint64_t pause = 0;
  bool locked = defaultCdTrackPreGapIsLocked();
  int64_t mode = defaultCdTrackPreGapModeIsToAUTO() ? 1 : 0;
  Ref<XAudioCDTrack> srcTrack = isAFrameOnCDTrackStart(src->offset());
  if (k == 0) {
    pause = firstCDTrackPauseFrameLength();
  } else if (srcTrack) {
    pause = srcTrack->cdTrackPause();
    locked = srcTrack->cdTrackPauseLocked();
    mode = srcTrack->cdTrackPreGapMode();
  } else {
    pause = defaultCDTrackPauseFrameLength();
  }
  Ref<XError> error;
  if (!insertAudioCDRegion(c, k, pause, true, record.get(), &error)) {
    showAlert(error ? *error : *XError::make(kCXErrIErr, kCopyFailed), nullptr);
  } else if (k > 0 && srcTrack) {
    // The insert has already settled the new track with the class defaults; these calls replace
    // them with the source track's values. A source without a track of its own leaves the defaults
    // in place.
    if (Ref<XAudioCDTrack> t = isAFrameOnCDTrackStart(c->offset())) {
      if (mode == 1) {
        t->setCdTrackPauseLocked(false);
        t->setCdTrackPreGapMode(1);
      } else {
        t->setCdTrackPauseLocked(locked);
        t->setCdTrackPreGapMode(XAudioCDTrack::kPreGapModeManual);
      }
    }
  }
  // An insert can report failure after the copy has joined the list, so the list is asked before
  // disposing.
  if (audioCDRegionIndexByID(c->uniqueID()) == kNone) c->dispose();
  if (autoTrack) setCdTrackPreGapMode(cdTrackIndex(autoTrack.get()), 1, false);
  setCurrentCDTrackIndex(k, true, true);
}

// ---------------------------------------------------------------------------
// Cuts

void XAudioCDLayout::cut(uint64_t f, bool addCDTrack, const XAudioCDTextRecord* record) {
  const std::vector<Ref<XAudioCDAudioRegion>> under = audioCDRegionsListAt(f);
  if (under.empty()) {
    ReportError("cutAudioCDRegion", kCXErrParam);
    return;
  }
  if (under.size() > 1) {
    showAlert("Sorry, it is not possible to cut an overlapping audio region", kXAudioCDLayoutErrLocp, nullptr);
    return;
  }
  if (isAFrameOnPreGap(f)) {
    showAlert("Sorry, it is not possible to cut on a CDTrack PreGap.", kXAudioCDLayoutErrLocq, nullptr);
    return;
  }
  if (Ref<XError> full; addCDTrack && useCDTracks() && !roomForCDTrack(&full)) {
    showAlert(*full, nullptr);
    return;
  }
  // The caller's record is retained, because the alert may be answered after the caller has let go
  // of it.
  Ref<XAudioCDTextRecord> kept =
      record ? Ref<XAudioCDTextRecord>::retain(const_cast<XAudioCDTextRecord*>(record)) : nullptr;
  auto go = [this, f, addCDTrack, kept](const CfRef&) { doCut(f, addCDTrack, kept.get()); };
  // The warning concerns only the default pause, so AUTO mode skips it. It is also skipped once
  // suppressed, or if the pause fits before f.
  if (!cutPreGapWarningSuppressed_ && !defaultCdTrackPreGapModeIsToAUTO() &&
      !isThereSpaceForPreGap(f, defaultCDTrackPauseFrameLength())) {
    showAlert(
        "Warning: it will be not possible to set the default value for the new CDTrack PreGap. Do you wish to "
        "continue?",
        0, "Choosing to Continue, the new CDTrack PreGap will be set to zero secs.", &cutPreGapWarningSuppressed_,
        "Continue", "Cancel", go, {});
    return;
  }
  go({});
}

// Splits the region under f into R, which keeps the front, and a new region N for the rest. The
// conditions from cut are tested again, as an alert may have come between and other callers may
// not have tested them. Returns 0 or the exception's code.
OSStatus XAudioCDLayout::doCut(uint64_t f, bool addCDTrack, const XAudioCDTextRecord* given, const std::string* title) {
  try {
    setupUndo(localizedUndoName("Cut AudioCDRegion"), nullptr);
    const std::vector<Ref<XAudioCDAudioRegion>> under = audioCDRegionsListAt(f);
    ThrowIf(under.empty(), kCXErrParam);
    ThrowIf(under.size() > 1, kXAudioCDLayoutErrLocp);
    ThrowIf(bool(isAFrameOnPreGap(f)), kXAudioCDLayoutErrLocq);
    Ref<XAudioCDAudioRegion> r = under.front();
    const int64_t i = audioCDRegionIndexByID(r->uniqueID());
    // Turns the layout frame into a file frame. A region playing from 1000 and placed at 5000, cut
    // at 7000, gives 1000 + 2000 = 3000. With an end of 9000, R then plays 1000 to 3000 and N
    // plays 3000 to 9000.
    const uint64_t c = r->start() + (f - r->offset());
    ThrowIf(r->end() < c, kCXErrAsrt);
    // A cut on the region's first frame would leave R without length.
    ThrowIf(f == r->offset(), kCXErrAsrt);
    Ref<XAudioFile> file = openRegionFile(r->fileURL().get());
    ThrowIf(!file, kCXErrNilP);
    Ref<XAudioCDAudioRegion> n =
        XAudioCDAudioRegion::initByAudioFile(file, c, r->end() - c, numOfChannels(), numOfInsertEffects());
    ThrowIf(!n || !n->audioCDRegionPlayer(), kCXErrNilP);
    n->audioCDRegionPlayer()->setDocsListController(docsListController());
    // N inherits the fade-out, since it now holds the old end. It must be copied before R's own is
    // reset below.
    n->setFadeOutMode(r->fadeOutMode());
    n->setFadeOutLength(r->fadeOutLength());
    // A fade longer than its piece is shortened to fit and put in mode 0. With a 3000 frame
    // fade-out and 2000 frames left, N fades over 2000. R's fade-in is treated the same way below.
    if (r->fadeOutLength() > n->length()) {
      n->setFadeOutLength(n->length());
      n->setFadeOutMode(0);
    }
    n->setGain(r->gain());
    r->setFadeOutLength(0);
    r->setFadeOutMode(1);
    if (r->fadeInLength() > f - r->offset()) {
      r->setFadeInLength(f - r->offset());
      r->setFadeInMode(0);
    }
    n->setTitle(title ? *title : newAudioCDRegionTitle(r->title()));
    readyJoiningRegion(*n);
    {
      // Shortening R, placing N and inserting it happen under one lock, so a reader that takes the
      // lock cannot find the two overlapping or the tail missing.
      XLockGuard lock(*this);
      r->setEnd(c);
      n->setOffset(f);
      regions_.insert(regions_.begin() + i + 1, n);
      updateAudioCDLength();
    }
    broadcastMessageToReceivers(kXAudioCDLayoutAddAudioCDRegion, {});
    if (addCDTrack && useCDTracks()) {
      Ref<XAudioCDTextRecord> record;
      if (given) {
        record = Ref<XAudioCDTextRecord>::retain(const_cast<XAudioCDTextRecord*>(given));
      } else {
        Ref<XAudioCDTextRecord> fileRecord = r->audioCDRegionPlayer()->audioCDTextRecord();
        record = fileRecord ? fileRecord->copy() : makeRef<XAudioCDTextRecord>();
        record->setCdTextTitle(CfString::fromUTF8(n->title()));
      }
      const uint64_t def = defaultCDTrackPauseFrameLength();
      // The space is measured before the split adds a track start at f. The track is split with no
      // pause, and settleNewTrack then sets the default or zero, unless AUTO mode applies.
      const uint64_t pause = isThereSpaceForPreGap(f, def) ? def : 0;
      if (Ref<XAudioCDTrack> t = splitCDTrack(record.get(), f, 0, nullptr)) settleNewTrack(t.get(), true, pause);
    }
    setCurrentAudioCDRegionIndex(i + 1, true, true);
    return 0;
  } catch (const CXException& e) {
    ReportError("cutAudioCDRegion", e.GetCode());
    return e.GetCode();
  }
}

// ---------------------------------------------------------------------------
// Gain and order

void XAudioCDLayout::normalizeAudioRegion(uint64_t id) {
  if (isAudioCDLayoutEmpty()) {
    showAlert("Sorry, the AudioCD Layout is empty", 0, nullptr);
    return;
  }
  Ref<XAudioCDAudioRegion> r = audioCDRegionByID(id);
  if (!r) return;
  const float factor = regionNormFactor(*r);
  // A zero factor ends here, before an undo step is opened and before the gain could be set to
  // silence.
  if (factor == 0.0f) return;
  setupUndo(localizedUndoName("Normalize AudioCDRegion Gain"), nullptr);
  setAudioCDRegionGain(id, factor);
  broadcastMessageToReceivers(kXAudioCDLayoutAudioCDRegionFadeChanged, r);
}

namespace {
// The objects in the order of the IDs, when the IDs are a permutation of
// the objects' IDs; empty otherwise.
template <class T, class Id>
std::vector<Ref<T>> permuted(const std::vector<Ref<T>>& now, const std::vector<uint64_t>& ids, Id idOf) {
  // Equal sizes, no repeated ID and a match for each one together prove a permutation. For objects
  // 1 2 3, the IDs 3 1 2 pass, while 1 1 2 fails on the repeat and 1 2 4 on the search.
  if (ids.size() != now.size()) return {};
  std::vector<Ref<T>> out;
  std::set<uint64_t> seen;
  for (uint64_t id : ids) {
    if (!seen.insert(id).second) return {};
    auto it = std::find_if(now.begin(), now.end(), [&](const Ref<T>& x) { return idOf(*x) == id; });
    if (it == now.end()) return {};
    out.push_back(*it);
  }
  return out;
}
}  // namespace

// Changes the order of the list and nothing else: offsets stay as they are. A list of the wrong
// size is refused silently, while a repeated or unknown ID is also reported.
bool XAudioCDLayout::reorderAudioCDRegionsListByIDList(const std::vector<uint64_t>& ids) {
  const std::vector<Ref<XAudioCDAudioRegion>> now = audioCDRegionsList();
  if (ids.size() != now.size()) return false;
  std::vector<Ref<XAudioCDAudioRegion>> out =
      permuted(now, ids, [](const XAudioCDAudioRegion& r) { return r.uniqueID(); });
  // permuted returns an empty list both for a failure and for an empty layout, so the current list
  // has to tell the two apart.
  if (out.empty() && !now.empty()) {
    ReportError("ERROR in reorderAudioCDRegionsListByIDList", kCXErrIErr);
    return false;
  }
  XLockGuard lock(*this);
  regions_ = std::move(out);
  return true;
}

bool XAudioCDLayout::reorderCDTrackListByIDList(const std::vector<uint64_t>& ids) {
  const std::vector<Ref<XAudioCDTrack>> now = cdTracksList();
  if (ids.size() != now.size()) return false;
  std::vector<Ref<XAudioCDTrack>> out = permuted(now, ids, [](const XAudioCDTrack& t) { return t.cdTrackUniqueID(); });
  if (out.empty() && !now.empty()) {
    ReportError("ERROR in reorderCDTrackListByIDList", kCXErrIErr);
    return false;
  }
  XLockGuard lock(*this);
  tracks_ = std::move(out);
  return true;
}

// ---------------------------------------------------------------------------
// Following file edits

bool XAudioCDLayout::updateAudioCDRegion(int64_t k) {
  try {
    Ref<XAudioCDAudioRegion> q = audioCDRegionAtIndex(k);
    ThrowIf(!q || q->uniqueID() == 0, kCXErrAsrt);
    const uint64_t id = q->uniqueID();
    const uint64_t h = q->maxRegionEndValue();
    if (q->end() > h) {
      const uint64_t prevOverlap = prevRegionOverlappingLength(k);
      // The first test guards the second: h - start is unsigned and would wrap if the region
      // started past the new end. What remains must at least cover the overlap with the previous
      // region.
      if (q->start() >= h || h - q->start() < prevOverlap) {
        removeAudioCDRegion(id, true);
        return true;
      }
      // w is the negative change of the end: an end of 5000 and a limit of 4000 give -1000.
      // Without an overlap on the right, it is one trim.
      const int64_t w = int64_t(h) - int64_t(q->end());
      const int64_t n = int64_t(nextRegionOverlappingLength(k));
      if (n == 0) {
        trimRight(id, w);
      } else if (int64_t(h - q->start() - prevOverlap) >= int64_t(q->end() - h)) {
        extendRight(id, w);
      } else {
        // The change is split into the overlap and the rest. With start 0, end 5000, limit 2000,
        // no overlap before and 300 after, w is -3000: extendRight gets -300 and trimRight gets
        // -2700.
        extendRight(id, -n);
        if (w + n != 0) trimRight(id, w + n);
      }
    }
    broadcastMessageToReceivers(kXAudioFileRegionPlayerRegionChanged, q);
    return true;
  } catch (const CXException& e) {
    ReportError("updateAudioCDRegion", e.GetCode());
    return false;
  }
}

bool XAudioCDLayout::revertAudioCDRegionByURL(const CfURL* url, bool* didUpdate) {
  bool updated = false;
  try {
    // Runs from the back, because updateAudioCDRegion may remove the region at i; the indexes
    // still to come are lower and keep their meaning.
    for (int64_t i = numOfAudioCDRegions(); i-- > 0;) {
      Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
      Ref<CfURL> u = r ? r->fileURL() : Ref<CfURL>();
      if (!u || !url || u->path() != url->path()) continue;
      ThrowIf(!updateAudioCDRegion(i), kCXErrAsrt);
      updated = true;
    }
    if (updated) {
      cleanProcessorHistory();
      prefillAtPlayback();
      broadcastMessageToReceivers(kXAudioGeneratorUpdateAfterUndoCmd);
    }
  } catch (const CXException& e) {
    ReportError("revertAudioCDRegionByURL", e.GetCode());
    // The flag is passed out on failure too, so a caller can tell that some regions were updated
    // before the error.
    if (didUpdate) *didUpdate = updated;
    return false;
  }
  if (didUpdate) *didUpdate = updated;
  return true;
}

// Anything other than a dictionary with a URL under "url" is ignored, as the casts then give null.
void XAudioCDLayout::audioFilePlayerEditingDone(const CfRef& object) {
  auto* info = dynamic_cast<CfDictionary*>(object.get());
  auto* url = info ? dynamic_cast<CfURL*>(info->objectForKey("url")) : nullptr;
  if (url && isLoadedOnAudioCDLayout(url)) revertAudioCDRegionByURL(url, nullptr);
}

void XAudioCDLayout::replaceProjectAudioFile(const CfRef& object) {
  auto* info = dynamic_cast<CfDictionary*>(object.get());
  Ref<XAudioDocsListController> list = docsListController();
  // Reacts only to this layout's own list controller. The cast to CfObject makes both sides of the
  // comparison the same pointer type.
  if (!info || !list || info->objectForKey("sender") != static_cast<CfObject*>(list.get())) return;
  auto* item = dynamic_cast<XAudioDocsListAudioFileItem*>(info->objectForKey("item"));
  if (!item) return;
  bool updated = false;
  Ref<CfURL> url = item->currentURL();
  revertAudioCDRegionByURL(url.get(), &updated);
  // The flag is used instead of the return value, so the history is also cleaned when the update
  // stopped halfway, and it is kept when no region plays this file.
  if (updated) cleanUndoRedoHistory();
}

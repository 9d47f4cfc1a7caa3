// Easy and Advanced edit modes with the reconfiguration of the CD tracks,
// positions relative to the track or region under the playback position,
// and the checks and removals that follow the project's file list.
#include <algorithm>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFile.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "ui/controls/model/XOutlineViewListController.h"

namespace {
// One suppression flag per direction, handed to showAlert by address, so silencing one warning
// leaves the other in force.
bool gToEasySuppressed = false;
bool gToAdvancedSuppressed = false;

// A null URL on either side counts as different. The comparison is on path text, so two spellings
// of one file do not match.
bool samePath(const Ref<CfURL>& a, const CfURL* b) { return a && b && a->path() == b->path(); }
}  // namespace

// Easy mode needs as many tracks as regions, with track i starting on the offset of region i. The
// loop begins at 1, so the start of the first track is not compared: regions at 0, 1000 and 5000
// with tracks at 150, 1000 and 5000 need nothing, while a second track at 1200 does. A layout
// without regions needs nothing either.
bool XAudioCDLayout::switchingAdvancedToEasyEditModeNeedsToReconfigure() const {
  const int64_t n = numOfAudioCDRegions();
  if (n == 0) return false;
  if (n != numOfCDTracks()) return true;
  for (int64_t i = 1; i < n; ++i)
    if (audioCDRegionAtIndex(i)->offset() != cdTrackStart(i)) return true;
  return false;
}

// Asks first and leaves editMode_ alone; the change itself is made in setEditModeCallback, reached
// from the Continue handler. Cancel passes c, the mode at the time of the request, which the
// callback finds unchanged and answers with a broadcast, so that receivers can show the mode still
// in force.
void XAudioCDLayout::setEditMode(int32_t m) {
  const int32_t c = editMode_;
  if (m == 0 && c == 1) {
    if (!switchingAdvancedToEasyEditModeNeedsToReconfigure()) {
      setEditModeCallback(0);
      return;
    }
    showAlert(
        "Warning: To switch from Advanced to Easy mode, it is necessary to reconfigure CD-Tracks. Do you wish to "
        "continue?",
        0,
        "It might be necessary to reset CD-Texts, delete or move preGap and start markers of CD-Tracks. You "
        "will be able to Undo this action.",
        &gToEasySuppressed, "Continue", "Cancel", [this](const CfRef&) { setEditModeCallback(0); }, {},
        [this, c](const CfRef&) { setEditModeCallback(c); }, {});
    return;
  }
  if (m == 1 && c == 0) {
    showAlert(
        "Warning: To return back to Easy from Advanced mode, it might be necessary to reconfigure CD-Tracks. Do "
        "you wish to continue?",
        0,
        "If you don't need a complex n:m correspondence between AudioCDRegions and CD-Tracks, but instead a "
        "fixed 1:1 correspondence is ok, don't go to Advanced Mode.",
        &gToAdvancedSuppressed, "Continue", "Cancel", [this](const CfRef&) { setEditModeCallback(1); }, {},
        [this, c](const CfRef&) { setEditModeCallback(c); }, {});
    return;
  }
  // Reached when m is already the current mode or names no known one. Nothing changes, but
  // receivers still get the message and can read the real mode back.
  broadcastMessageToReceivers(kXAudioCDLayoutEditModeChanged);
}

void XAudioCDLayout::setEditModeCallback(int32_t n) {
  if (n == editMode_) {
    broadcastMessageToReceivers(kXAudioCDLayoutEditModeChanged);
    return;
  }
  // Advanced mode accepts the tracks as they stand, so the switch needs neither an undo step nor a
  // change of tracks.
  if (n == 1) {
    editMode_ = 1;
    broadcastMessageToReceivers(kXAudioCDLayoutEditModeChanged);
    return;
  }
  if (n != 0) return;
  // Tested again because setEditMode also comes here when no reconfiguration is needed. The undo
  // state is set up before the first track changes and is skipped when none will.
  if (switchingAdvancedToEasyEditModeNeedsToReconfigure()) {
    setupUndo(localizedUndoName("Edit Mode Changes"), nullptr);
    const int64_t regions = numOfAudioCDRegions();
    // With equal counts the track objects are kept and merely moved onto their regions. With
    // different counts tracks are removed and split instead.
    if (regions == numOfCDTracks()) {
      for (int64_t i = 1; i < regions; ++i) {
        Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
        Ref<XAudioCDTrack> t = cdTrackAtIndex(i);
        if (t->cdTrackStart() == r->offset()) continue;
        Ref<XAudioCDAudioRegion> p = prevAudioCDRegionByIndex(i);
        XLockGuard lock(*this);
        // The pause has to fit between the two region offsets. With offsets 1000 and 1100 and a
        // pause of 150 there are 100 frames, so the pause becomes 0 before the start is moved. The
        // unsigned subtraction relies on regions being in offset order.
        if (p && r->offset() - p->offset() < t->cdTrackPause()) t->setCdTrackPause(0);
        t->setCdTrackStart(r->offset());
      }
      broadcastMessageToReceivers(kXAudioCDLayoutMovedCDTrackMarkers);
    } else {
      try {
        std::vector<Ref<XAudioCDTrack>> gone;
        {
          XLockGuard lock(*this);
          // Going backwards keeps the indices still to be visited valid after an erase. The walk
          // stops at 1, so the first track stays even when no region starts on it.
          for (size_t k = tracks_.size(); k-- > 1;) {
            const uint64_t s = tracks_[k]->cdTrackStart();
            bool starts = false;
            for (const auto& r : regions_) starts = starts || r->offset() == s;
            if (starts) continue;
            gone.push_back(tracks_[k]);
            tracks_.erase(tracks_.begin() + int64_t(k));
          }
        }
        // The removed tracks are collected under the lock and detached after it, so one that is
        // still held elsewhere no longer reports to this layout.
        for (auto& t : gone) t->setAudioCDTrackListener(nullptr);
        for (int64_t i = 1; i < regions; ++i) {
          Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
          // A region without a track of its own lies inside an earlier track, which is split at
          // the region's offset. With regions at 0, 1000 and 5000 and tracks at 0 and 1200, the
          // track at 1200 goes, then splits at 1000 and 5000 give three tracks.
          Ref<XAudioCDTrack> t = cdTrackAtFrame(r->offset());
          ThrowIf(!t, kCXErrNilP);
          if (t->cdTrackStart() == r->offset()) continue;
          const uint64_t pause = defaultCDTrackPauseFrameLength();
          // Asked before the split adds a track at this offset. Without room the new track gets a
          // pause of 0.
          const bool room = isThereSpaceForPreGap(r->offset(), pause);
          Ref<XAudioCDTextRecord> record = r->audioCDRegionPlayer()->audioCDTextRecord();
          Ref<XAudioCDTrack> made = splitCDTrack(record.get(), r->offset(), 0, nullptr);
          ThrowIf(!made, kCXErrNilP);
          settleNewTrack(made.get(), true, room ? pause : 0);
        }
      } catch (const CXException& e) {
        ReportError("setEditModeCallback", e.GetCode());
      }
      broadcastMessageToReceivers(kXAudioCDLayoutMustRebuildCDTracks);
    }
    // Moves, removals and splits can change which track lies under the current region, so the
    // current track is looked up again.
    if (Ref<XAudioCDAudioRegion> current = currentAudioCDRegion())
      setCurrentCDTrackIndex(cdTrackIndexAtFrame(current->offset()), true);
  }
  editMode_ = 0;
  // Cursor mode 2 splits a CD track at the end of a drag, which would break the 1:1
  // correspondence, so it is given up here.
  if (cursorMode_ == 2) setCursorMode(0);
  broadcastMessageToReceivers(kXAudioCDLayoutEditModeChanged);
}

// Kind 2 measures from the track, kind 1 from the region, anything else from the start of the
// disc. The output pointers may be null. At position 5000 in a track that starts at 4000 and is
// 3000 long, kind 2 returns 1000 with the range 4000 to 7000.
int64_t XAudioCDLayout::playbackPositionRelativeTo(int32_t kind, std::string* itemName, int64_t* startFrame,
                                                   int64_t* endFrame) {
  const uint64_t position = currentPosition();
  int64_t ti = kNone;
  Ref<XAudioCDTrack> t = cdTrackAtFrame(position, &ti);
  if (itemName) *itemName = t ? t->cdTrackTitle() : "-";
  if (kind == 2) {
    // Without a track the position is returned as it is, and the range outputs keep the caller's
    // values.
    if (!t) return int64_t(position);
    const uint64_t start = t->cdTrackStart();
    if (startFrame) *startFrame = int64_t(start);
    if (endFrame) *endFrame = int64_t(start + cdTrackLength(ti));
    return int64_t(position) - int64_t(start);
  }
  if (kind == 1) {
    const std::vector<Ref<XAudioCDAudioRegion>> under = audioCDRegionsListAt(position);
    if (under.empty()) {
      if (itemName) *itemName = "-";
      if (startFrame) *startFrame = -1;
      if (endFrame) *endFrame = -1;
      return int64_t(position);
    }
    // Where regions overlap, the one that starts first gives the title and the range.
    const Ref<XAudioCDAudioRegion>& r = under.front();
    if (itemName) *itemName = r->title();
    if (startFrame) *startFrame = int64_t(r->offset());
    if (endFrame) *endFrame = int64_t(r->endFrameValue());
    return int64_t(position) - int64_t(r->offset());
  }
  if (startFrame) *startFrame = 0;
  if (endFrame) *endFrame = int64_t(audioCDLength());
  return int64_t(position);
}

void XAudioCDLayout::setDocsListController(const Ref<XAudioDocsListController>& list) {
  XAudioTransportUser::setDocsListController(list);
  // Its title and file name come from the list's project.
  if (Ref<XAudioProjectDocument> project = list ? list->audioProject() : Ref<XAudioProjectDocument>())
    setAudioProject(project);
  // The old observer goes before a new one is added, else one removal would be handled twice. The
  // handler holds a bare this, so the layout must outlive its registration.
  if (removeItemObserver_) NotificationCenter::defaultCenter().removeObserver(removeItemObserver_);
  removeItemObserver_ = 0;
  if (list)
    removeItemObserver_ = NotificationCenter::defaultCenter().addObserver(
        this, kXOutlineViewListControllerRemoveItemNotificationID, nullptr,
        [this](const Notification& n) { docsListControllerRemoveItem(n); });
}

// The observer is registered without an object filter, so removals from other lists arrive too;
// the "sender" entry sorts them out.
void XAudioCDLayout::docsListControllerRemoveItem(const Notification& note) {
  auto* info = dynamic_cast<CfDictionary*>(note.object.get());
  Ref<XAudioDocsListController> list = docsListController();
  if (!info || !list || info->objectForKey("sender") != static_cast<CfObject*>(list.get())) return;
  auto* item = dynamic_cast<XAudioDocsListAudioFileItem*>(info->objectForKey("item"));
  if (!item || numOfAudioCDRegions() == 0) return;
  Ref<CfURL> url = item->currentURL();
  // Backwards, since a removal shifts the indices behind it.
  for (int64_t i = numOfAudioCDRegions(); i-- > 0;) {
    Ref<XAudioCDAudioRegion> r = audioCDRegionAtIndex(i);
    if (r && samePath(r->fileURL(), url.get())) removeAudioCDRegion(r->uniqueID(), true);
  }
  cleanUndoRedoHistory();
}

// Asks for consent and removes nothing itself; the regions go in docsListControllerRemoveItem once
// the list reports the removal. A file no region uses can close without a question.
bool XAudioCDLayout::canClose(const CfURL* url, const CfRef&) {
  int64_t count = 0;
  for (const auto& r : audioCDRegionsList()) count += samePath(r->fileURL(), url);
  if (count == 0) return true;
  if (Ref<XAudioDocsListController> list = docsListController())
    if (Ref<XAudioProjectDocument> project = list->audioProject()) project->switchProjectMainView(2);
  const std::string message =
      count == 1 ? std::string(
                       "There is one AudioCDRegion using that audio file. Do you want to proceed removing "
                       "this AudioCDRegion?")
                 : "There are " + std::to_string(count) +
                       " AudioCDRegions using that audio file. Do you want to proceed removing these AudioCDRegions?";
  const int answer =
      showAlert(message, 0, "It won't be possible to undo this operation", nullptr, "Proceed", "Cancel", {}, {});
  return answer != kAlertSecondButtonReturn;
}

// Answers 0 when the file at n can stand in for the one at o, else the error code; the exceptions
// stay inside. With no regions there is nothing to compare and n is not opened.
OSStatus XAudioCDLayout::checkForReplacingURL(const CfURL* o, const CfURL* n, bool checkRate) const {
  try {
    ThrowIf(!o || !n, kCXErrNilP);
    if (numOfAudioCDRegions() == 0) return 0;
    Ref<XAudioFile> file = const_cast<XAudioCDLayout*>(this)->openRegionFile(n);
    ThrowIf(!file, kCXErrNilP);
    if (checkRate) ThrowIf(double(file->sampleRate()) != sampleRate(), kXAudioCDLayoutErrLocu);
    // The end is a frame in the file, not on the disc. A region reading frames 1000 to 50000 needs
    // a replacement of at least 50000 frames.
    for (const auto& r : audioCDRegionsList())
      if (samePath(r->fileURL(), o)) ThrowIf(r->end() > file->numOfFrames(), kXAudioCDLayoutErrLocv);
    return 0;
  } catch (const CXException& e) {
    ReportError(
        checkRate ? "XAudioCDLayout checkForReplacingURL" : "XAudioCDLayout checkAudioCDRegionLengthForReplacingURL",
        e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioCDLayout::checkForReplacingURL(const CfURL* o, const CfURL* n) const {
  return checkForReplacingURL(o, n, true);
}

// Leaves the sample rate out. A null URL, or with regions present a file that cannot be opened,
// still answers false.
bool XAudioCDLayout::checkAudioCDRegionLengthForReplacingURL(const CfURL* o, const CfURL* n) const {
  return checkForReplacingURL(o, n, false) == 0;
}

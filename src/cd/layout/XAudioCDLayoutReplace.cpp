// Replacing the file a region plays: through the open panel with the
// options view, through the sheet for a file already chosen, by URL (the
// file imported into the project at the layout's rate) and the core that
// puts the new region in the old one's place.
#include <algorithm>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFile.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/layout/XAudioCDLayoutDialogs.h"
#include "cd/layout/XAudioCDLayoutUndoGuard.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XAudioSendsManagerClipboard.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"

namespace {
constexpr const char kNotCompleted[] = "Sorry, it was not possible to complete the operation";
constexpr const char kOtherRate[] =
    "Sorry, the AudioCD Layout does not support audio files having different sample rates";
constexpr const char kOtherRateImport[] =
    "Sorry, the AudioCD Layout accepts audio files only if they have the same sample rate of the ones already loaded.";
constexpr const char kTooShort[] =
    "Sorry, it is not possible to complete the operation, the replacing AudioFile is too short. It causes a conflict "
    "with the overlapping regions on the current AudioCD Layout";
constexpr const char kTooShortHelp[] = "Reduce the overlapping regions with the previous and next Audio Regions.";
constexpr const char kNoDialog[] = "Sorry, this dialog is not available";
// The documents list's code for a file of another rate.
constexpr OSStatus kOtherRateImportCode = 2407;
}  // namespace

// The panel answers through the callback, and the region is looked up by index only then. The
// plug-in window call made before the panel is paired with restoreAllPlugInEditorWindowsState on
// every answer, a cancel included.
void XAudioCDLayout::replaceAudioCDRegion(int64_t index) {
  const auto& panel = XAudioCDLayoutDialogs::shared().replaceByFilePanel;
  if (!panel) {
    showAlert(kNoDialog, kCXErrIErr, nullptr);
    return;
  }
  hideAllPlugInEditorWindows(false);
  // The callback keeps this reference, so the layout stays alive until the panel has answered.
  Ref<XAudioCDLayout> self = Ref<XAudioCDLayout>::retain(this);
  panel("Choose the Audio File:",
        [self, index](int64_t response, const Ref<CfURL>& url, const XAudioCDReplaceOptions& o) {
          if (response == 1 && url) {
            // This branch has the documents list swap the file for the project, the other replaces
            // the one region. Without a list, a region at the index or a matching item, this
            // branch changes nothing.
            if (o.replaceProjectAudioFile) {
              Ref<XAudioCDAudioRegion> r = self->audioCDRegionAtIndex(index);
              Ref<XAudioDocsListController> list = self->docsListController();
              Ref<CfURL> playing = r ? r->fileURL() : Ref<CfURL>();
              Ref<XAudioDocsListAudioFileItem> item =
                  list && playing ? list->audioFileItemByURL(playing.get()) : Ref<XAudioDocsListAudioFileItem>();
              // The regions follow through the list's replacement notice.
              if (item) list->replaceProjectAudioFile(item, url.get(), true, true);
            } else {
              self->replaceAudioCDRegion(index, url.get(), o.keepLength, o.keepCDTexts, o.keepInsertFXs);
            }
          }
          self->restoreAllPlugInEditorWindowsState();
        });
}

// A return of 0 says that the sheet was given the file, not that the region was replaced. The
// callback does that, and it takes 1000 as consent where the open panel gives 1.
OSStatus XAudioCDLayout::replaceAudioCDRegion(int64_t index, const CfURL* url) {
  const auto& sheet = XAudioCDLayoutDialogs::shared().replaceByURLSheet;
  if (!sheet) {
    showAlert(kNoDialog, kCXErrIErr, nullptr);
    return kCXErrIErr;
  }
  if (!url) return kCXErrNilP;
  Ref<XAudioCDLayout> self = Ref<XAudioCDLayout>::retain(this);
  sheet(Ref<CfURL>::retain(const_cast<CfURL*>(url)),
        [self, index](int64_t response, const Ref<CfURL>& chosen, const XAudioCDReplaceOptions& o) {
          if (response == 1000 && chosen)
            self->replaceAudioCDRegion(index, chosen.get(), o.keepLength, o.keepCDTexts, o.keepInsertFXs);
        });
  return 0;
}

// Turns a file into a region and hands it to the core below. The import comes first because the
// new region has to play the project's file at the disc's rate. An index without a region ends the
// call without an alert.
void XAudioCDLayout::replaceAudioCDRegion(int64_t index, const CfURL* url, bool keepLen, bool keepCDTexts,
                                          bool keepInsertFXs) {
  try {
    ThrowIf(!url, kCXErrNilP);
    Ref<XError> error;
    Ref<CfURL> imported;
    if (Ref<XAudioDocsListController> list = docsListController())
      imported = list->importAudioFileIntoProject(url, float(audioCDSampleRate()), &error);
    else if (XFileUtilities::existsOnDisk(url))
      imported = Ref<CfURL>::retain(const_cast<CfURL*>(url));  // a layout outside a project plays the file itself
    // A refusal for the sample rate gets its own wording, another error is shown as it came, and a
    // failure that left no error, such as a file not on disk, gets the general text.
    if (!imported) {
      if (error && error->code() == kOtherRateImportCode)
        showAlert(kOtherRateImport, kXAudioCDLayoutErrLocu, nullptr);
      else if (error)
        showAlert(*error, nullptr);
      else
        showAlert(kNotCompleted, kCXErrIErr, nullptr);
      return;
    }
    Ref<XAudioCDAudioRegion> old = audioCDRegionAtIndex(index);
    if (!old) return;
    Ref<XAudioFile> file = openRegionFile(imported.get());
    ThrowIf(!file, kCXErrNilP);
    Ref<XAudioCDAudioRegion> n = makeRegion(file, nullptr, {});
    // copySettingsTo can overwrite the title, so the new region's own title is read before it and
    // set back after it.
    const std::string title = n->title();
    old->copySettingsTo(n.get());
    n->setTitle(title);
    replaceAudioCDRegion(index, n, keepLen, keepCDTexts, keepInsertFXs);
  } catch (const CXException& e) {
    ReportError("replaceAudioCDRegion", e.GetCode());
    showAlert(kNotCompleted, kXAudioCDLayoutErrReplace, nullptr);
  }
}

// The refusals come before setupUndo and before the region list is touched, so a rejected file
// leaves no undo step and the old region in place. n must already have a player.
void XAudioCDLayout::replaceAudioCDRegion(int64_t k, const Ref<XAudioCDAudioRegion>& n, bool keepLen, bool keepCDTexts,
                                          bool keepInsertFXs) {
  try {
    cleanAudioSelection();
    if (isAudioCDLayoutEmpty() || k < 0 || k >= numOfAudioCDRegions()) {
      showAlert(kNotCompleted, kXAudioCDLayoutErrReplace, nullptr);
      return;
    }
    Ref<XAudioCDAudioRegion> o = audioCDRegionAtIndex(k);
    ThrowIf(!o || !n || !n->audioCDRegionPlayer(), kCXErrNilP);
    const uint64_t offset = o->offset(), lo = o->length(), ln = n->length();
    if (keepInsertFXs) {
      Ref<XAudioSendsManager> from =
          o->audioCDRegionPlayer() ? o->audioCDRegionPlayer()->audioSendsManager() : Ref<XAudioSendsManager>();
      Ref<XAudioSendsManager> to = n->audioCDRegionPlayer()->audioSendsManager();
      if (from && to) {
        auto clipboard = makeRef<XAudioSendsManagerClipboard>();
        from->copyPresetToClipboard(*clipboard);
        to->pastePresetFromClipboard(*clipboard);
      }
    }
    // Looked up while the old region is still in place, since later shifts could move the track.
    // It is null when no CD track starts with this region, and then no CD-Text is taken over.
    Ref<XAudioCDTrack> t = isAFrameOnCDTrackStart(offset);
    if (audioCDSampleRate() != n->sampleRate()) {
      showAlert(kOtherRate, kXAudioCDLayoutErrReplace, nullptr);
      return;
    }
    // A shorter file must still cover the overlaps on both sides. With an old length of 1000 and
    // overlaps of 200 and 150, a file of 300 frames is refused and one of 400 passes.
    const uint64_t overlaps = prevRegionOverlappingLength(k) + nextRegionOverlappingLength(k);
    if (ln < lo && ln < overlaps) {
      showAlert(kTooShort, kXAudioCDLayoutErrReplace, kTooShortHelp, nullptr);
      return;
    }
    if (!isPlaying()) doGoTo(offset);
    setupUndo(localizedUndoName("Replace AudioRegion"), nullptr);
    n->setOffset(offset);
    // A longer file first fills exactly the old slot. For 1500 frames over 1000 it enters with
    // 1000, and trimRight gets the other 500 below unless the length is kept.
    if (ln > lo) n->setLength(lo);
    readyJoiningRegion(*n);
    {
      // The swap and the new length happen under one lock, so a thread that takes it does not see
      // one without the other.
      XLockGuard lock(*this);
      regions_[size_t(k)] = n;
      updateAudioCDLength();
    }
    o->dispose();
    // The edits that follow belong to the step opened above, so none of them may record a step of
    // its own.
    UndoRecordingOff off(*this);
    if (ln > lo && !keepLen) {
      trimRight(n->uniqueID(), int64_t(ln - lo));
    } else if (ln < lo) {
      const uint64_t d = lo - ln;
      Ref<XAudioCDAudioRegion> x = nextAudioCDRegionByIndex(k);
      if (keepLen) {
        // Stops at zero, as the lengths are unsigned: a fade of 300 with d at 500 becomes 0
        // instead of wrapping round.
        auto shorter = [d](uint64_t length) { return length > d ? length - d : 0; };
        if (n->fadeOutMode() == 1) n->setFadeOutLength(shorter(n->fadeOutLength()));
        if (x && x->fadeInMode() == 1) x->setFadeInLength(shorter(x->fadeInLength()));
        Ref<XAudioCDTrack> xt = x ? isAFrameOnCDTrackStart(x->offset()) : Ref<XAudioCDTrack>();
        // The gap before the next track has grown. A locked pause keeps its length by leaving
        // AUTO; an unlocked one takes the new gap, so a region at 2000 after an end at 1800 gives
        // 200, and an overlap gives 0.
        if (xt && xt->cdTrackPreGapMode() == XAudioCDTrack::kPreGapModeAuto) {
          if (xt->cdTrackPauseLocked()) {
            xt->setCdTrackPreGapMode(XAudioCDTrack::kPreGapModeManual);
          } else {
            xt->setCdTrackPauseLocked(false);
            const uint64_t nEnd = n->endFrameValue();
            xt->setCdTrackStart(xt->cdTrackStart(), x->offset() > nEnd ? x->offset() - nEnd : 0);
          }
        }
      } else if (x) {
        // Closes the gap: a file of 700 in a slot of 1000 moves the next region 300 frames
        // earlier.
        shiftAudioCDRegion(x->uniqueID(), -int64_t(d), true);
      }
    }
    if (!keepCDTexts && t) {
      if (Ref<XAudioCDTextRecord> record = n->audioCDRegionPlayer()->audioCDTextRecord()) {
        t->setAudioCDTextRecord(record->copy());
        broadcastMessageToReceivers(kXAudioCDLayoutCDTrackCDTextRecordChanged, t);
      }
    }
    cleanProcessorHistory();
    prefillAtPlayback();
    {
      XLockGuard lock(*this);
      updateAudioCDLength();
    }
    broadcastMessageToReceivers(kXAudioCDLayoutReplaceAudioCDRegion, n);
  } catch (const CXException& e) {
    ReportError("replaceAudioCDRegion", e.GetCode());
    showAlert(kNotCompleted, kXAudioCDLayoutErrReplace, nullptr);
  }
}

// Covers the player of the current region and the transport's own windows; other regions are not
// visited. restoreAllPlugInEditorWindowsState goes through the same two in the same order.
void XAudioCDLayout::hideAllPlugInEditorWindows(bool hide) {
  if (Ref<XAudioCDAudioRegion> r = currentAudioCDRegion())
    if (Ref<XAudioFileRegionWAHDEnvPlayer> p = r->audioCDRegionPlayer()) p->hideAllPlugInEditorWindows(hide);
  XAudioTransportUser::hideAllPlugInEditorWindows(hide);
}

void XAudioCDLayout::restoreAllPlugInEditorWindowsState() {
  if (Ref<XAudioCDAudioRegion> r = currentAudioCDRegion())
    if (Ref<XAudioFileRegionWAHDEnvPlayer> p = r->audioCDRegionPlayer()) p->restoreAllPlugInEditorWindowsState();
  XAudioTransportUser::restoreAllPlugInEditorWindowsState();
}

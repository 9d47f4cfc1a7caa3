// The sheet commands that measure before they change anything: peak and
// RMS, normalize-to, the tempo from counted beats and the loop by beats.
// Each opens its sheet through the dialog maker the editor GUI installs;
// the completion acts only on OK and always empties the dialog's slot.
#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileStatistcs.h"
#include "audiofile/XAudioSelection.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "core/XUtilities.h"
#include "editing/XAudioFileProcessor.h"
#include "midi/XMIDIClockGenerator.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFilePlayerDialogSlot.h"

namespace {

// The code reported when detectBPM() is asked to set the master clock and there is none.
constexpr OSStatus kNoTempoClock = kCXErrNilP;

}  // namespace

// Accepts a null controller and does nothing with it. The second argument is unused.
void XAudioFilePlayer::XAudioFileProcessorPrmsDLGEndSheet(XAudioFilePlayerProcessorPrmsDLG* controller, int64_t) {
  if (controller) controller->endSheet();
}

// ---------------------------------------------------------------------------
// Peak and RMS, normalize-to

void XAudioFilePlayer::findPeakAndRMS() {
  try {
    if (!audioFile_) return;
    doStop(false);
    Ref<XAudioFilePlayerProcessorRMSDLG> d = dialogInSlot(rmsDLG_, "XAudioFilePlayerProcessorRMSDLG", this);
    if (!d) return;
    Ref<XAudioFileStatistcs> stats = makeRef<XAudioFileStatistcs>();
    // The measuring is done before the sheet opens. If it fails, the slot must be emptied here,
    // because the completion that normally does so will never run.
    if (XAudioFileProcessor::statistics(audioFile_.get(), audioSelectionToProcess().get(), stats.get()) != 0) {
      rmsDLG_ = {};
      return;
    }
    d->setPrms(stats, float(sampleRate()));
    // Hidden only after every early return is past, since the completion is what brings the
    // windows back.
    hideToolAndPluginWindows();
    // The closure holds the player, the dialog and the statistics, so they stay alive until the
    // sheet ends, even if others let go of them meanwhile.
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    d->beginSheet([self, d, stats] {
      if (d->response() == kXSheetResponseOK && d->addGenericMarker()) {
        // The undo step is made only when a marker will really be added, so closing the sheet
        // without one leaves no undo entry behind.
        self->setupUndo(localizedUndoName("Add Generic Marker"), nullptr);
        self->addGenericMarkerAt(stats->firstPeakValuePosition());
      }
      // Outside the if, so that Cancel restores the windows and empties the slot as well.
      self->restoreAllPlugInEditorWindowsState();
      self->rmsDLG_ = {};
    });
  } catch (const CXException& e) {
    ReportError("findPeakAndRMS", e.GetCode());
  }
}

void XAudioFilePlayer::normalizeTo() {
  try {
    if (!audioFile_) return;
    doStop(false);
    Ref<XAudioFilePlayerProcessorNormalizeToDLG> d =
        dialogInSlot(normalizeToDLG_, "XAudioFilePlayerProcessorNormalizeToDLG", this);
    if (!d) return;
    Ref<XAudioFileStatistcs> stats = makeRef<XAudioFileStatistcs>();
    if (XAudioFileProcessor::statistics(audioFile_.get(), audioSelectionToProcess().get(), stats.get()) != 0) {
      // As in findPeakAndRMS(), no sheet will open after this, so the slot is emptied by hand.
      normalizeToDLG_ = {};
      return;
    }
    d->setPrms(stats, float(sampleRate()));
    hideToolAndPluginWindows();
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    d->beginSheet([self, d, stats] {
      // A level at or below -96 dB would normalize to a peak of 0, that is
      // silence: the sheet refuses it, and so does this.
      if (d->response() == kXSheetResponseOK &&
          XAudioFilePlayerProcessorNormalizeToDLG::isNormalizeTarget(d->normalizeTodBValue())) {
        if (d->addGenericMarker()) self->addGenericMarkerAt(stats->firstPeakValuePosition());
        // The sheet works in dB, but normalizeTo() takes a linear peak, the same scale on which
        // "normalize:" passes 1.0.
        const double peak = XNumericalUtilities::gainSliderDBToAmp(d->normalizeTodBValue());
        self->normalizeTo(self->audioSelectionToProcess().get(), peak);
      }
      self->restoreToolAndPluginWindows();
      self->normalizeToDLG_ = {};
    });
  } catch (const CXException& e) {
    ReportError("normalizeTo", e.GetCode());
  }
}

// ---------------------------------------------------------------------------
// Tempo

void XAudioFilePlayer::detectBPM(const XAudioSelection* selection) {
  try {
    doStop(false);
    // A null selection stands for the whole file over all channels. A given one is copied, so the
    // caller's object is left alone.
    Ref<XAudioSelection> s = selection ? selection->copy() : makeRef<XAudioSelection>(-1, 0, numOfFrames());
    Ref<XAudioFilePlayerProcessorDetectBPMDLG> d =
        dialogInSlot(detectBPMDLG_, "XAudioFilePlayerProcessorDetectBPMDLG", this);
    if (!d) return;
    // Only the length matters for a tempo, so the sheet isn't told where the range starts.
    d->setPrms(s->length(), float(sampleRate()));
    hideToolAndPluginWindows();
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    d->beginSheet([self, d] {
      // A tempo of 0 (no frames, no beats) or one past a float is no tempo.
      if (d->response() == kXSheetResponseOK && d->isBpmValueValid()) {
        // Stored in the player first; the master clock below then gets the player's value, not the
        // dialog's, so the two agree.
        self->setBpmTempo(d->bpmValue());
        if (d->setAsMasterClockBPMValue()) {
          if (Ref<XMIDIClockGenerator> clock = XMIDIClockGenerator::sharedXMIDIClockGenerator()) {
            clock->setCurrentBPM(double(self->bpmTempo()));
          } else {
            // A missing clock is logged and reported, but the player keeps the tempo just set.
            SystemLogf("[XAudioFilePlayer detectBPM] there is no tempo clock to take %.3f BPM",
                       double(self->bpmTempo()));
            ReportError("XAudioFilePlayer detectBPM setCurrentBPM", kNoTempoClock);
          }
        }
      }
      self->restoreAllPlugInEditorWindowsState();
      self->detectBPMDLG_ = {};
    });
  } catch (const CXException& e) {
    ReportError("detectBPM", e.GetCode());
  }
}

void XAudioFilePlayer::loopByBPM() {
  try {
    doStop(false);
    Ref<XAudioFilePlayerProcessorLoopByBPMDLG> d =
        dialogInSlot(loopByBPMDLG_, "XAudioFilePlayerProcessorLoopByBPMDLG", this);
    if (!d) return;
    // The sheet starts from the player's current tempo, and OK writes the chosen one back, even if
    // the loop is then refused.
    d->setBpmValue(bpmTempo());
    hideToolAndPluginWindows();
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    d->beginSheet([self, d] {
      if (d->response() == kXSheetResponseOK) {
        self->setBpmTempo(d->bpmValue());
        const int64_t beats = d->totNumOfBeats();
        // The count is clamped before it is narrowed to 32 bits. A negative count becomes 0, and
        // 4294967296 becomes 4294967295, where a bare cast would wrap it to 0.
        const uint32_t countedBeats = beats > 0 ? uint32_t(std::min<int64_t>(beats, UINT32_MAX)) : 0;
        // The beats are turned into frames: 4 beats at 120 BPM last 2 seconds, which is 88200
        // frames at 44100 Hz.
        const uint64_t length =
            uint64_t(XUtilities::bpmToFrames(self->sampleRate(), countedBeats, double(self->bpmTempo())));
        const uint64_t n = self->numOfFrames();
        // No beats means no length: the loop stays as it was and no alert is shown.
        if (length > 0) {
          // The start stays 0 unless the sheet asks for the playback position or the end of the
          // file. For the end, 100000 frames and a length of 88200 give 99999 - 88200 = 11799. The
          // tests on n keep the unsigned subtraction from wrapping in an empty file or with a loop
          // that is too long, and fall back to 0.
          uint64_t start = 0;
          if (d->loopAtID() == kXLoopAtPlayback)
            start = self->playbackPosition();
          else if (d->loopAtID() == kXLoopBeforeFileEnd)
            start = n > 0 && length < n - 1 ? n - 1 - length : 0;
          // The loop's end must stay below the frame count. In the example above 11799 + 88200 =
          // 99999 passes, while a loop as long as the whole file is refused with the alert.
          if (start + length < n) {
            // Recorded just before the loop changes and only when it will, so a refused length
            // adds no undo step.
            self->setupUndo(localizedUndoName("Set Loop"), nullptr);
            self->setAudioLoop(true, start, length);
          } else {
            showAppAlert(LocalizedString({},
                                         "Sorry, it is not possible to complete the operation: the loop length "
                                         "exceeds the audio file length",
                                         ""),
                         0);
          }
        }
      }
      // Reached after Cancel, a refused length and a set loop alike.
      self->restoreAllPlugInEditorWindowsState();
      self->loopByBPMDLG_ = {};
    });
  } catch (const CXException& e) {
    ReportError("loopByBPM", e.GetCode());
  }
}

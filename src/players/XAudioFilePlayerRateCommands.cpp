// The commands that change the file's sample rate, speed, pitch or length:
// resampling (sheet and direct), speed and pitch together, pitch shift, time
// stretch and the turntable-speed correction. The effect-based ones preview
// through their effect on a preview player and render it into the file on
// OK. Main thread only.
#include <algorithm>
#include <cmath>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditableAudioFile.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "dsp/XSineWaveGenerator.h"
#include "editing/XAudioFileProcessor.h"
#include "effects/XBREVEffectAUPitchShifter.h"
#include "effects/XBREVEffectAUTimeStretcher.h"
#include "effects/XBREVEffectPitchChangerByRPM.h"
#include "platform/corefoundation/CfArray.h"
#include "players/XAudioFilePlayer.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "players/XAudioFilePlayerProjectLink.h"

namespace {

// What the direct resample answers when the list does not let the rate change. Being non-zero, it
// also keeps the RPM command from relabelling the file.
constexpr OSStatus kSampleRateRefused = FourCharCode("Locq");
// The rates a temporary file can be made at.
constexpr float kMinSampleRate = 1.0f;
// The largest float below 2^32; the next one up is 2^32 itself, which a 32-bit unsigned integer
// cannot hold.
constexpr float kMaxSampleRate = 4294967040.0f;
constexpr int64_t kRPMResampleQuality = 3;

// The RPM sheet's engine switch as that sheet last closed; main thread only.
bool gUseHDEngineForRendering = false;

}  // namespace

// ---------------------------------------------------------------------------
// Resample

OSStatus XAudioFilePlayer::resample() {
  try {
    doStop(true);
    XAudioFilePlayerProjectLink* list = docsListLink();
    // Without a link, or when the list refuses, the command ends with 0 and no sheet opens.
    if (!list || !list->canChangeSampleRate(*this, audioFileURL().get())) return 0;
    Ref<XAudioFileProcessorResampleDLG> d =
        XAudioFilePlayerProcessorPrmsDLG::dialogInSlot(resampleDLG_, "XAudioFileProcessorResampleDLG", this);
    if (!d) return kCXErrNilP;
    hideToolAndPluginWindows();
    // The completion holds the player and the dialog, so both outlive this call and stay valid
    // until the sheet ends.
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    d->beginSheet([self, d] {
      if (d->response() == kXSheetResponseOK) {
        // The undo state has to be taken before the resample replaces the audio; the overload
        // called next sets up none itself.
        self->setupUndo(localizedUndoName("Resample"), editUndoUserData(true).get());
        self->resample(float(d->newSampleRate()), d->algorithmQuality());
        self->notifyEditingDone();
      }
      self->restoreToolAndPluginWindows();
      self->resampleDLG_ = {};
    });
    return 0;
  } catch (const CXException& e) {
    ReportError("resample", e.GetCode());
    return e.GetCode();
  }
}

// Converts into a temporary file and puts that in place of the whole range once the conversion has
// returned 0. Callers that want the change undoable set up the undo first.
OSStatus XAudioFilePlayer::resample(float newSampleRate, int64_t qualityID) {
  if (!editableAudioFile()) return kCXErrIErr;
  OSStatus code = 0;
  try {
    // Measured before the replace, so the range covers the old length.
    Ref<XAudioSelection> whole = makeRef<XAudioSelection>(-1, 0, numOfFrames());
    // Below 1 Hz the whole-hertz rate of the destination would be 0.
    ThrowIf(!(newSampleRate >= kMinSampleRate && newSampleRate <= kMaxSampleRate), kCXErrParam);
    // Without a link the rate may change freely. A refusal returns from here and so skips the
    // notice and the error report at the end.
    if (XAudioFilePlayerProjectLink* list = docsListLink();
        list && !list->canChangeSampleRate(*this, audioFileURL().get()))
      return kSampleRateRefused;
    cleanAudioSelection();
    Ref<XPhysicalAudioFile> source = audioFile_->physicalFile();
    ThrowIfNil(source.get());
    // A fractional rate is cut, not rounded: 44100.7 becomes 44100.
    const double newRate = std::trunc(double(newSampleRate));
    Ref<XPhysicalAudioFile> temp = prepareAudioFileForProcessing(newRate);
    ThrowIfNil(temp.get());
    code = XAudioFileProcessor::resample(source.get(), temp.get(), qualityID);
    ThrowIf(code != 0, code);
    // The converter works between whole-hertz rates: so do the times.
    const double ratio = newRate / std::trunc(double(source->sampleRate()));
    Ref<XAudioFile> result = makeRef<XAudioFile>(temp);
    code = replace(whole.get(), result.get(), false, false);
    ThrowIf(code != 0, code);
    setSampleRate(newRate);
    // Must follow the replace, because the scaled positions are clipped to the new number of
    // frames.
    scaleTimelineByRate(ratio);
  } catch (const CXException& e) {
    code = e.GetCode();
  }
  // Reached after success and after a caught failure alike.
  notifyEditingDone();
  if (code != 0) ReportError("resample", code);
  return code;
}

// Moves markers, regions and the loop to the same moments in the resampled file. From 44100 to
// 48000 Hz the ratio is about 1.088, so a marker at frame 44100 goes to 48000.
void XAudioFilePlayer::scaleTimelineByRate(double ratio) {
  const uint64_t n = numOfFrames();
  // Rounding can carry a position near the end past the last frame, hence the limit to n.
  auto scaled = [ratio, n](uint64_t x) { return std::min<uint64_t>(n, uint64_t(std::llround(double(x) * ratio))); };
  if (Ref<CfArray> markers = genericMarkersList())
    for (size_t i = 0; i < markers->count(); ++i)
      if (auto* m = dynamic_cast<XAudioMarker*>(markers->objectAt(i))) m->setPosition(scaled(m->position()));
  if (Ref<CfArray> regions = audioFileRegionsList())
    for (size_t i = 0; i < regions->count(); ++i)
      if (auto* r = dynamic_cast<XAudioRegion*>(regions->objectAt(i))) {
        // Both ends are scaled and the length is their difference, so the end lands where a marker
        // on that frame would. At ratio 0.5, ends 1 and 3 become 1 and 2, giving length 1.
        const uint64_t s = scaled(r->start()), e = scaled(r->end());
        r->setStart(s);
        r->setLength(e - s);
      }
  if (Ref<XAudioLoop> l = audioLoop()) {
    const uint64_t s = scaled(l->loopStart()), e = scaled(l->loopEnd());
    l->setLoop(s, e - s, l->loopType());
  }
  // These refreshes come after the moves, since they work from the new positions.
  updateAudioLoop();
  updateNumOfSelectedGenericMarkers();
  updateNumOfSelectedAudioFileRegions();
  // The cycle follows the loop or the whole file again.
  updateCycleMode();
}

// ---------------------------------------------------------------------------
// Speed and pitch, pitch shift, time stretch

OSStatus XAudioFilePlayer::openEffectPreviewSheet(const Ref<XAudioFilePlayerProcessorPrmsDLG>& d,
                                                  const Ref<XAudioIOProcessor>& effect,
                                                  std::function<void()> afterRender, std::function<void()> emptySlot) {
  // Shared by the speed, pitch and stretch commands. It returns once the sheet is up; the render
  // happens later, in the completion. afterRender runs after a successful render, emptySlot on
  // both OK and Cancel and when no preview can be made.
  Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
  // Without a selection the preview plays the whole file.
  Ref<XAudioSelection> previewed = isThereAudioSelection() ? audioSelectionToProcess() : Ref<XAudioSelection>();
  // The preview and the final render use the same effect object, so what the user set while
  // listening is what goes into the file.
  Ref<XEffectPreviewAudioFilePlayer> preview = XEffectPreviewAudioFilePlayer::init(self, previewed.get(), effect);
  if (!preview) {
    emptySlot();
    return kCXErrNilP;
  }
  d->setEffectPreviewAudioFilePlayer(preview);
  hideToolAndPluginWindows();
  // The callbacks capture the player as a bare pointer; the self held here keeps it valid for
  // them.
  self->beginSheetTakingKeys(
      d.get(), [self, d, preview, effect, afterRender = std::move(afterRender), emptySlot = std::move(emptySlot)] {
        // The preview must stop pulling audio through the effect before the render uses it.
        preview->doStop();
        // The tests run left to right: Cancel renders nothing, and a render that returns an error
        // skips afterRender.
        if (d->response() == kXSheetResponseOK &&
            self->processAudioEffect(self->audioSelectionToProcess().get(), effect.get()) == 0 && afterRender)
          afterRender();
        emptySlot();
        self->restoreToolAndPluginWindows();
      });
  return 0;
}

OSStatus XAudioFilePlayer::speedPitchChange() {
  try {
    doStop(false);
    if (!projectAllowsLengthChange()) return 0;
    Ref<XAudioFilePlayerProcessorSpeedPitchChangeDLG> d = XAudioFilePlayerProcessorPrmsDLG::dialogInSlot(
        speedPitchChangeDLG_, "XAudioFilePlayerProcessorSpeedPitchChangeDLG", this);
    if (!d) return kCXErrNilP;
    Ref<XBREVEffectPitchChanger> effect = makeRef<XBREVEffectPitchChanger>(audioFileNumOfChannels());
    return openEffectPreviewSheet(d, effect, {}, [this] { speedPitchChangeDLG_ = {}; });
  } catch (const CXException& e) {
    // Emptied after a failure too, so the next call makes a new dialog instead of reusing a
    // half-prepared one.
    speedPitchChangeDLG_ = {};
    ReportError("speedPitchChange", e.GetCode());
    return e.GetCode();
  }
}

// Does not ask whether the length may change, as a pitch shift keeps the duration.
OSStatus XAudioFilePlayer::pitchShifting() {
  try {
    doStop(false);
    Ref<XAudioFilePlayerProcessorFreqShifterDLG> d = XAudioFilePlayerProcessorPrmsDLG::dialogInSlot(
        freqShifterDLG_, "XAudioFilePlayerProcessorFreqShifterDLG", this);
    if (!d) return kCXErrNilP;
    Ref<XBREVEffectAUPitchShifter> effect =
        makeRef<XBREVEffectAUPitchShifter>(audioFileNumOfChannels(), float(audioFileSampleRate()));
    return openEffectPreviewSheet(d, effect, {}, [this] { freqShifterDLG_ = {}; });
  } catch (const CXException& e) {
    freqShifterDLG_ = {};
    ReportError("pitchShifting", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFilePlayer::timeStretching() {
  try {
    doStop(false);
    if (!projectAllowsLengthChange()) return 0;
    Ref<XAudioFilePlayerProcessorTimeStretcherDLG> d = XAudioFilePlayerProcessorPrmsDLG::dialogInSlot(
        timeStretcherDLG_, "XAudioFilePlayerProcessorTimeStretcherDLG", this);
    if (!d) return kCXErrNilP;
    const float rate = float(audioFileSampleRate());
    Ref<XBREVEffectAUTimeStretcher> effect = makeRef<XBREVEffectAUTimeStretcher>(audioFileNumOfChannels(), rate);
    // Set before the sheet gets the preview, because the dialog takes this tempo as its source
    // tempo at that point.
    effect->setBpmTempo(bpmTempo());
    effect->setSourceSampleRate(rate);
    // The dialog divides this length by the rate to show the new number of frames.
    effect->setSourceFrameLength(audioSelectionToProcess()->length());
    // The file's tempo follows the stretch, once it is in the file.
    auto takeTempo = [this, effect] { setBpmTempo(effect->bpmTempo()); };
    return openEffectPreviewSheet(d, effect, takeTempo, [this] { timeStretcherDLG_ = {}; });
  } catch (const CXException& e) {
    timeStretcherDLG_ = {};
    ReportError("timeStretching", e.GetCode());
    return e.GetCode();
  }
}

// ---------------------------------------------------------------------------
// Turntable speed

OSStatus XAudioFilePlayer::adjustSpeedByRPM() {
  try {
    doStop(false);
    if (!projectAllowsLengthChange()) return 0;
    Ref<XAudioFilePlayerProcessorSetRPMDLG> d = XAudioFilePlayerProcessorPrmsDLG::dialogInSlot(
        adjustSpeedByRPMDLG_, "XAudioFilePlayerProcessorSetRPMDLG", this);
    if (!d) return kCXErrNilP;
    d->setSlaveTransportUser(this);
    const uint32_t channels = audioFileNumOfChannels();
    Ref<XBREVEffectPitchChangerByRPM> effect = makeRef<XBREVEffectPitchChangerByRPM>(channels, -1.0, -1.0);
    Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
    // The null selection makes the preview play the whole file, whatever is selected in the
    // editor.
    Ref<XEffectPreviewAudioFilePlayer> preview = XEffectPreviewAudioFilePlayer::init(self, nullptr, effect);
    if (!preview) {
      adjustSpeedByRPMDLG_ = {};
      return kCXErrNilP;
    }
    d->setEffectPreviewAudioFilePlayer(preview);
    d->doHFullZoomOut();
    Ref<XSineWaveGenerator> tone = makeRef<XSineWaveGenerator>(channels);
    tone->connectToAllOutputManagers();
    d->setSineWaveGenerator(tone);
    d->setUseHDEngineForRendering(gUseHDEngineForRendering);
    // With the selection gone, audioSelectionToProcess() covers the whole file when OK renders.
    cleanAudioSelection();
    hideToolAndPluginWindows();
    self->beginSheetTakingKeys(d.get(), [self, d, preview, effect] {
      preview->doStop();
      if (Ref<XSineWaveGenerator> t = d->sineWaveGenerator()) {
        t->setIsON(false);
        // Off the output buses: nothing else holds the tone.
        t->dispose();
      }
      d->setSineWaveGenerator({});
      // Stored before the answer is looked at, so the switch is remembered after Cancel as well.
      gUseHDEngineForRendering = d->useHDEngineForRendering();
      if (d->response() == kXSheetResponseOK) {
        const double ratio = effect->ratio();
        if (gUseHDEngineForRendering) {
          // Resampled to rate / ratio and read at the old rate again: speed
          // and pitch change together and the length is divided by the ratio.
          if (ratio > 0.0 && ratio != 1.0) {
            // Kept from before the resample, which changes the file's rate. At 44100 Hz and ratio
            // 1.25 the file is resampled to 35280 Hz, so 441000 frames become 352800; labelled
            // 44100 again, they last 8 seconds instead of 10.
            const double rate = self->sampleRate();
            // A whole rate: the converter works between whole-hertz rates.
            const double through = std::round(rate / ratio);
            // Taken here because the direct resample sets up no undo of its own.
            self->setupUndo(localizedUndoName("Change Speed&Pitch"), editUndoUserData(true).get());
            // Relabelled only when resampled: a failure leaves the file as it was.
            if (self->resample(float(through), kRPMResampleQuality) == 0) self->setSampleRate(rate);
            self->notifyEditingDone();
          }
        } else if (ratio != 1.0) {
          // The whole file: the render replaces the range it was given.
          self->processAudioEffect(self->audioSelectionToProcess().get(), effect.get());
        }
      }
      // The completion still holds the dialog, so emptying the slot does not destroy it while this
      // code runs.
      self->adjustSpeedByRPMDLG_ = {};
      self->restoreToolAndPluginWindows();
    });
    return 0;
  } catch (const CXException& e) {
    adjustSpeedByRPMDLG_ = {};
    ReportError("adjustSpeedByRPM", e.GetCode());
    return e.GetCode();
  }
}

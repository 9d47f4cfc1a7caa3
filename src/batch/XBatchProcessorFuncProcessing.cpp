// The processing steps of the batch functions: each runs one offline
// operation from the working file into a temporary output and puts the
// output back into the working file.

#include <algorithm>
#include <cmath>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XEditablePhysicalAudioFile.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "batch/XBatchProcessor.h"
#include "batch/XBatchProcessorLevelFuncPrms.h"
#include "batch/XBatchProcessorTimeFuncPrms.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "core/XUtilities.h"
#include "dsp/XFadeInEnvelope.h"
#include "dsp/XFadeOutEnvelope.h"
#include "editing/XAudioFileProcessor.h"
#include "editing/XDeclicker.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XBREVEffectAUPitchShifter.h"
#include "effects/XBREVEffectAUTimeStretcher.h"
#include "effects/XBREVEffectPitchChanger.h"
#include "engine/XAudioGenerator.h"
#include "players/XAudioFilePlayer.h"

namespace {

// Runs the batch functions on one working file. Most steps render into a temporary output that
// then goes back into the file through replace or insert, while the trims cut the file directly
// and the loop step just moves its loop points. runStep wraps a step body and turns a bad status
// or a thrown CXException into one failure with that step's text. renderAndReplace serves steps
// whose output is as long as the input range; effectRender plays the file through an effect whose
// output may be longer or shorter. Settings are converted against the file's current rate and
// length, so a step works on what earlier ones left.
constexpr const char kRemoveDCText[] = "Sorry, an error happened processing RemoveDC.";
constexpr const char kPluginsText[] = "Sorry, an error happened processing the Plug-ins";
constexpr const char kFadeInText[] = "Sorry, an error happened processing the FadeIn.";
constexpr const char kFadeOutText[] = "Sorry, an error happened processing the FadeOut.";
constexpr const char kNormalizeText[] = "Sorry, an error happened processing the NormalizeTo.";
constexpr const char kSwapText[] = "Sorry, an error happened processing the SwapChannels.";
constexpr const char kDitherText[] = "Sorry, an error happened processing the Dither.";
constexpr const char kDeclickText[] = "Sorry, an error happened processing the Declicker";
constexpr const char kAddTailText[] = "Sorry, an error happened processing the AddTail.";
constexpr const char kAddPreGapText[] = "Sorry, an error happened processing the AddPreGap.";
constexpr const char kTrimText[] = "Sorry, an error happened processing the Trim Start/End.";
constexpr const char kLoopText[] = "Sorry, an error happened apply loop offsets.";

constexpr int64_t kResampleQuality = 3;

// The range is fixed at the length the file has at the time of the call, so it must be taken
// before the replace that uses it and not reused after the length has changed.
Ref<XAudioSelection> wholeFile(const XPhysicalAudioFile& f) { return makeRef<XAudioSelection>(-1, 0, f.numOfFrames()); }

// The fraction of a frame is dropped: 1 ms at 44100 Hz is 44.1 frames and gives 44. A zero,
// negative or NaN result gives 0, because converting a negative double to an unsigned integer is
// undefined.
uint64_t msToFrames(uint64_t ms, float rate) {
  const double frames = XUtilities::msecToFrames(double(ms), double(rate));
  return frames > 0 ? uint64_t(frames) : 0;
}

// An output file like the working file: its channels at its rate (or the
// rate given), 'nilP' when it cannot be made.
Ref<XExtAFPhysicalFile> outputFor(XBatchProcessorFuncPrms& p, const XPhysicalAudioFile& f, float rate = 0) {
  // A rate of 0 or less means the file's own rate. The cast below drops any fraction, since the
  // output takes a whole number.
  const float r = rate > 0 ? rate : f.sampleRate();
  Ref<XExtAFPhysicalFile> out = p.prepareAudioFileForProcessing(f.numOfChannels(), uint32_t(r));
  ThrowIf(!out, kCXErrNilP);
  return out;
}

// Runs `op` into a new output as long as `selection` (in memory when it
// fits) and replaces `selection` of the working file with it (markers
// kept); the status of the first step that fails.
template <class Op>
OSStatus renderAndReplace(XBatchProcessorFuncPrms& p, XEditablePhysicalAudioFile* f, const XAudioSelection* selection,
                          Op op) {
  // Passing the length is what lets the output be held in memory. outputFor passes none, as its
  // callers' results can differ in length from the working file.
  Ref<XPhysicalAudioFile> out =
      p.prepareAudioFileForProcessing(f->numOfChannels(), uint32_t(f->sampleRate()), selection->length());
  ThrowIf(!out, kCXErrNilP);
  OSStatus s = op(out.get());
  // The working file is touched just when `op` succeeded, so a failed render leaves its audio as
  // it was. The output is disposed after replace has read from it.
  if (s == 0) s = f->replace(selection, out.get(), false);
  out->dispose();
  return s;
}

// Pulls the whole working file through the effect, played by a file player,
// and puts the result in place of the whole file with the markers updated.
OSStatus effectRender(XBatchProcessorFuncPrms& p, XEditablePhysicalAudioFile* f, XAudioEffect* effect) {
  ThrowIf(!effect, kCXErrNilP);
  effect->doCommand(kXAudioGeneratorTurnON);
  Ref<XExtAFPhysicalFile> out = outputFor(p, *f);
  Ref<XAudioSelection> whole = wholeFile(*f);
  // The player needs an XAudioFile, so the physical file gets a temporary one around it. The extra
  // retain gives that wrapper a reference of its own, so releasing it does not use up the
  // caller's.
  Ref<XAudioFile> logical = makeRef<XAudioFile>(Ref<XPhysicalAudioFile>::retain(f));
  Ref<XAudioFilePlayer> player = XAudioFilePlayer::initByAudioFile(logical, f->numOfChannels(), 0);
  ThrowIf(!player, kCXErrNilP);
  OSStatus s = XAudioFileProcessor::processFx(player.get(), effect, out.get(), whole.get(), false, 0);
  // `whole` still holds the length from before the render, so the entire old content is replaced
  // even when the output came out longer or shorter.
  if (s == 0) s = f->replace(whole.get(), out.get(), true);
  player->dispose();
  out->dispose();
  return s;
}

// The control point of a fade curve code.
void setFadeCurve(XOneStageEnvelope& envelope, uint64_t curve, bool fadeIn) {
  // Codes 0 and 2 place the point off centre, with different second values for the two directions:
  // code 0 gives (0.2, 0.95) for a fade-in and (0.2, 0.8) for a fade-out. Code 1 and unknown codes
  // take the default (0.5, 0.5), so a stray code still gives a defined curve.
  switch (curve) {
    case 0: envelope.setEnvelopeCntrlPoint(0.2f, fadeIn ? 0.95f : 0.8f); break;
    case 2: envelope.setEnvelopeCntrlPoint(0.7f, fadeIn ? 0.2f : 0.1f); break;
    default: envelope.setEnvelopeCntrlPoint(0.5f, 0.5f); break;
  }
}

// Runs a step body: a thrown failure or a non-zero status fails the step
// with its code and the function's text.
template <class Body>
bool runStep(Ref<XError>* error, const char* text, Body body) {
  OSStatus s = 0;
  try {
    s = body();
  } catch (const CXException& e) {
    // Just CXException becomes a status here; an exception of another type passes on to the
    // caller.
    s = e.GetCode();
  }
  return s == 0 ? true : XBatchProcessorFuncPrms::stepFailed(error, s, text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Level, channel and effect functions

bool XBatchProcessorDCRemovalFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  return runStep(error, kRemoveDCText, [&] {
    // The lambda captures `whole` by reference. That holds because renderAndReplace runs the
    // lambda before it returns; the other steps rely on the same thing.
    Ref<XAudioSelection> whole = wholeFile(*f);
    return renderAndReplace(*this, f, whole.get(), [&](XPhysicalAudioFile* out) {
      return XAudioFileProcessor::removeDC(f, out, whole.get());
    });
  });
}

bool XBatchProcessorNormalizeToFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  return runStep(error, kNormalizeText, [&]() -> OSStatus {
    Ref<XAudioSelection> whole = wholeFile(*f);
    // A silent or empty file has no peak to scale to: it stays as it is.
    if (f->numOfFrames() == 0) return 0;
    // The target is passed on as a linear peak: by the usual 20 dB per factor of ten, 0 dB is 1.0
    // and -6 dB is about 0.501.
    const double peak = XNumericalUtilities::dBToAmp(normalizeTodBValue_);
    const OSStatus s = renderAndReplace(*this, f, whole.get(), [&](XPhysicalAudioFile* out) {
      return XAudioFileProcessor::normalizeTo(f, out, whole.get(), peak);
    });
    // kSilentSelection is a non-zero status, so renderAndReplace has already skipped the replace.
    // Turning it into 0 makes the untouched file count as a success.
    return s == XAudioFileProcessor::kSilentSelection ? 0 : s;
  });
}

bool XBatchProcessorSwapChannelsFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  // Swapping needs exactly two channels. Any other file is passed to ReportError, yet the step
  // returns true and leaves `error` alone, so the file keeps its audio and does not count as
  // failed.
  if (f->numOfChannels() != 2) {
    ReportError("processSelf", kCXErrParam);
    return true;
  }
  return runStep(error, kSwapText, [&] {
    Ref<XAudioSelection> whole = wholeFile(*f);
    return renderAndReplace(*this, f, whole.get(), [&](XPhysicalAudioFile* out) {
      return XAudioFileProcessor::swapLRChannels(f, out, whole.get());
    });
  });
}

bool XBatchProcessorDitherFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  return runStep(error, kDitherText, [&] {
    Ref<XAudioSelection> whole = wholeFile(*f);
    return renderAndReplace(*this, f, whole.get(), [&](XPhysicalAudioFile* out) {
      return XAudioFileProcessor::applyDither(f, out, whole.get(), int64_t(bitDepth_));
    });
  });
}

bool XBatchProcessorDeclickerFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  return runStep(error, kDeclickText, [&] {
    Ref<XAudioSelection> whole = wholeFile(*f);
    Ref<XAudioFile> logical = makeRef<XAudioFile>(Ref<XPhysicalAudioFile>::retain(f));
    Ref<XDeclicker> declicker = makeRef<XDeclicker>(logical, whole.get());
    return renderAndReplace(*this, f, whole.get(), [&](XPhysicalAudioFile* out) -> OSStatus {
      // doAnalizeAndRepair signals failure with 0, the reverse of OSStatus, so its result is
      // flipped: 0 becomes kCXErrAsrt, and anything else becomes 0, which lets the replace go
      // ahead.
      return XAudioFileProcessor::doAnalizeAndRepair(declicker.get(), out) == 0 ? kCXErrAsrt : 0;
    });
  });
}

bool XBatchProcessorPluginsFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  return runStep(error, kPluginsText, [&] {
    // The chain is null once dispose() has run. The throw is caught by runStep and fails the step
    // with kCXErrNilP.
    ThrowIf(!audioSendsManager_, kCXErrNilP);
    Ref<XAudioSelection> whole = wholeFile(*f);
    Ref<XAudioFile> logical = makeRef<XAudioFile>(Ref<XPhysicalAudioFile>::retain(f));
    // The constructor connected the chain without a file; here it is connected to this file's
    // wrapper, before processFx runs it.
    audioSendsManager_->connectAudioEffectControlsChain(logical.get());
    return renderAndReplace(*this, f, whole.get(), [&](XPhysicalAudioFile* out) {
      return XAudioFileProcessor::processFx(f, audioSendsManager_.get(), 0, false, out, whole.get());
    });
  });
}

// ---------------------------------------------------------------------------
// Fades

bool XBatchProcessorFadeInOutFuncPrms::processFadeIn(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  return runStep(error, kFadeInText, [&]() -> OSStatus {
    // A fade longer than the file is cut down to it: 500 ms at 44100 Hz is 22050 frames, but a
    // file of 10000 frames is faded over 10000. A zero setting or an empty file gives 0 and
    // returns before an envelope without length is built.
    const uint64_t length = std::min(msToFrames(fadeInLength_, f->sampleRate()), f->numOfFrames());
    if (length == 0) return 0;
    Ref<XFadeInEnvelope> envelope = makeRef<XFadeInEnvelope>(0, length);
    setFadeCurve(*envelope, fadeInCurve_, true);
    Ref<XAudioSelection> range = makeRef<XAudioSelection>(-1, 0, length);
    Ref<XEnvelopeStage> stage = envelope->envelopeFadeStage();
    return renderAndReplace(*this, f, range.get(), [&](XPhysicalAudioFile* out) {
      return XAudioFileProcessor::fade(f, out, range.get(), stage.get());
    });
  });
}

bool XBatchProcessorFadeInOutFuncPrms::processFadeOut(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  return runStep(error, kFadeOutText, [&]() -> OSStatus {
    const uint64_t n = f->numOfFrames();
    const uint64_t length = std::min(msToFrames(fadeOutLength_, f->sampleRate()), n);
    if (length == 0) return 0;
    // The subtraction cannot wrap, since `length` was capped at `n`. With 100000 frames and a fade
    // of 22050, the envelope and the range both start at frame 77950; they must agree for the
    // curve to line up with the audio.
    Ref<XFadeOutEnvelope> envelope = makeRef<XFadeOutEnvelope>(n - length, length);
    setFadeCurve(*envelope, fadeOutCurve_, false);
    Ref<XAudioSelection> range = makeRef<XAudioSelection>(-1, n - length, length);
    Ref<XEnvelopeStage> stage = envelope->envelopeFadeStage();
    return renderAndReplace(*this, f, range.get(), [&](XPhysicalAudioFile* out) {
      return XAudioFileProcessor::fade(f, out, range.get(), stage.get());
    });
  });
}

bool XBatchProcessorFadeInOutFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  // The fade-in runs first, and its failure skips the fade-out. If the fade-out fails, the fade-in
  // is already in the working file. The inner calls get no error object because one error for both
  // is made below.
  if (processFadeIn(f, nullptr) && processFadeOut(f, nullptr)) return true;
  return stepFailed(error, kCXErrAsrt, kFadeInText);
}

// ---------------------------------------------------------------------------
// Pitch and time

bool XBatchProcessorChangePitchFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  // A ratio of exactly 1 changes nothing, so the file is not rendered at all.
  if (pitchChangeRatio_ == 1.0f) return true;
  return runStep(error, kPluginsText, [&] {
    if (pitchChangeAlsoSpeed_) {
      Ref<XBREVEffectPitchChanger> changer = makeRef<XBREVEffectPitchChanger>(f->numOfChannels());
      changer->setRatio(pitchChangeRatio_);
      return effectRender(*this, f, changer.get());
    }
    Ref<XBREVEffectAUPitchShifter> shifter = makeRef<XBREVEffectAUPitchShifter>(f->numOfChannels(), f->sampleRate());
    // A ratio of 2 is 12 semitones and 1.5 is about 7.02, which the factor of 100 turns into 1200
    // and 702 cents. Anything beyond one octave is held there, so a ratio of 4 also gives 1200. A
    // negative ratio is raised to 0 before the conversion.
    const double semitones =
        std::clamp(XNumericalUtilities::ratioToSemitones(std::max(0.0, double(pitchChangeRatio_))), -12.0, 12.0);
    shifter->setPitch(float(semitones * 100.0));
    return effectRender(*this, f, shifter.get());
  });
}

bool XBatchProcessorTimeStretchingFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  if (timeStretchingRatio_ == 1.0f) return true;
  return runStep(error, kPluginsText, [&] {
    Ref<XBREVEffectAUTimeStretcher> stretcher =
        makeRef<XBREVEffectAUTimeStretcher>(f->numOfChannels(), f->sampleRate());
    stretcher->setSourceSampleRate(f->sampleRate());
    // Rate and length are taken before effectRender replaces the audio, so they describe the
    // source and not the result.
    stretcher->setSourceFrameLength(f->numOfFrames());
    // The rate is held between 1/32 and 2, so a ratio of 4 runs as 2.
    stretcher->setRate(std::clamp(timeStretchingRatio_, 0.03125f, 2.0f));
    return effectRender(*this, f, stretcher.get());
  });
}

bool XBatchProcessorPitchAndSpeedByRPMFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  if (sourceRPM_ == 0) return true;
  const double ratio = destRPM_ / sourceRPM_;
  // !(ratio > 0) is also true for NaN, which a test for ratio <= 0 would let through. These cases
  // and a ratio of 1 leave the file as it is and count as success.
  if (!(ratio > 0) || ratio == 1.0) return true;
  return runStep(error, kPluginsText, [&]() -> OSStatus {
    if (!useHDEngineToRender_) {
      Ref<XBREVEffectPitchChanger> changer = makeRef<XBREVEffectPitchChanger>(f->numOfChannels());
      changer->setRatio(ratio);
      return effectRender(*this, f, changer.get());
    }
    // Resampled to rate / ratio and relabelled as the rate: played at the
    // rate, it runs ratio times faster and higher.
    const float rate = f->sampleRate();
    // With a ratio of 1.35 at 44100 Hz, the output is made at 32666 Hz, the fraction of 32666.67
    // being dropped. It holds about 1/1.35 of the frames, so at 44100 Hz it plays in that fraction
    // of the time.
    Ref<XExtAFPhysicalFile> out = outputFor(*this, *f, float(std::trunc(double(rate) / ratio)));
    OSStatus s = XAudioFileProcessor::resample(f, out.get(), kResampleQuality, false, false);
    if (s == 0) {
      // The relabel has to wait until resample is done, because the output's reduced rate is what
      // the audio is converted to.
      out->setSampleRate(rate);
      Ref<XAudioSelection> whole = wholeFile(*f);
      s = f->replace(whole.get(), out.get(), true);
    }
    out->dispose();
    return s;
  });
}

// ---------------------------------------------------------------------------
// Length and loop

bool XBatchProcessorAddSilenceFuncPrms::addSilence(XEditablePhysicalAudioFile* f, bool atStart, const char* failureText,
                                                   Ref<XError>* error) {
  if (length_ == 0) return true;
  return runStep(error, failureText, [&] {
    Ref<XExtAFPhysicalFile> out = outputFor(*this, *f);
    OSStatus s = XAudioFileProcessor::fillDummyAudioFile(out.get(), msToFrames(length_, f->sampleRate()));
    // Silence goes in at frame 0 for a pre-gap and after the last frame for a tail. Insert's last
    // argument is true for the pre-gap alone.
    if (s == 0) s = f->insert(atStart ? 0 : f->numOfFrames(), out.get(), atStart);
    out->dispose();
    return s;
  });
}

bool XBatchProcessorAddTailFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  return addSilence(f, false, kAddTailText, error);
}

bool XBatchProcessorAddPreGapFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  return addSilence(f, true, kAddPreGapText, error);
}

bool XBatchProcessorTrimStartEndFuncPrms::processCutAtStart(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  if (trimStart_ == 0) return true;
  return runStep(error, kTrimText, [&] {
    // A trim longer than the file is capped at its length, so the cut takes everything and does
    // not reach past the end.
    const uint64_t frames = std::min(f->numOfFrames(), msToFrames(trimStart_, f->sampleRate()));
    Ref<XAudioSelection> range = makeRef<XAudioSelection>(-1, 0, frames);
    return f->cut(range.get(), true);
  });
}

bool XBatchProcessorTrimStartEndFuncPrms::processCutAtEnd(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  if (trimEnd_ == 0) return true;
  return runStep(error, kTrimText, [&] {
    const uint64_t n = f->numOfFrames();
    const uint64_t frames = msToFrames(trimEnd_, f->sampleRate());
    // `n - frames` is unsigned and would wrap for a trim longer than the file, so that case
    // selects the whole file. With 100000 frames, a trim of 22050 cuts from frame 77950.
    Ref<XAudioSelection> range =
        frames < n ? makeRef<XAudioSelection>(-1, n - frames, frames) : makeRef<XAudioSelection>(-1, 0, n);
    return f->cut(range.get(), true);
  });
}

bool XBatchProcessorTrimStartEndFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  // The end trim measures the file after the start trim. Taking 6 s off each end of a 10 s file
  // leaves 4 s after the first cut, and the second then removes all of it. If the second cut
  // fails, the first stays applied.
  if (processCutAtStart(f, nullptr) && processCutAtEnd(f, nullptr)) return true;
  return stepFailed(error, kCXErrAsrt, kTrimText);
}

bool XBatchProcessorLoopOffsetFuncPrms::processSelf(XEditablePhysicalAudioFile* f, Ref<XError>* error) {
  return runStep(error, kLoopText, [&]() -> OSStatus {
    // The arithmetic is signed because an offset may be negative and take the sum below zero
    // before it is clamped.
    const int64_t n = int64_t(f->numOfFrames());
    const int64_t start = int64_t(f->audioLoopStart());
    const int64_t end = int64_t(f->audioLoopEnd());
    // In a file of 1000 frames with a loop from 200 to 800, offsets of -300 and 500 give 0 and
    // 1000.
    const int64_t newStart = std::clamp(start + loopStartOffset_, int64_t(0), n);
    // The new start is the lower bound for the end, so the length passed on cannot be negative: a
    // start moved to 900 with the end at 800 gives an empty loop at 900. clamp needs ordered
    // bounds, and newStart is at most n.
    const int64_t newEnd = std::clamp(end + loopEndOffset_, newStart, n);
    f->setAudioLoop(true, uint64_t(newStart), uint64_t(newEnd - newStart));
    return 0;
  });
}

/*
 * Turns a stored ratio into resampled blocks. setRatio writes only the pending value; a pull or a
 * clean moves it to the one in use, which numOfFramesToGive, IORatio and processAudioBuffersSelf
 * read. The processing resamples into a scratch array, copies the result back over its input and
 * publishes the new phase, from which the next frame count is worked out. With no resampler, after
 * a failed setup or dispose, frames count one for one and the processing gives silence.
 */
#include "effects/XBREVEffectPitchChanger.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAudioBufferUser.h"
#include "core/XNumericalUtilities.h"
#include "dsp/CLinearResampler.h"

namespace {
constexpr const char kRatioKey[] = "ratio";
// Length of the default scratch array, and so the most frames one call of processAudioBuffersSelf
// can make with it.
constexpr uint32_t kResampledFrames = 8192;

// The ratio last set on any pitch changer of the run.
std::atomic<float> gLastRatio{1.0f};
}  // namespace

XBREVEffectPitchChanger::XBREVEffectPitchChanger(uint32_t numOfChannels) : XBREVEffect(numOfChannels) {
  try {
    auto resampler = std::make_unique<CLinearResampler>();
    const OSStatus status = resampler->Initialize(std::max<uint32_t>(1, this->numOfChannels()));
    ThrowIf(status != 0, status);
    resampler_ = std::move(resampler);
    // Stored only after Initialize has succeeded: a null here is what willProcessAudioBuffers
    // takes as "no resampler".
    resamplerRaw_.store(resampler_.get(), std::memory_order_release);
  } catch (const CXException& e) {
    ReportError("[XBREVEffectPitchChanger::Initialize]", e.GetCode());
  }
  setRatio(gLastRatio.load());
  // No pull has run yet, so the starting ratio is put in use directly; otherwise a frame count
  // asked before the first pull would use 1.0.
  ratio_.store(ratio(), std::memory_order_relaxed);
  setPitchChangerBufferHelper(
      makeRef<XAudioBufferUser>(1, std::max<uint32_t>(2, this->numOfChannels()), kResampledFrames));
  setEffectID(kClassName);
}

XBREVEffectPitchChanger::~XBREVEffectPitchChanger() = default;

double XBREVEffectPitchChanger::lastRatio() { return gLastRatio.load(); }

// Infinity and NaN become 0, not the maximum, and the test must come first because clamp lets NaN
// through. 5.0 is stored as 4.0. The value remembered for the next changer is rounded to float.
void XBREVEffectPitchChanger::setRatio(double ratio) {
  if (!std::isfinite(ratio)) ratio = 0.0;
  ratio = std::clamp(ratio, 0.0, kMaxRatio);
  pendingRatio_.store(ratio, std::memory_order_relaxed);
  gLastRatio.store(static_cast<float>(ratio));
  notifyBREVEffectParameterChanged();
}

void XBREVEffectPitchChanger::takePendingRatio() noexcept {
  ratio_.store(pendingRatio_.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

Ref<XAudioBufferUser> XBREVEffectPitchChanger::pitchChangerBufferHelper() const { return pitchChangerBufferHelper_; }

// The raw pointer and its sizes are cached together under the lock, so a block never sees the
// array of one helper with the limits of another. The reference held keeps the array alive. A null
// helper leaves no scratch, and the processing then makes 0 frames.
void XBREVEffectPitchChanger::setPitchChangerBufferHelper(const Ref<XAudioBufferUser>& helper) {
  XLockGuard g(*this);
  pitchChangerBufferHelper_ = helper;
  resampled_ = helper ? helper->audioBuffersByID(0) : nullptr;
  resampledChannels_ = resampled_ ? helper->numOfChannels() : 0;
  resampledFrames_ = resampled_ ? helper->bufferLength() : 0;
}

bool XBREVEffectPitchChanger::willProcessAudioBuffers() const {
  return resamplerRaw_.load(std::memory_order_acquire) != nullptr && XBREVEffect::willProcessAudioBuffers();
}

// With phase 2.0, ratio 1.5 and 512 frames out, the last output lies at 2 + 511 x 1.5 = 768.5, so
// 768 frames are asked for. A ratio of 0 asks for none.
uint64_t XBREVEffectPitchChanger::numOfFramesToGive(uint64_t framesOut) const {
  if (!willProcessAudioBuffers()) return framesOut;
  const double r = activeRatio();
  if (framesOut == 0 || !(r > 0.0)) return 0;
  // As the resampler counts them: the last output's position from the
  // second frame before the block, at the phase the last block left.
  const double last = stepPhase_.load(std::memory_order_relaxed) + double(framesOut - 1) * r;
  return last < 0.0 ? 0 : static_cast<uint64_t>(std::floor(last));
}

double XBREVEffectPitchChanger::IORatio() const {
  if (!willProcessAudioBuffers()) return 1.0;
  const double r = activeRatio();
  return r > 0.0 ? r : 0.0;
}

uint32_t XBREVEffectPitchChanger::XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels,
                                                   uint32_t frames, uint64_t position, bool async) {
  // Taken once before the pull, so the frame count and the resampling within it work from the same
  // ratio.
  takePendingRatio();
  const uint32_t made = XBREVEffect::XSampleGiverGive(asker, buffers, channels, frames, position, async);
  // Going on past the end needs all of this: nothing made, a synchronous call, a working resampler
  // and no frames from upstream in the last pull.
  if (made != 0 || async || !buffers || !willProcessAudioBuffers() || xSampleGiverLastNumOfFramesIGot() != 0)
    return made;
  return giveAfterTheEnd(buffers, channels, frames);
}

uint32_t XBREVEffectPitchChanger::giveAfterTheEnd(float* const* buffers, uint32_t channels, uint32_t frames) {
  // Upstream has ended: the outputs between its last frame and its end come
  // from the two frames the resampler kept. Only a synchronous pull can tell
  // an end from a busy stage.
  CfRef upstream = sampleGiver();
  if (!upstream) return 0;
  XLockGuard g(*this);
  const uint32_t ch = std::min(channels, numOfChannels());
  const uint32_t n = std::min({frames, audioBufferSize(), kWorkingFrames});
  float* const* input = inputAudioBuffers();
  // The block goes in as 0 input frames with n frames wanted, which sends processAudioBuffersSelf
  // down its end-of-material branch. With phase 0.5 and ratio 0.5 that leaves (2 - 0.5) / 0.5 = 3
  // outputs; from phase 2 on there are none, and the pull returns 0.
  XNumericalUtilities::zeroBufferArray(input, ch, n);
  const uint32_t made = processAudioBuffers(input, buffers, ch, 0, n, false, false);
  setCurrentPosition(currentPosition() + made);
  return made;
}

uint32_t XBREVEffectPitchChanger::XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels,
                                                       uint32_t frames, uint64_t position, bool async) {
  takePendingRatio();
  return XBREVEffect::XSampleGiverGiveTail(asker, buffers, channels, frames, position, async);
}

// Input and output share the buffers, so the result is built in the scratch array first. The
// return value is the number of frames made, which may be less than asked; a busy lock or a
// missing resampler instead gives a full block of silence.
uint32_t XBREVEffectPitchChanger::processAudioBuffersSelf(float* const* buffers, uint32_t channels, uint32_t framesIn,
                                                          uint32_t framesOut, uint32_t) {
  const uint32_t n = std::min(numOfChannels(), channels);
  if (!willProcessAudioBuffers()) {
    XNumericalUtilities::zeroBufferArray(buffers, n, framesOut);
    return framesOut;
  }
  // The pull already holds the lock; any other caller only tries it.
  if (!tryLock()) {
    XNumericalUtilities::zeroBufferArray(buffers, n, framesOut);
    return framesOut;
  }
  uint32_t produced = 0;
  // Loaded again under the lock, as dispose may have cleared it since the check above.
  CLinearResampler* resampler = resamplerRaw_.load(std::memory_order_acquire);
  const double r = activeRatio();
  const uint32_t ch = std::min(n, resampledChannels_);
  framesOut = std::min(framesOut, resampledFrames_);
  // The scratch array must cover every channel; with too few, nothing is resampled and the block
  // is zeroed.
  if (resampler && resampled_ && r > 0.0 && ch == n) {
    const uint32_t full = resampler->FramesToReadByStep(framesOut, r);
    uint32_t in = full, out = framesOut;
    if (framesIn < full) {
      // The end of the material: only the outputs that lie before its end,
      // one past the block's last frame (index framesIn + 2 from the phase's origin).
      in = framesIn;
      // With 100 frames in, phase 2 and ratio 1.5, (102 - 2) / 1.5 = 66.7 rounds up to 67 outputs,
      // the last at position 101. At ratio 2 it is exactly 50, since an output at 102 would lie on
      // the end and is left out.
      const double left = std::ceil((double(framesIn) + 2.0 - resampler->GetStepPhase()) / r);
      // The minimum is taken in double before the cast: a tiny ratio can make the count larger
      // than 32 bits hold.
      out = left <= 0.0 ? 0 : static_cast<uint32_t>(std::min<double>(framesOut, left));
    }
    produced = resampler->ResampleByStep(buffers, static_cast<uint16_t>(ch), in, resampled_, out, r);
    stepPhase_.store(resampler->GetStepPhase(), std::memory_order_relaxed);
  }
  // Zeroing comes before the copy, so the made frames land on top and the rest of a short block is
  // silent instead of keeping input samples.
  if (produced < framesOut) XNumericalUtilities::zeroBufferArray(buffers, n, framesOut);
  XNumericalUtilities::copyBufferArray(resampled_, buffers, ch, produced, false);
  unlock();
  return produced;
}

OSStatus XBREVEffectPitchChanger::cleanProcessorHistory() {
  const OSStatus status = XBREVEffect::cleanProcessorHistory();
  XLockGuard g(*this);
  // A render reads the ratio (IORatio) right after the clean, before any
  // give: it must see the ratio last set.
  takePendingRatio();
  if (resampler_) {
    // The phase is published again with the reset, or the next frame count would start from the
    // old position.
    resampler_->ResetStep();
    stepPhase_.store(resampler_->GetStepPhase(), std::memory_order_relaxed);
  }
  return status;
}

void XBREVEffectPitchChanger::dispose() {
  {
    XLockGuard g(*this);
    // The pointer other threads test is cleared before the object goes, and the lock keeps a
    // running block from losing its resampler midway.
    resamplerRaw_.store(nullptr, std::memory_order_release);
    resampler_.reset();
  }
  XBREVEffect::dispose();
}

void XBREVEffectPitchChanger::currentEffectPresetSelf(CfDictionary& preset) {
  preset.setObject(kRatioKey, CfNumber::fromDouble(ratio()));
  XBREVEffect::currentEffectPresetSelf(preset);
}

OSStatus XBREVEffectPitchChanger::setCurrentEffectPresetSelf(const CfDictionary& preset) {
  double r = 0;
  try {
    // Every value is checked before any is applied: a damaged preset changes nothing.
    r = xundostate::real(preset, kRatioKey);
    // Only the throw matters here; the values are dropped. The test has to come before setRatio,
    // which runs ahead of the base class's part.
    for (const char* key : {"channelGainL", "channelGainR", "efxBalance"}) (void)xundostate::real(preset, key);
  } catch (const CXException& e) {
    ReportError("XBREVEffectPitchChanger setCurrentEffectPresetSelf", e.GetCode());
    return kXAudioEffectPresetNotCompatible;
  }
  setRatio(r);
  return XBREVEffect::setCurrentEffectPresetSelf(preset);
}

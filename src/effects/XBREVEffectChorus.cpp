/*
 * Makes a chorus by mixing the input to mono, feeding it to one delay line and reading that line
 * at two moving points, one for each side. A sine moves the points in opposite directions, so left
 * lengthens while right shortens. The setters leave their values in atomics that processing reads
 * once per buffer, so a change takes effect at the next buffer. The phase is counted in frames and
 * stored at the end of a buffer, which keeps the sweep continuous into the next.
 */
#include "effects/XBREVEffectChorus.h"

#include <algorithm>
#include <cmath>

#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "dsp/CDigitalDelay.h"
#include "platform/corefoundation/CfNumber.h"

namespace {
constexpr const char kDelayTimeKey[] = "delayTimeAsMSecs";
constexpr const char kDepthKey[] = "lfoDepth";
constexpr const char kRateKey[] = "lfoRate";
constexpr double kTwoPi = 6.283185307179586476925286766559;
}  // namespace

XBREVEffectChorus::XBREVEffectChorus(uint32_t numOfChannels) : XBREVEffectDelay(numOfChannels) {
  try {
    setDelayTimeAsMSecs(24.0);
    setLfoDepth(0.13);
    // Stored even before the rate is known: the rate per frame follows it.
    lfoRate_.store(0.44);
    // Gives a step of 0 while the sample rate is unknown; setSampleRate works it out again later.
    makeRateValue();
    setLfoPhase(0.0);
    setEfxBalance(0.28f);
    setEffectID(kClassName);
  } catch (const CXException& e) {
    ReportError("[XBREVEffectChorus::Initialize]", e.GetCode());
  }
}

XBREVEffectChorus::~XBREVEffectChorus() = default;

void XBREVEffectChorus::setDelayTimeAsMSecs(double msecs) { XBREVEffectDelay::setDelayTimeAsMSecs(0, msecs); }

// NaN is handled apart because the clamp would let it through; it becomes 0, which means no sweep.
void XBREVEffectChorus::setLfoDepth(double depth) {
  lfoDepth_.store(std::isnan(depth) ? 0.0 : std::clamp(depth, 0.0, 1.0));
  notifyBREVEffectParameterChanged();
}

// The step is in radians per frame: 0.44 Hz at 44100 gives about 0.0000627, or one full sweep in
// some 100,000 frames.
void XBREVEffectChorus::makeRateValue() {
  const double rate = sampleRate();
  lfoRateValue_.store(rate > 0 ? kTwoPi * lfoRate_.load() / rate : 0.0);
}

void XBREVEffectChorus::setLfoRate(double hz) {
  if (!std::isfinite(hz)) return;
  lfoRate_.store(hz);
  makeRateValue();
  notifyBREVEffectParameterChanged();
}

// A buffer being processed writes its own phase when it ends and could overwrite a new one, so the
// value is also left in a pending slot. Negative phases become 0 there, because -1 marks the slot
// as empty.
void XBREVEffectChorus::setLfoPhase(double phase) {
  if (!std::isfinite(phase)) return;
  lfoPhase_.store(phase);
  pendingPhase_.store(std::max(phase, 0.0));
}

// The base must take the new rate first, as makeRateValue reads it back through sampleRate.
void XBREVEffectChorus::setSampleRate(double rate) {
  XBREVEffectDelay::setSampleRate(rate);
  makeRateValue();
}

uint32_t XBREVEffectChorus::processAudioBuffersSelf(float* const* buffers, uint32_t ch, uint32_t framesIn,
                                                    uint32_t framesOut, uint32_t) {
  if (framesIn != framesOut) return 0;
  XLockGuard g(*this);  // already held by the processing: never waits
  CDigitalDelay* line = delayLine(0);
  if (!line || ch == 0) return framesOut;
  // Everything the sweep needs is taken once, at the start of the buffer.
  const double d = delayTimeAsSamples(0);
  const double depth = lfoDepth_.load(std::memory_order_relaxed);
  const double step = lfoRateValue_.load(std::memory_order_relaxed);
  // The exchange takes a pending phase and empties the slot in one step, so each one is used once.
  const double set = pendingPhase_.exchange(-1.0, std::memory_order_relaxed);
  double phase = set >= 0 ? set : lfoPhase_.load(std::memory_order_relaxed);
  float* left = buffers[0];
  float* right = ch >= 2 ? buffers[1] : nullptr;
  for (uint32_t i = 0; i < framesOut; ++i) {
    // The mix is taken before either output is written, since both sides are replaced in place.
    // Channels past the second are left untouched.
    const float x = right ? (left[i] + right[i]) * 0.5f : left[i];
    line->Push(x);
    // With a delay of 1000 samples and a depth of 0.13, the peak of the sine reads left at 1130
    // and right at 870.
    const double m = depth * std::sin(step * phase);
    left[i] = line->ReadFrac(std::max(0.0, (1.0 + m) * d));
    if (right) right[i] = line->ReadFrac(std::max(0.0, (1.0 - m) * d));
    phase += 1.0;
  }
  lfoPhase_.store(phase, std::memory_order_relaxed);
  return framesOut;
}

void XBREVEffectChorus::currentEffectPresetSelf(CfDictionary& preset) {
  preset.setObject(kDelayTimeKey, CfNumber::fromDouble(delayTimeAsMSecs()));
  preset.setObject(kDepthKey, CfNumber::fromDouble(lfoDepth()));
  preset.setObject(kRateKey, CfNumber::fromDouble(lfoRate()));
  XBREVEffectDelay::currentEffectPresetSelf(preset);
}

// All three values are read before the first setter runs, so a damaged entry leaves the current
// sound unchanged.
OSStatus XBREVEffectChorus::setCurrentEffectPresetSelf(const CfDictionary& preset) {
  double ms = 0, depth = 0, rate = 0;
  try {
    ms = xundostate::real(preset, kDelayTimeKey);
    depth = xundostate::real(preset, kDepthKey);
    rate = xundostate::real(preset, kRateKey);
  } catch (const CXException& e) {
    ReportError("XBREVEffectChorus setCurrentEffectPresetSelf", e.GetCode());
    return kXAudioEffectPresetNotCompatible;
  }
  setDelayTimeAsMSecs(ms);
  setLfoDepth(depth);
  setLfoRate(rate);
  return XBREVEffectDelay::setCurrentEffectPresetSelf(preset);
}

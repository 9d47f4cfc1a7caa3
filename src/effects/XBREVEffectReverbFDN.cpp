/*
 * Runs up to two channels, each through its own feedback-delay-network reverberator, and puts the
 * wet result in the channel's place. The setters store a value in the base class and notify;
 * takeSettings compares the stored values with those last applied and passes on the changes when
 * the next buffer is processed. makeForRate builds a pair for a sample rate, and the effect's lock
 * keeps the processing away while a pair is swapped in or out.
 */
#include "effects/XBREVEffectReverbFDN.h"

#include <algorithm>
#include <cmath>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "dsp/CFDNReverb.h"
#include "platform/corefoundation/CfNumber.h"

XBREVEffectReverbFDN::XBREVEffectReverbFDN(uint32_t numOfChannels) : XBREVEffectReverb(numOfChannels) {
  setMinDelayLineValue(54.5f);
  setMaxDelayLineValue(115.6f);
  setMinDelayLineDeltaValue(1.2f);
  setMaxDelayLineDeltaValue(3.7f);
  // The base made only its own lines; the reverberators need the FDN range.
  if (sampleRate() > 0) makeForRate(sampleRate());
  setPreDelayTime(0.27f);
  setDecayTime(0.63f);
  setHfDump(0.38f);
  setEfxBalance(0.26f);
}

XBREVEffectReverbFDN::~XBREVEffectReverbFDN() = default;

// Rises quickly and stays below 1 over the accepted range: the default 0.63 gives 1 - exp(-1.89),
// about 0.85. Zero, negative values and NaN give 0.
float XBREVEffectReverbFDN::decaySetting(float t) { return t > 0 ? float(1.0 - std::exp(-3.0 * double(t))) : 0.0f; }

// The square makes low settings gentle: 0.38 gives 0.1 + 0.3 * 0.1444, about 0.143. Negative
// values and NaN get the floor of 0.1.
float XBREVEffectReverbFDN::dampingSetting(float h) { return h > 0 ? 0.1f + 0.3f * h * h : 0.1f; }

void XBREVEffectReverbFDN::makeForRate(double rate) {
  std::unique_ptr<CFDNReverb> made[2];
  const float lo = minDelayLineValue(), hi = maxDelayLineValue();
  const float dlo = minDelayLineDeltaValue(), dhi = maxDelayLineDeltaValue();
  // With the constructor's values the left side gets 55.7 ... 119.3 and the right 53.3 ... 111.9.
  const float ranges[2][2] = {{lo + dlo, hi + dhi}, {lo - dlo, hi - dhi}};
  for (int side = 0; side < 2; ++side) {
    made[side] = std::make_unique<CFDNReverb>();
    const OSStatus s = made[side]->Initialize(float(rate), ranges[side][0], ranges[side][1]);
    // Throws before anything is exchanged, so a failed Initialize leaves the present pair in use.
    ThrowIf(s != 0, s);
  }
  XBREVEffectReverb::makeForRate(rate);
  XLockGuard g(*this);
  // The guard is declared after made, so the replaced reverberators are destroyed once the lock is
  // released.
  for (int side = 0; side < 2; ++side) reverb_[side].swap(made[side]);
  // New reverberators take the present decay and damping with their first buffer.
  appliedDecay_ = appliedDamping_ = -1.0f;
}

CFDNReverb* XBREVEffectReverbFDN::reverberator(uint32_t side) const { return side < 2 ? reverb_[side].get() : nullptr; }

void XBREVEffectReverbFDN::setDecayTime(float t) {
  // The negated range test refuses NaN as well.
  if (!(t >= 0.0f && t <= 1.0f)) return;
  XBREVEffectReverb::setDecayTime(t);
  notifyBREVEffectParameterChanged(CfNumber::fromDouble(t));
}

void XBREVEffectReverbFDN::setHfDump(float h) {
  if (std::isnan(h)) return;
  XBREVEffectReverb::setHfDump(h);
  notifyBREVEffectParameterChanged(CfNumber::fromDouble(h));
}

void XBREVEffectReverbFDN::takeSettings() {
  const float decay = decaySetting(decayTime());
  // setHfDump sets no upper limit, and the curve passes 1 at about 1.73.
  const float damping = std::min(dampingSetting(hfDump()), 1.0f);
  for (auto& r : reverb_) {
    if (!r) continue;
    // Both settings are never negative, so an applied value of -1 forces a hand-over.
    if (decay != appliedDecay_) r->SetDecay(decay);
    if (damping != appliedDamping_) r->SetHFDamping(damping);
  }
  appliedDecay_ = decay;
  appliedDamping_ = damping;
}

OSStatus XBREVEffectReverbFDN::cleanProcessorHistory() {
  {
    XLockGuard g(*this);
    for (auto& r : reverb_)
      if (r) r->ClearHistory();
  }
  return XBREVEffectReverb::cleanProcessorHistory();
}

void XBREVEffectReverbFDN::dispose() {
  XBREVEffectReverb::dispose();
  std::unique_ptr<CFDNReverb> old[2];
  XLockGuard g(*this);
  for (int side = 0; side < 2; ++side) old[side].swap(reverb_[side]);
}

uint32_t XBREVEffectReverbFDN::processAudioBuffersSelf(float* const* buffers, uint32_t ch, uint32_t framesIn,
                                                       uint32_t framesOut, uint32_t) {
  if (framesIn != framesOut) return 0;
  XLockGuard g(*this);  // already held by the processing: never waits
  takeSettings();
  float* const* wet = outputAudioBuffers();
  const uint32_t n = std::min<uint32_t>({ch, 2, numOfAudioBuffers()});
  const uint32_t frames = std::min(framesOut, audioBufferSize());
  for (uint32_t c = 0; c < n; ++c) {
    CFDNReverb* r = reverb_[c].get();
    if (!r || frames > r->GetBlockLimit()) {
      // No rate yet: nothing to reverberate with.
      XNumericalUtilities::zeroBufferArray(&buffers[c], 1, framesOut);
      continue;
    }
    preDelay(buffers[c], c, frames);
    r->Process(buffers[c], wet[c], frames, false, nullptr);
    XNumericalUtilities::copyBufferArray(&wet[c], &buffers[c], 1, frames, false);
  }
  return framesOut;
}

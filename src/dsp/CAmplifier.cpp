/*
 * Scales one channel by a gain that moves from the value left by the previous block to the target
 * passed with the present one. Process reads gain_ and type_ once per block, picks the jump, ramp
 * or filter path, and stores the gain it ended on for the next block to start from. Both fields
 * are atomic, so the setters can change them without the lock. The lock guards the filter, which
 * Initialize replaces while Process only tries for it.
 */
#include "dsp/CAmplifier.h"

#include "core/ReportError.h"

OSStatus CAmplifier::Initialize(float fc, int16_t interpolationType) {
  try {
    CXLocker lock(*this);
    filter_.reset();
    ThrowIf(interpolationType < 0, kCXErrParam);
    const OSStatus s = SetInterpolationType(static_cast<uint16_t>(interpolationType));
    ThrowIf(s != 0, s);
    if (interpolationType == kLowPassInterpolation) {
      auto f = std::make_unique<CRCLowPassFilter>();
      (void)f->SetFrequency(fc);
      // Seeds the filter with the present gain, so that smoothing starts from the level now heard.
      f->SetHistory(gain_.load(std::memory_order_relaxed));
      filter_ = std::move(f);
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("CAmplifier::Initialize FAILED", e.GetCode());
    return e.GetCode();
  } catch (const std::bad_alloc&) {
    ReportError("CAmplifier::Initialize FAILED", kCXErrMemFull);
    return kCXErrMemFull;
  }
}

OSStatus CAmplifier::SetInterpolationType(uint16_t type) {
  if (type > kLowPassInterpolation) return kCXErrParam;
  type_.store(type, std::memory_order_relaxed);
  return 0;
}

OSStatus CAmplifier::SetInterpolationFilterFc(float fc) {
  if (!filter_) return kCXErrIErr;
  return filter_->SetFrequency(fc);
}

float CAmplifier::GetInterpolationFilterFc() { return filter_ ? static_cast<float>(filter_->GetFrequency()) : 0.0f; }

OSStatus CAmplifier::SetGain(float gain) {
  gain_.store(gain, std::memory_order_relaxed);
  return 0;
}

// A busy lock counts as success, and so does a block of zero frames, which leaves gain_ as it was.
OSStatus CAmplifier::Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) {
  if (!in || !out || !prms) return kCXErrParam;
  // The audio thread never waits: while Initialize rebuilds the filter the
  // block comes out silent.
  CDSPTryLocker lock(*this);
  if (!lock.held()) {
    // When accumulating, silence means adding nothing, so out is left alone.
    if (!accumulate)
      for (uint32_t i = 0; i < frames; ++i) out[i] = 0.0f;
    return 0;
  }
  // Must come before the ramp, which divides by frames.
  if (frames == 0) return 0;
  const float target = *static_cast<const float*>(prms);
  float g = gain_.load(std::memory_order_relaxed);
  const int32_t type = type_.load(std::memory_order_relaxed);

  if (type == kLinearInterpolation) {
    if (target != g) {
      // The ramp stops one step short of the target, and the next block opens on it. From 0 to 1
      // over 4 frames the gains are 0, 0.25, 0.5 and 0.75. With target equal to g the code falls
      // through to the constant-gain loops below.
      const float step = (target - g) / static_cast<float>(frames);
      if (accumulate)
        for (uint32_t i = 0; i < frames; ++i) out[i] += in[i] * (g + static_cast<float>(i) * step);
      else
        for (uint32_t i = 0; i < frames; ++i) out[i] = in[i] * (g + static_cast<float>(i) * step);
      gain_.store(target, std::memory_order_relaxed);
      return 0;
    }
  } else if (type == kLowPassInterpolation) {
    if (!filter_) return 0;
    for (uint32_t i = 0; i < frames; ++i) {
      // The filter runs only until its output equals the target; from then on g stays constant.
      if (g != target) g = static_cast<float>(filter_->ProcessSample(target));
      if (accumulate)
        out[i] += g * in[i];
      else
        out[i] = g * in[i];
    }
    gain_.store(g, std::memory_order_relaxed);
    return 0;
  } else {
    g = target;
    gain_.store(g, std::memory_order_relaxed);
  }

  if (g != 1.0f) {
    if (accumulate)
      for (uint32_t i = 0; i < frames; ++i) out[i] += in[i] * g;
    else
      for (uint32_t i = 0; i < frames; ++i) out[i] = in[i] * g;
  } else if (accumulate) {
    for (uint32_t i = 0; i < frames; ++i) out[i] += in[i];
  } else if (in != out) {
    // Unity gain in place needs no work, as the samples are already there.
    for (uint32_t i = 0; i < frames; ++i) out[i] = in[i];
  }
  return 0;
}

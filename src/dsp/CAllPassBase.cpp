/*
 * Keeps the last delay-line output in history_[0] and, for each sample, mixes it with the input,
 * feeds the mix to the line and stores what comes out for the next sample. That stored value is
 * the extra frame in M = delay + 1. Initialize must succeed before audio flows: without a line,
 * Process answers kCXErrIErr once it holds the lock and ProcessSample gives 0. The gain is atomic
 * and may change while audio runs.
 */
#include "dsp/CAllPassBase.h"

#include <cmath>

#include "core/ReportError.h"

OSStatus CAllPassBase::Initialize(float gain, float delay, float maxDelay) {
  CXLocker lock(*this);
  try {
    // Checked before the float becomes a ring length.
    ThrowIf(!(maxDelay >= 0.0f && double(maxDelay) <= 4294967293.0), kCXErrParam);
    ThrowIf(std::isnan(delay), kCXErrParam);
    OSStatus s = AllocHistory(1);
    ThrowIf(s != 0, s);
    delayLine_ = std::make_unique<CDigitalDelay>();
    gain_.store(gain, std::memory_order_relaxed);
    s = delayLine_->Initialize(delay, static_cast<uint32_t>(maxDelay), 0.0, 0.5);
    ThrowIf(s != 0, s);
    return 0;
  } catch (const CXException& e) {
    // No half-built line is left behind, so later calls see the object as uninitialised.
    delayLine_.reset();
    ReportError(initializeName_, e.GetCode());
    return e.GetCode();
  } catch (const std::bad_alloc&) {
    delayLine_.reset();
    ReportError(initializeName_, kCXErrMemFull);
    return kCXErrMemFull;
  }
}

OSStatus CAllPassBase::SetGain(float gain) {
  gain_.store(gain, std::memory_order_relaxed);
  return 0;
}

OSStatus CAllPassBase::SetDelay(double frames) {
  if (!delayLine_) return kCXErrIErr;
  return delayLine_->SetDelay(frames);
}

double CAllPassBase::GetDelay() { return delayLine_ ? delayLine_->GetDelay() : 0.0; }

double CAllPassBase::GetRingLength() { return delayLine_ ? double(delayLine_->GetRingLength()) : 0.0; }

// Clears only the stored output; samples inside the delay line still come out later. ClearHistory
// empties both.
OSStatus CAllPassBase::ResetState() {
  if (historyLength_) history_[0] = 0.0;
  return 0;
}

OSStatus CAllPassBase::SetState(const float* value) {
  if (!value) return kCXErrParam;
  if (historyLength_) history_[0] = *value;
  return 0;
}

OSStatus CAllPassBase::ClearHistory() {
  CXLocker lock(*this);
  if (delayLine_) delayLine_->ClearHistory();
  if (historyLength_) history_[0] = 0.0;
  return 0;
}

float CAllPassBase::ProcessSample(float x) {
  if (!delayLine_ || !historyLength_) return 0.0f;
  const double g = gain_.load(std::memory_order_relaxed);
  const double s = history_[0];
  // With g = 0.5 an impulse of 1 gives v = 1 and y = -0.5; when that 1 returns as s with no new
  // input, v = 0.5 and y = 0.75.
  const float v = static_cast<float>(g * s + x);
  const float y = static_cast<float>(s - v * g);
  history_[0] = delayLine_->Tick(v);
  return y;
}

OSStatus CAllPassBase::Process(const float* in, float* out, uint32_t frames, bool accumulate, void*) {
  try {
    ThrowIf(!in || !out, kCXErrParam);
    // The audio thread never waits: while Initialize rebuilds the line, silence.
    CDSPTryLocker lock(*this);
    if (!lock.held()) {
      if (!accumulate)
        for (uint32_t i = 0; i < frames; ++i) out[i] = 0.0f;
      return 0;
    }
    ThrowIf(!delayLine_ || !historyLength_, kCXErrIErr);
    // Read once per block, so a SetGain made meanwhile is heard from the next block on.
    const double g = gain_.load(std::memory_order_relaxed);
    double s = history_[0];
    for (uint32_t i = 0; i < frames; ++i) {
      const float v = static_cast<float>(g * s + in[i]);
      const float y = static_cast<float>(s - v * g);
      out[i] = accumulate ? out[i] + y : y;
      s = delayLine_->TickFrac(v);
    }
    history_[0] = s;
    return 0;
  } catch (const CXException& e) {
    ReportError(processName_, e.GetCode());
    return e.GetCode();
  }
}

/*
 * Runs a ring-buffer delay whose output can be fed back, optionally through a low-pass, into its
 * own input. The Tick methods push a sample and then read behind it; the feedback variants first
 * mix in lastOutput_, which they share, so switching between them continues the same echo.
 * Initialize must succeed before Process will run. It holds the lock while replacing the ring,
 * whereas Process only tries for the lock and gives silence if it is taken.
 */
#include "dsp/CDigitalDelay.h"

#include <cmath>

#include "core/ReportError.h"

// On failure the ring is gone and ringLength_ is 0, even if an earlier call had succeeded, and
// Process then returns kCXErrIErr.
OSStatus CDigitalDelay::Initialize(double delay, uint32_t maxDelay, double feedback, double cutoff) {
  // Held so that a resize never pulls the ring from under a running Process.
  CXLocker lock(*this);
  try {
    ThrowIf(maxDelay == 0, kCXErrAsrt);
    ThrowIf(maxDelay > UINT32_MAX - 2, kCXErrParam);
    ring_.reset();
    ringLength_ = 0;
    std::unique_ptr<float[]> ring(new float[size_t(maxDelay) + 2]());
    ring_ = std::move(ring);
    ringLength_ = maxDelay + 2;
    writePos_ = 0;
    lastOutput_ = 0.0f;
    damping_ = std::make_unique<CRCLowPassFilter>();
    // The setters depend on the steps above: SetDelay checks against ringLength_, and
    // SetDampingCutoff needs the filter to exist.
    OSStatus s = SetDelay(delay);
    ThrowIf(s != 0, s);
    s = SetFeedback(feedback);
    ThrowIf(s != 0, s);
    s = SetDampingCutoff(static_cast<float>(cutoff));
    ThrowIf(s != 0, s);
    return 0;
  } catch (const CXException& e) {
    ReportError("CDigitalDelay::Initialize", e.GetCode());
    ring_.reset();
    ringLength_ = 0;
    return e.GetCode();
  } catch (const std::bad_alloc&) {
    ReportError("CDigitalDelay::Initialize", -1);
    ring_.reset();
    ringLength_ = 0;
    return kCXErrMemFull;
  }
}

// Accepts up to the ring length but stores at most two less. With maxDelay 100 the ring has 102
// entries: 101 and 102 are stored as 100, 103 is refused, and negative values become 0.
OSStatus CDigitalDelay::SetDelay(double frames) {
  if (std::isnan(frames) || frames > double(ringLength_)) return kCXErrParam;
  if (frames < 0.0) frames = 0.0;
  if (frames > double(longestDelay())) frames = double(longestDelay());
  delay_.store(frames, std::memory_order_relaxed);
  return 0;
}

OSStatus CDigitalDelay::SetFeedback(double feedback) {
  // Written as a negated range so that NaN is refused as well.
  if (!(feedback >= 0.0 && feedback <= 1.0)) return kCXErrParam;
  feedback_.store(feedback, std::memory_order_relaxed);
  return 0;
}

OSStatus CDigitalDelay::SetDampingCutoff(float cutoff) {
  if (!damping_) return kCXErrNilP;
  if (!(cutoff >= 0.001f && cutoff <= 0.5f)) return kCXErrParam;
  cutoff_.store(cutoff, std::memory_order_relaxed);
  return damping_->SetFrequency(cutoff);
}

OSStatus CDigitalDelay::SetDampingSnapDistance(float distance) {
  if (!damping_) return kCXErrNilP;
  if (!(distance >= 0.0f)) return kCXErrParam;
  return damping_->SetSnapDistance(distance);
}

OSStatus CDigitalDelay::Push(float x) {
  if (!ring_) return 0;
  // Moves before writing, so writePos_ marks the newest sample and ReadAt(0) returns it.
  if (++writePos_ >= ringLength_) writePos_ = 0;
  ring_[writePos_] = x;
  return 0;
}

float CDigitalDelay::ReadAt(uint32_t k) {
  if (!ring_) return 0.0f;
  if (k > longestDelay()) k = longestDelay();
  // Wraps backwards: with 102 entries, writePos_ 3 and k = 5 the index is 100.
  const uint32_t index = writePos_ >= k ? writePos_ - k : writePos_ + ringLength_ - k;
  return ring_[index];
}

float CDigitalDelay::PushAndRead(float x, uint32_t k) {
  Push(x);
  return ReadAt(k);
}

// The cast drops the fraction, so a delay of 2.9 reads 2 samples back; TickFrac interpolates
// instead.
float CDigitalDelay::Tick(float x) { return PushAndRead(x, static_cast<uint32_t>(GetDelay())); }

float CDigitalDelay::ReadCurrent() { return ReadAt(static_cast<uint32_t>(GetDelay())); }

float CDigitalDelay::ReadFrac(double d) {
  if (!ring_) return 0.0f;
  // Also catches NaN, which would otherwise reach the integer cast.
  if (!(d > 0.0)) return ReadAt(0);
  if (d > double(longestDelay())) d = double(longestDelay());
  const uint32_t n = static_cast<uint32_t>(d);
  const double f = d - double(n);
  const double a = ReadAt(n);
  if (f == 0.0) return static_cast<float>(a);
  const double b = ReadAt(n + 1);
  // Linear interpolation towards the older neighbour: d = 2.25 gives three quarters of sample 2
  // and one quarter of sample 3.
  return static_cast<float>(a + (b - a) * f);
}

float CDigitalDelay::PushAndReadFrac(double d, float x, bool push) {
  if (push) Push(x);
  return ReadFrac(d);
}

float CDigitalDelay::TickFrac(float x) { return PushAndReadFrac(GetDelay(), x, true); }

// The output fed back is that of the previous call, which adds one frame to the loop. With delay
// 3, an impulse at frame 0 comes out at frame 3 and, scaled by the feedback, again at frame 7.
float CDigitalDelay::TickFeedback(float x) {
  lastOutput_ = Tick(static_cast<float>(lastOutput_ * GetFeedback() + x));
  return lastOutput_;
}

float CDigitalDelay::TickFracFeedback(float x) {
  lastOutput_ = TickFrac(static_cast<float>(lastOutput_ * GetFeedback() + x));
  return lastOutput_;
}

float CDigitalDelay::TickFeedbackDamped(float x) {
  if (!damping_) return TickFeedback(x);
  // Only the fed-back signal is filtered. The first echo of x is therefore undamped, and each
  // later pass round the loop is filtered once more.
  const double v = damping_->ProcessSample(lastOutput_ * GetFeedback()) + x;
  lastOutput_ = Tick(static_cast<float>(v));
  return lastOutput_;
}

float CDigitalDelay::TickFracFeedbackDamped(float x) {
  if (!damping_) return TickFracFeedback(x);
  const double v = damping_->ProcessSample(lastOutput_ * GetFeedback()) + x;
  lastOutput_ = TickFrac(static_cast<float>(v));
  return lastOutput_;
}

OSStatus CDigitalDelay::ProcessFeedback(float* buffer, int64_t frames) {
  if (!buffer) return kCXErrParam;
  for (int64_t i = 0; i < frames; ++i) buffer[i] = TickFeedback(buffer[i]);
  return 0;
}

// Works in place and, unlike Process, takes no lock, so the caller must keep it apart from
// Initialize.
OSStatus CDigitalDelay::ProcessFeedbackDamped(float* buffer, int64_t frames) {
  if (!buffer) return kCXErrParam;
  if (frames <= 0) return 0;
  if (!damping_) return kCXErrIErr;
  for (int64_t i = 0; i < frames; ++i) buffer[i] = TickFeedbackDamped(buffer[i]);
  return 0;
}

// Delay, feedback and cutoff settings survive; only the stored signal is dropped.
OSStatus CDigitalDelay::ClearHistory() {
  if (ring_)
    for (uint32_t i = 0; i < ringLength_; ++i) ring_[i] = 0.0f;
  if (damping_) damping_->ClearHistory();
  lastOutput_ = 0.0f;
  writePos_ = 0;
  return 0;
}

OSStatus CDigitalDelay::Process(const float* in, float* out, uint32_t frames, bool accumulate, void*) {
  try {
    ThrowIf(!in || !out, kCXErrParam);
    // Never waits on the audio thread: while Initialize resizes, silence.
    CDSPTryLocker lock(*this);
    if (!lock.held()) {
      if (!accumulate)
        for (uint32_t i = 0; i < frames; ++i) out[i] = 0.0f;
      return 0;
    }
    // Checked here because the tick methods quietly fall back to silence without a ring and to
    // undamped feedback without a filter.
    ThrowIf(!ring_ || !damping_, kCXErrIErr);
    for (uint32_t i = 0; i < frames; ++i) {
      // The delay and feedback are loaded anew for each sample, so a change takes effect within
      // the block. Since in[i] is read before out[i] is written, in and out may be the same
      // buffer.
      const float y = TickFracFeedbackDamped(in[i]);
      out[i] = accumulate ? out[i] + y : y;
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("CDigitalDelay::Process", e.GetCode());
    return e.GetCode();
  }
}

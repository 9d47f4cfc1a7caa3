#pragma once
// The one delay line: a ring read at an integer or fractional delay, with a
// feedback path damped by a one-pole low-pass. Delay k is the sample written
// k pushes before the newest one.

#include <atomic>
#include <memory>

#include "dsp/CAlgorithmInPlace.h"
#include "dsp/CRCLowPassFilter.h"

class CDigitalDelay : public CAlgorithmInPlace {
public:
  CDigitalDelay() = default;
  ~CDigitalDelay() override = default;

  OSStatus ClearHistory() override;
  using CAlgorithmInPlace::Process;
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) override;

  virtual OSStatus Initialize(double delay, uint32_t maxDelay, double feedback, double cutoff);
  virtual double GetDelay() { return delay_.load(std::memory_order_relaxed); }
  virtual uint32_t GetRingLength() { return ringLength_; }
  virtual double GetFeedback() { return feedback_.load(std::memory_order_relaxed); }
  virtual float GetDampingCutoff() { return cutoff_.load(std::memory_order_relaxed); }
  virtual OSStatus SetDelay(double frames);
  virtual OSStatus SetFeedback(double feedback);
  virtual OSStatus SetDampingCutoff(float cutoff);
  // The damping filter's snap distance (Initialize makes a new filter with
  // the default one). An echo unit sets 0: a snap to the input adds energy
  // to faint repeats.
  virtual OSStatus SetDampingSnapDistance(float distance);

  virtual OSStatus Push(float x);
  virtual float PushAndRead(float x, uint32_t k);
  virtual float ReadAt(uint32_t k);
  virtual float Tick(float x);
  virtual float ReadCurrent();
  virtual float ReadFrac(double d);
  virtual float PushAndReadFrac(double d, float x, bool push);
  virtual float TickFrac(float x);
  virtual OSStatus ProcessFeedback(float* buffer, int64_t frames);
  virtual float TickFeedback(float x);
  virtual float TickFracFeedback(float x);
  virtual OSStatus ProcessFeedbackDamped(float* buffer, int64_t frames);
  virtual float TickFeedbackDamped(float x);
  virtual float TickFracFeedbackDamped(float x);

private:
  // The longest delay a read can honour: the ring holds the maximum given
  // to Initialize plus 2, and a fractional read needs one sample past it.
  uint32_t longestDelay() const { return ringLength_ >= 2 ? ringLength_ - 2 : 0; }

  std::atomic<double> delay_{0.0};
  std::atomic<double> feedback_{0.0};
  std::atomic<float> cutoff_{0.5f};
  float lastOutput_ = 0.0f;
  uint32_t ringLength_ = 0;
  std::unique_ptr<float[]> ring_;
  uint32_t writePos_ = 0;
  std::unique_ptr<CRCLowPassFilter> damping_;
};

#pragma once
// The parameter store of a reverb: pre-delay, decay time, damping and the
// delay-line range of its reverberators, with one pre-delay line per
// channel. The reverberators and the processing are the FDN reverb's.
//
// The pre-delay lines hold 100 ms at the effect's sample rate and are made
// again whenever it changes; the pre-delay is kept as a fraction of them.
// Threads: setters store values the processing takes at the start of its
// next buffer; only a rate change swaps lines, under the lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/XBREVEffect.h"

class CDigitalDelay;

class XBREVEffectReverb : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectReverb";
  static constexpr float kMaxPreDelayTime = 100.0f;

  explicit XBREVEffectReverb(uint32_t numOfChannels);

  std::string audioEffectName() const override { return "Reverb"; }
  const char* archiveClassName() const override { return kClassName; }

  float maxPreDelayTime() const noexcept { return kMaxPreDelayTime; }
  // 0 ... 1 of the maximum pre-delay.
  OSStatus setPreDelayTime(float t);
  float preDelayTime() const noexcept { return preDelayTime_.load(std::memory_order_relaxed); }
  float decayTime() const noexcept { return decayTime_.load(std::memory_order_relaxed); }
  virtual void setDecayTime(float t) { decayTime_.store(t, std::memory_order_relaxed); }
  float hfDump() const noexcept { return hfDump_.load(std::memory_order_relaxed); }
  virtual void setHfDump(float h) { hfDump_.store(h, std::memory_order_relaxed); }
  // Null for a channel past the lines or while no rate is known.
  CDigitalDelay* preDelayLine(uint32_t channel) const;

  // The range of the reverberators' delay lines, in ms; read when they are made.
  float minDelayLineValue() const noexcept { return minDelayLineValue_; }
  void setMinDelayLineValue(float v) noexcept { minDelayLineValue_ = v; }
  float maxDelayLineValue() const noexcept { return maxDelayLineValue_; }
  void setMaxDelayLineValue(float v) noexcept { maxDelayLineValue_ = v; }
  float minDelayLineDeltaValue() const noexcept { return minDelayLineDeltaValue_; }
  void setMinDelayLineDeltaValue(float v) noexcept { minDelayLineDeltaValue_ = v; }
  float maxDelayLineDeltaValue() const noexcept { return maxDelayLineDeltaValue_; }
  void setMaxDelayLineDeltaValue(float v) noexcept { maxDelayLineDeltaValue_ = v; }

  void setSampleRate(double rate) override;
  OSStatus cleanProcessorHistory() override;
  void dispose() override;

  using XBREVEffect::processAudioBuffers;
  uint32_t processAudioBuffers(float* const* inBufferArray, float* const* outBufferArray, uint32_t numOfChannels,
                               uint32_t numOfFramesIn, uint32_t numOfFramesOut, bool accumulate,
                               bool asyncAccess) override;
  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;

protected:
  ~XBREVEffectReverb() override;
  bool isPassThrough() const override { return false; }
  void initializePrgBank() override {}
  // Makes what depends on the rate; throws when something cannot be made.
  virtual void makeForRate(double rate);
  // The pre-delay for channel c taken by the lines, in place; the
  // processing's first step.
  void preDelay(float* buffer, uint32_t channel, uint32_t frames);
  // The rate the lines were made for; 0 while none are made.
  double linesSampleRate() const noexcept { return linesRate_.load(std::memory_order_relaxed); }

private:
  double preDelayFrames(float t, double rate) const;

  std::vector<std::unique_ptr<CDigitalDelay>> channelDelay_;
  std::atomic<float> preDelayTime_{0.0f};
  std::atomic<float> decayTime_{0.0f};
  std::atomic<float> hfDump_{0.0f};
  std::atomic<double> linesRate_{0.0};
  float minDelayLineValue_ = 30.0f;
  float maxDelayLineValue_ = 60.0f;
  float minDelayLineDeltaValue_ = 1.0f;
  float maxDelayLineDeltaValue_ = 3.0f;
};

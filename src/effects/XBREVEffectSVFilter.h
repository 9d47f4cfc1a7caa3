#pragma once
// "Resonant Filter": a resonant state-variable filter of five types with a
// cutoff, a resonance and a slope of up to four cascaded two-pole stages per
// channel (slope 0 leaves the signal unfiltered). The players use it as
// their scrub low-pass (type 0, slope 1). The cutoff is normalised to the
// rate, as the stages map it.
//
// Threads: setters on the main thread store pending values; the processing
// hands them to the stages at the start of a buffer under the effect's lock,
// which it only tries (silence for that buffer when it is busy).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/XBREVEffect.h"
#include "effects/XPendingSettings.h"

class CStateVariableFilter;

class XBREVEffectSVFilter : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectSVFilter";
  static constexpr int32_t kNumOfStages = 4;
  static constexpr double kMaxCutOffFreqRatio = 0.2;

  // init: (type 0, slope 1).
  explicit XBREVEffectSVFilter(uint32_t numOfChannels);
  XBREVEffectSVFilter(uint32_t numOfChannels, int32_t filterType, int32_t filterSlope);

  // Follows the type.
  std::string audioEffectName() const override;

  // 0 low-pass, 1 high-pass, 2 band-pass, 3 second band-pass, 4 band-reject;
  // others: -50, reported, nothing changes.
  OSStatus setFilterType(int32_t type);
  int32_t filterType() const noexcept { return filterType_.load(std::memory_order_relaxed); }
  // 0 (unfiltered) to 4 stages; others: -50, reported.
  OSStatus setFilterSlope(int32_t slope);
  int32_t filterSlope() const noexcept { return filterSlope_.load(std::memory_order_relaxed); }
  // Normalised 0 ... 1 (clipped).
  void setFilterCutoff(float cutoff);
  float filterCutoff() const noexcept { return filterCutoff_.load(std::memory_order_relaxed); }
  void setFilterResonance(float resonance);
  float filterResonance() const noexcept { return filterResonance_.load(std::memory_order_relaxed); }
  double maxCutOffFreqRatio() const noexcept { return kMaxCutOffFreqRatio; }
  double maxCutOffFreq() const { return kMaxCutOffFreqRatio * sampleRate(); }
  // The dB every stage's output gain is scaled by since the last resonance
  // change (slope changes add previous - new).
  float stageGainScaledB() const noexcept { return stageGaindB_.load(std::memory_order_relaxed); }
  // Null beyond the channels or stages.
  CStateVariableFilter* stage(uint32_t channel, uint32_t index) const;

  // Indices 0 cutoff, 1 resonance, 2 slope, 3 type (truncated).
  void setParameterValueSelf(uint32_t index, float value) override;

  OSStatus cleanProcessorHistory() override;
  void dispose() override;
  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;
  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;
  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectSVFilter() override;
  bool isPassThrough() const override { return false; }

private:
  void markPending() { pending_.mark(); }
  void applyPendingSettings();

  std::vector<std::array<std::unique_ptr<CStateVariableFilter>, kNumOfStages>> filter_;
  std::atomic<int32_t> filterType_{0};
  std::atomic<int32_t> filterSlope_{1};
  std::atomic<float> filterCutoff_{1.0f};
  std::atomic<float> filterResonance_{0.0f};
  std::atomic<float> stageGaindB_{0.0f};
  XPendingSettings pending_;
  // The slope the processing runs; taken with the other settings.
  int32_t slope_ = 0;
};

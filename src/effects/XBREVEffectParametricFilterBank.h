#pragma once
// "Parametric EQ": six resonant bands whose outputs are added to the signal,
// each with its own gain of up to +/-18 dB: y = x + sum (10^(G/20) - 1) BP(x).
//
// Frequencies are fractions of the rate. A band set in Hz before the effect
// knows its rate takes the frequency once the rate comes, and the bands keep
// their frequency in Hz when the rate changes; presets store the fractions.
//
// Threads: setters on the main thread store pending values; the processing
// takes them at the start of a buffer, under the effect's lock, which it
// only tries (silence for that buffer when it is busy).

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/XBREVEffect.h"

class XBREVEffectParametricFilter;

class XBREVEffectParametricFilterBank : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectParametricFilterBank";
  static constexpr uint32_t kDefaultNumOfFilters = 6;
  static constexpr double kDefaultFrequencyHz = 2000.0;

  explicit XBREVEffectParametricFilterBank(uint32_t numOfChannels);
  XBREVEffectParametricFilterBank(uint32_t numOfChannels, uint32_t numOfFilters);

  std::string audioEffectName() const override { return "Parametric EQ"; }

  uint32_t numOfFilters() const;
  // Null beyond the last band.
  Ref<XBREVEffectParametricFilter> filterByIndex(uint32_t index) const;

  double eqFilterGaindBValue(uint32_t index) const;
  double eqFilterQValue(uint32_t index) const;
  double eqFilterFreqHzValue(uint32_t index) const;
  double eqFilterGainNormalizedValue(uint32_t index) const;
  double eqFilterQNormalizedValue(uint32_t index) const;
  double eqFilterFreqNormalizedValue(uint32_t index) const;
  void setEqFilterGainNormalizedValue(uint32_t index, double value);
  void setEqFilterQNormalizedValue(uint32_t index, double value);
  void setEqFilterFreqNormalizedValue(uint32_t index, double value);
  void setEqFilterFreqValue(uint32_t index, double hz);

  void setSampleRate(double rate) override;
  void reset() override;
  void dispose() override;
  OSStatus cleanProcessorHistory() override;

  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;
  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;
  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectParametricFilterBank() override;
  bool isPassThrough() const override { return false; }

private:
  void setBandDefaults(uint32_t index);
  XBREVEffectParametricFilter* band(uint32_t index) const;

  std::vector<Ref<XBREVEffectParametricFilter>> filterBank_;
  // A frequency in Hz given while the rate was 0, for each band (0: none).
  std::vector<double> frequencyWaitingForRate_;
  // Band b's scratch is buffer array b.
  Ref<XAudioBufferUser> scratch_;
};

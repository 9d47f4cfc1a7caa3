#pragma once
// "Graphical EQ": a seven-band graphic equaliser per channel, the channels
// set apart or together (the base's link of all channels). Gains in dB,
// clipped to -18 ... +18 dB. The band filters follow the effect's rate, so
// the bands keep their centres in Hz at every rate.
//
// Threads: setters on the main thread store pending gains; the processing
// takes them (and a new rate) at the start of a buffer under the effect's
// lock, which it only tries (silence for that buffer when it is busy).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/XBREVEffect.h"
#include "effects/XPendingSettings.h"

class C7BandGraphicEQ;

class XBREVEffectGraphicEQ : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectGraphicEQ";
  static constexpr uint32_t kNumOfBands = 7;
  static constexpr float kMaxGaindB = 18.0f;

  explicit XBREVEffectGraphicEQ(uint32_t numOfChannels);

  std::string audioEffectName() const override { return "Graphical EQ"; }

  uint32_t numOfEQs() const noexcept { return numOfEQs_.load(std::memory_order_acquire); }
  // Null for a channel beyond the equalisers.
  C7BandGraphicEQ* eqByIndex(uint32_t channel) const;
  // Ignored for a band above 6 or a channel beyond the equalisers.
  void setEqGain(uint32_t channel, uint32_t band, float gaindB);
  float eqGain(uint32_t channel, uint32_t band) const;

  void setSampleRate(double rate) override;
  void reset() override;
  OSStatus cleanProcessorHistory() override;
  void dispose() override;

  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;
  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;
  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectGraphicEQ() override;
  bool isPassThrough() const override { return false; }

private:
  void storeGain(uint32_t channel, uint32_t band, float gaindB);
  void applyPendingSettings();

  std::vector<std::unique_ptr<C7BandGraphicEQ>> eq_;
  std::atomic<uint32_t> numOfEQs_{0};
  // The additive gains (10^(dB/20) - 1) the equalisers are to take.
  std::unique_ptr<std::array<std::atomic<float>, kNumOfBands>[]> pendingGain_;
  XPendingSettings pending_;
  std::atomic<float> pendingRate_{0.0f};
};

#pragma once
// "MultiTap Delay": four complete delays, its taps, each with its own times,
// feedback, damping, gain and pan; the wet signal is the input plus the
// output of every tap. Its own inherited lines take no part.
//
// Threads: as for the delay; each tap's lock is taken inside the effect's,
// and only tried on an asynchronous pull (a busy tap adds nothing that buffer).

#include <cstdint>
#include <vector>

#include "effects/XBREVEffectDelay.h"

class XBREVEffectMultiDelay : public XBREVEffectDelay {
public:
  static constexpr const char kClassName[] = "XBREVEffectMultiDelay";
  static constexpr uint32_t kDefaultNumOfDelays = 4;

  // Four taps, 2000 ms.
  explicit XBREVEffectMultiDelay(uint32_t numOfChannels);
  // A maximum of 0 or below means 2000 ms.
  XBREVEffectMultiDelay(uint32_t numOfChannels, uint32_t numOfDelays, int32_t maxDelayTimeMSecs);

  std::string audioEffectName() const override { return "MultiTap Delay"; }
  const char* archiveClassName() const override { return kClassName; }

  void initDelays(uint32_t numOfDelays, int32_t maxDelayTimeMSecs);
  uint32_t numOfDelays() const noexcept { return uint32_t(delays_.size()); }
  // Null past the taps.
  XBREVEffectDelay* delayByIndex(uint32_t tap) const;
  const std::vector<Ref<XBREVEffectDelay>>& delays() const noexcept { return delays_; }
  void setDelays(std::vector<Ref<XBREVEffectDelay>> delays);

  void setSampleRate(double rate) override;
  OSStatus cleanProcessorHistory() override;
  void dispose() override;

  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;
  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;

protected:
  ~XBREVEffectMultiDelay() override;

private:
  void makeScratch(size_t numOfTaps);

  std::vector<Ref<XBREVEffectDelay>> delays_;
};

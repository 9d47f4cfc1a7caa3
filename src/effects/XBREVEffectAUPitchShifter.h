#pragma once
// Changes the pitch without changing the duration, over the system's own
// 'aufc'/'tmpt' unit. Made by the player's pitch-shift function and the
// batch step, never offered in slots. A new shifter starts from the pitch
// and overlap last set on any shifter of the run.

#include <atomic>
#include <cstdint>

#include "effects/XBREVEffectAUWrapper.h"

class XBREVEffectAUPitchShifter : public XBREVEffectAUWrapper {
public:
  static constexpr const char kClassName[] = "XBREVEffectAUPitchShifter";
  static constexpr float kMaxCents = 2400.0f;

  XBREVEffectAUPitchShifter(uint32_t numOfChannels, float sampleRate);

  std::string audioEffectName() const override { return "Pitch Shifter"; }
  // Cents, clipped to -2400...2400.
  void setPitch(float cents);
  float pitch() const noexcept { return pitch_.load(std::memory_order_relaxed); }
  // The values a new shifter starts with.
  static float lastPitch();
  static uint32_t lastOverlap();

  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;
  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectAUPitchShifter() override;
  void rememberOverlap(uint32_t overlap) override;

private:
  std::atomic<float> pitch_{0.0f};
};

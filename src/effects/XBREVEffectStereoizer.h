#pragma once
// "Stereoizer": widens the stereo image by passing the second channel (and
// any further one) through an all-pass delay, which turns its phase but
// leaves its spectrum; the first channel passes unchanged. Line i delays
// by base x 1.33^i, base being (25 x depth + 5) ms, in whole frames so the
// all-pass stays flat.
//
// The lines are made for the effect's rate and made again whenever that
// rate changes (an effect is made before its slot knows the rate).
//
// Threads: setDepth (main thread) stores a pending depth that the processing
// takes at the start of a buffer; the processing only tries the effect's
// lock (silence for that buffer when it is busy). Remaking the lines swaps
// them in under the lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/XBREVEffect.h"
#include "effects/XPendingSettings.h"

class CAllPassDelay;

class XBREVEffectStereoizer : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectStereoizer";
  static constexpr float kAllPassGain = 0.2f;
  static constexpr double kMaxDelayMs = 1000.0;

  explicit XBREVEffectStereoizer(uint32_t numOfChannels);

  std::string audioEffectName() const override { return "Stereoizer"; }

  // maxDelay <= 0: the frames of 1000 ms at the effect's rate.
  OSStatus initDelayLine(uint32_t numOfLines, float maxDelay);
  void disposeDelayLines();
  double depth() const noexcept { return depth_.load(std::memory_order_relaxed); }
  void setDepth(double depth);
  uint32_t numOfDelayLines() const noexcept { return numOfDelayLines_.load(std::memory_order_acquire); }
  void setNumOfDelayLines(uint32_t n) { initDelayLine(n, -1.0f); }
  // The delay of line i in frames for a depth at the effect's rate.
  float delayFrames(uint32_t line, double depth) const;
  // What line i is set to (frames) and can hold; 0 without the line.
  double lineDelay(uint32_t line) const;
  double lineLength(uint32_t line) const;

  void setSampleRate(double rate) override;
  void dispose() override;
  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;
  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;
  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectStereoizer() override;
  bool isPassThrough() const override { return false; }

private:
  float framesOfMs(double ms) const;
  void applyPendingDepth();

  std::vector<std::unique_ptr<CAllPassDelay>> allPassDelay_;
  std::atomic<uint32_t> numOfDelayLines_{0};
  std::atomic<double> depth_{0.5};
  XPendingSettings pending_;
};

#pragma once
// The resonant state-variable filter effect: four two-pole stages per
// channel, of which `filterSlope` process, all of one type. The players use
// it as their scrub low-pass (type 0, slope 1).
//
// Threads: setters on the main thread; processAudioBuffers on the audio
// thread, which with asyncAccess only tries the lock and passes the audio
// through unfiltered when it is busy.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/CXException.h"
#include "core/XLockable.h"

class CStateVariableFilter;

class XBREVEffectSVFilter : public XLockable {
public:
  static constexpr int32_t kNumOfStages = 4;

  // init: (type 0, slope 1).
  explicit XBREVEffectSVFilter(uint32_t numOfChannels);
  XBREVEffectSVFilter(uint32_t numOfChannels, int32_t filterType, int32_t filterSlope);

  uint32_t numOfChannels() const noexcept { return static_cast<uint32_t>(filter_.size()); }
  bool isON() const noexcept { return isON_.load(std::memory_order_relaxed); }
  void setIsON(bool on) noexcept { isON_.store(on, std::memory_order_relaxed); }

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

  // In place when in and out are the same arrays. Answers the frames put
  // out (numOfFramesIn; numOfFramesOut is the room in the output).
  uint32_t processAudioBuffers(float* const* inBufferArray, float* const* outBufferArray, uint32_t numOfChannels,
                               uint32_t numOfFramesIn, uint32_t numOfFramesOut, bool accumulate, bool asyncAccess);
  OSStatus cleanProcessorHistory();

protected:
  ~XBREVEffectSVFilter() override;

private:
  static constexpr uint32_t kScratchFrames = 1024;
  std::vector<std::array<std::unique_ptr<CStateVariableFilter>, kNumOfStages>> filter_;
  // Made once: an accumulating call filters here before it adds.
  std::vector<std::unique_ptr<float[]>> scratch_;
  std::atomic<bool> isON_{false};
  std::atomic<int32_t> filterType_{0};
  std::atomic<int32_t> filterSlope_{1};
  std::atomic<float> filterCutoff_{1.0f};
  std::atomic<float> filterResonance_{0.0f};
};

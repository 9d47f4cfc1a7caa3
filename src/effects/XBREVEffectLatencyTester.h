#pragma once
// "LatencyTester": delays every channel by a fixed number of frames and
// declares exactly that as its latency, so a chain that compensates latency
// comes out aligned and one that does not comes out late by that much.
// Its processing replaces the base's: no balance, gains, clipping or meters.

#include <atomic>
#include <cstdint>
#include <vector>

#include "effects/XBREVEffect.h"

class XIOLatencyDelay;

class XBREVEffectLatencyTester : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectLatencyTester";

  XBREVEffectLatencyTester() : XBREVEffectLatencyTester(2, 2048) {}
  XBREVEffectLatencyTester(uint32_t numOfChannels, uint32_t latency);

  std::string audioEffectName() const override { return "LatencyTester"; }
  uint32_t IOLatency() const override { return latency(); }
  uint32_t latency() const noexcept { return latency_.load(std::memory_order_relaxed); }
  // The delay lines keep the length they were made with.
  void setLatency(uint32_t frames) noexcept { latency_.store(frames, std::memory_order_relaxed); }

  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;
  uint32_t processAudioBuffers(float* const* inBufferArray, float* const* outBufferArray, uint32_t numOfChannels,
                               uint32_t numOfFramesIn, uint32_t numOfFramesOut, bool accumulate,
                               bool asyncAccess) override;
  OSStatus cleanProcessorHistory() override;
  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectLatencyTester() override;
  bool isPassThrough() const override { return false; }

private:
  std::vector<Ref<XIOLatencyDelay>> ioLatencyDelayArray_;
  std::atomic<uint32_t> latency_{0};
};

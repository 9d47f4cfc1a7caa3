#pragma once
// The tape-style pitch changer: pitch and speed change together by the
// ratio, as a tape played faster or slower. For n frames out it takes
// about ratio x n frames from upstream and resamples them linearly at the
// ratio, the read position carried from block to block, so the speed is
// exact whatever the block sizes; a short last block from upstream gives
// only the frames it covers.
//
// Threads: setRatio stores a pending ratio on the main thread; the pull
// takes it at the start of its next buffer. The processing runs under the
// effect's lock (only tried on the audio thread: silence on contention).

#include <atomic>
#include <memory>

#include "effects/XBREVEffect.h"

class CLinearResampler;

class XBREVEffectPitchChanger : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectPitchChanger";
  static constexpr double kMaxRatio = 4.0;

  explicit XBREVEffectPitchChanger(uint32_t numOfChannels);

  std::string audioEffectName() const override { return "Pitch Changer"; }
  // The ratio last set (taken by the next buffer).
  double ratio() const noexcept { return pendingRatio_.load(std::memory_order_relaxed); }
  // Clipped to 0...4; also remembered for the next pitch changer of the run.
  void setRatio(double ratio);
  // The ratio a new pitch changer starts with.
  static double lastRatio();

  uint64_t numOfFramesToGive(uint64_t framesOut) const override;
  // The ratio in use: one block's frames to give also hold the frames the
  // resampler starts from, and a render taking its length from them would
  // end before the material does.
  double IORatio() const override;
  bool willProcessAudioBuffers() const override;
  void dispose() override;
  OSStatus cleanProcessorHistory() override;

  Ref<XAudioBufferUser> pitchChangerBufferHelper() const;
  void setPitchChangerBufferHelper(const Ref<XAudioBufferUser>& helper);

  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                uint64_t position, bool async) override;
  // Its own give pulls its input: never processed in place.
  bool processesBlockInPlace(uint32_t) override { return false; }

  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;
  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectPitchChanger() override;
  bool isPassThrough() const override { return false; }
  bool changesRate() const override { return true; }

private:
  // Pulling thread: the pending ratio becomes the one in use.
  void takePendingRatio() noexcept;
  // A synchronous pull past the end of the upstream material.
  uint32_t giveAfterTheEnd(float* const* buffers, uint32_t channels, uint32_t frames);
  double activeRatio() const noexcept { return ratio_.load(std::memory_order_relaxed); }

  std::unique_ptr<CLinearResampler> resampler_;
  std::atomic<CLinearResampler*> resamplerRaw_{nullptr};
  Ref<XAudioBufferUser> pitchChangerBufferHelper_;
  float** resampled_ = nullptr;
  uint32_t resampledChannels_ = 0;
  uint32_t resampledFrames_ = 0;
  std::atomic<double> pendingRatio_{1.0};
  std::atomic<double> ratio_{1.0};
  // The resampler's phase as the main thread may read it for the frames to give.
  std::atomic<double> stepPhase_{2.0};
  // A clean asked for by the main thread, taken by the next buffer.
  std::atomic<bool> pendingReset_{false};
};

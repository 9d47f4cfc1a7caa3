#pragma once
// The player that previews a processing sheet: it plays a source player's
// audio through an audio processor and keeps position, selection, direction
// and cycle in step with the source, so the editor's cursor follows the
// preview. Positions are frames of the file (a region source's start added).
//
// Threads: the render call and the source requests run on the audio thread;
// the requests only try this player's lock and ask the source without
// waiting. An end reached there sets the real-time playing state only.

#include <atomic>

#include "players/XAudioFilePlayer.h"

class XAudioFileRegionPlayer;
#include "core/XAudioBufferUser.h"
#include "engine/XAudioIOProcessor.h"

class XEffectPreviewAudioFilePlayer : public XAudioFilePlayer {
public:
  static constexpr const char kClassName[] = "XEffectPreviewAudioFilePlayer";

  // init:audioSelection:audioIOProcessor:.
  static Ref<XEffectPreviewAudioFilePlayer> init(const Ref<XAudioFilePlayer>& source, const XAudioSelection* selection,
                                                 const Ref<XAudioIOProcessor>& processor);
  XEffectPreviewAudioFilePlayer(uint32_t numOfChannels);

  void dispose() override;

  Ref<XAudioFilePlayer> sourceAudioFilePlayer() const { return source_.lock(); }
  void setSourceAudioFilePlayer(const Ref<XAudioFilePlayer>& source);
  Ref<XAudioIOProcessor> audioIOProcessor() const { return processor_; }
  void setAudioIOProcessor(const Ref<XAudioIOProcessor>& processor);
  Ref<XAudioFileRegionPlayer> audioFileRegionPlayer() const;
  uint64_t audioFilePosition() const noexcept { return audioFilePosition_.load(std::memory_order_relaxed); }
  float outSampleRate() const noexcept { return outSampleRate_.load(std::memory_order_relaxed); }
  void setOutSampleRate(float r) noexcept { outSampleRate_.store(r, std::memory_order_relaxed); }

  using XAudioFilePlayer::setAudioSelection;
  void setAudioSelection(const XAudioSelection* selection);
  void doGoTo(uint64_t frame) override;
  void doPlay(int32_t direction) override;
  uint64_t currentPosition() const noexcept override;
  void setCurrentPosition(uint64_t frame) override;
  uint64_t audioFileNumOfFrames() const override;
  OSStatus cleanProcessorHistory() override;
  bool supportsDeferredStop() const override { return false; }
  uint64_t XSampleGiverCurrentReadingPosition(XSampleGiver*) override { return currentPosition(); }

  using XAudioFilePlayer::fillOutputAudioBuffers;
  uint32_t fillOutputAudioBuffers(uint64_t frameTime, uint32_t numOfFrames, float outSampleRate) override;
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  OSStatus read(float* const* buffers, uint32_t numOfChannels, uint32_t numOfFramesIn, uint32_t* numOfFramesOut,
                uint64_t position, bool accumulate, int32_t playbackDirection, bool applyInsertEffects,
                bool sync) override;

  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XEffectPreviewAudioFilePlayer() override = default;

private:
  // The region start of a region source, else 0; kept for the audio thread.
  uint64_t regionStart() const noexcept { return regionStart_.load(std::memory_order_relaxed); }
  void copySourceCycle();

  WeakRef<XAudioFilePlayer> source_;
  std::atomic<XAudioFilePlayer*> sourceRaw_{nullptr};
  Ref<XAudioIOProcessor> processor_;
  std::atomic<XAudioIOProcessor*> processorRaw_{nullptr};
  Ref<XAudioBufferUser> previewAudioBufferHelper_;
  std::atomic<uint64_t> audioFilePosition_{0};
  std::atomic<float> outSampleRate_{0.0f};
  std::atomic<uint64_t> regionStart_{0};
  std::unique_ptr<float*[]> at_;
};

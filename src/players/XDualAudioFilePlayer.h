#pragma once
// A player that adds to its own file, sample by sample, the output of an
// auxiliary player whose frame 0 sounds at a given frame of the main file.
// Without an auxiliary player it plays like a plain player.
//
// The auxiliary block buffer is made once at the largest buffer size; the
// real-time request reads the auxiliary player without waiting.

#include <atomic>

#include "core/XAudioBufferUser.h"
#include "players/XAudioFilePlayer.h"

class XEnvelope;

inline constexpr const char kDualAudioFilePlayerAuxStartOffsetChanged[] = "kDualAudioFilePlayerAuxStartOffsetChanged";

class XDualAudioFilePlayer : public XAudioFilePlayer {
public:
  static constexpr const char kClassName[] = "XDualAudioFilePlayer";

  XDualAudioFilePlayer(uint32_t numOfChannels, uint32_t numOfSendEfx);
  static Ref<XDualAudioFilePlayer> initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                                   uint32_t numOfSendEfx);

  Ref<XAudioFilePlayer> auxAudioFilePlayer() const { return aux_; }
  void setAuxAudioFilePlayer(const Ref<XAudioFilePlayer>& aux);
  int64_t auxAudioFileStartOffset() const noexcept { return auxStart_.load(std::memory_order_relaxed); }
  void setAuxAudioFileStartOffset(int64_t frames);
  bool canRenderAll() const noexcept { return canRenderAll_.load(std::memory_order_relaxed); }
  void setCanRenderAll(bool v) noexcept { canRenderAll_.store(v, std::memory_order_relaxed); }

  Ref<XAudioFile> auxAudioFile() const;
  Ref<XEnvelope> auxAmpEnvelope() const;
  void setAuxAmpEnvelope(const Ref<XEnvelope>& envelope);
  bool auxAmpEnvelopeOn() const;
  void setAuxAmpEnvelopeOn(bool on);

  uint64_t audioFileNumOfFrames() const override;
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  OSStatus read(float* const* buffers, uint32_t numOfChannels, uint32_t numOfFramesIn, uint32_t* numOfFramesOut,
                uint64_t position, bool accumulate, int32_t playbackDirection, bool applyInsertEffects,
                bool sync) override;

  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XDualAudioFilePlayer() override = default;
  uint64_t realTimeNumOfFrames() const noexcept override;
  // The give shapes the main file by its envelope before the auxiliary is
  // added, which has its own.
  bool fillAppliesAmpEnvelope() const noexcept override { return false; }

private:
  // Adds the auxiliary signal of the n frames at main position p.
  uint32_t addAux(float* const* buffers, uint32_t channels, uint32_t n, uint64_t p, int32_t direction, bool sync);

  Ref<XAudioFilePlayer> aux_;
  std::atomic<XAudioFilePlayer*> auxRaw_{nullptr};
  std::atomic<int64_t> auxStart_{0};
  std::atomic<bool> canRenderAll_{false};
  std::atomic<uint64_t> auxFrames_{0};
  Ref<XAudioBufferUser> auxBuffers_;
  float** auxArrays_ = nullptr;
  std::unique_ptr<float*[]> auxAt_;
};

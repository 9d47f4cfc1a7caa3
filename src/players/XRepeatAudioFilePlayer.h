#pragma once
// A render source that sounds a range of its file a number of times end to
// end, as one straight run of frames: position q reads the range at q
// modulo its length. Every cycle but the last may come from a cross-fading
// player over the same file (a dual player whose loop is the range, through
// the loop cross-fader), so each joint between two cycles closes as that
// loop does; the last cycle is the range as it is, so it still joins the
// audio after the range. Pulled offline on the main thread.

#include <memory>

#include "players/XAudioFilePlayer.h"

class XRepeatAudioFilePlayer : public XAudioFilePlayer {
public:
  static constexpr const char kClassName[] = "XRepeatAudioFilePlayer";

  XRepeatAudioFilePlayer(uint32_t numOfChannels);
  // Null without a file or for an empty range. xFadeSource may be null.
  static Ref<XRepeatAudioFilePlayer> initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                                     uint64_t rangeStart, uint64_t rangeLength, uint32_t numOfCycles,
                                                     const Ref<XAudioFilePlayer>& xFadeSource);

  uint64_t rangeStart() const noexcept { return rangeStart_; }
  uint64_t rangeLength() const noexcept { return rangeLength_; }
  uint32_t numOfCycles() const noexcept { return numOfCycles_; }

  void dispose() override;
  // Cycles × range length.
  uint64_t audioFileNumOfFrames() const override;
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;

  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XRepeatAudioFilePlayer() override = default;

private:
  uint64_t rangeStart_ = 0;
  uint64_t rangeLength_ = 0;
  uint32_t numOfCycles_ = 0;
  Ref<XAudioFilePlayer> xFadeSource_;
  std::unique_ptr<float*[]> at_;
  uint32_t atChannels_ = 0;
};

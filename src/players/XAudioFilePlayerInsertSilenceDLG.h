#pragma once
// The insert-silence sheet: the length of the silence to insert at the
// playback position, in frames of the file.

#include <cstdint>

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XAudioFilePlayerInsertSilenceDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerInsertSilenceDLG";

  uint64_t numOfFrames() const noexcept { return numOfFrames_; }
  void setNumOfFrames(uint64_t frames) noexcept { numOfFrames_ = frames; }

protected:
  ~XAudioFilePlayerInsertSilenceDLG() override;

private:
  uint64_t numOfFrames_ = 0;
};

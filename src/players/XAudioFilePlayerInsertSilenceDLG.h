#pragma once
// The insert-silence sheet: the length of the silence to insert at the
// playback position, in frames of the file. OK keeps it for the next
// opening in the run (0 at first).

#include <cstdint>

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XAudioFilePlayerInsertSilenceDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerInsertSilenceDLG";

  XAudioFilePlayerInsertSilenceDLG();

  uint64_t numOfFrames() const noexcept { return numOfFrames_; }
  virtual void setNumOfFrames(uint64_t frames) { numOfFrames_ = frames; }

protected:
  ~XAudioFilePlayerInsertSilenceDLG() override;
  void saveDefaults() override;

private:
  uint64_t numOfFrames_ = 0;
};

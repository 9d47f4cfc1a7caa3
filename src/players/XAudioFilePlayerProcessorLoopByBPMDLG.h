#pragma once
// The loop-by-tempo sheet: a tempo, a number of beats and where the loop
// goes (0 at the playback position, 1 at the start of the file, 2 ending
// just before its end).

#include <cstdint>

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

inline constexpr int64_t kXLoopAtPlayback = 0;
inline constexpr int64_t kXLoopAtFileStart = 1;
inline constexpr int64_t kXLoopBeforeFileEnd = 2;

class XAudioFilePlayerProcessorLoopByBPMDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  float bpmValue() const noexcept { return bpmValue_; }
  void setBpmValue(float bpm) noexcept { bpmValue_ = bpm; }
  int64_t totNumOfBeats() const noexcept { return totNumOfBeats_; }
  void setTotNumOfBeats(int64_t v) noexcept { totNumOfBeats_ = v; }
  int64_t loopAtID() const noexcept { return loopAtID_; }
  void setLoopAtID(int64_t v) noexcept { loopAtID_ = v; }

protected:
  ~XAudioFilePlayerProcessorLoopByBPMDLG() override;

private:
  float bpmValue_ = 120.0f;
  int64_t totNumOfBeats_ = 4;
  int64_t loopAtID_ = kXLoopAtPlayback;
};

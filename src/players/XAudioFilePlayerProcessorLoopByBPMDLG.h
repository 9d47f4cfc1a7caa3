#pragma once
// The loop-by-tempo sheet: a tempo, a number of beats and where the loop
// goes (0 at the playback position, 1 at the start of the file, 2 ending
// just before its end). Every setter limits its value to its range and
// remembers it for the next opening in the same run.

#include <cstdint>

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

inline constexpr int64_t kXLoopAtPlayback = 0;
inline constexpr int64_t kXLoopAtFileStart = 1;
inline constexpr int64_t kXLoopBeforeFileEnd = 2;

class XAudioFilePlayerProcessorLoopByBPMDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  static constexpr float kMinBpm = 30.0f;
  static constexpr float kMaxBpm = 300.0f;

  struct Remembered {
    int64_t loopAtID = kXLoopAtPlayback;
    float bpmValue = 120.0f;
    int64_t beatsValue = 4;
    int64_t addBeatsValue = 0;
    int64_t measuresValue = 1;
  };
  static Remembered remembered();

  XAudioFilePlayerProcessorLoopByBPMDLG();

  float bpmValue() const noexcept { return bpmValue_; }
  // 30 to 300; a value that is no number is refused and the tempo kept.
  virtual void setBpmValue(float bpm);
  int64_t beatsValue() const noexcept { return beatsValue_; }
  virtual void setBeatsValue(int64_t v);  // 1 to 99
  int64_t addBeatsValue() const noexcept { return addBeatsValue_; }
  virtual void setAddBeatsValue(int64_t v);  // 0 to 99
  int64_t measuresValue() const noexcept { return measuresValue_; }
  virtual void setMeasuresValue(int64_t v);  // 1 to 999
  int64_t loopAtID() const noexcept { return loopAtID_; }
  virtual void setLoopAtID(int64_t v);
  int64_t totNumOfBeats() const noexcept { return measuresValue_ * beatsValue_ + addBeatsValue_; }

protected:
  ~XAudioFilePlayerProcessorLoopByBPMDLG() override;

private:
  float bpmValue_ = 120.0f;
  int64_t beatsValue_ = 4;
  int64_t addBeatsValue_ = 0;
  int64_t measuresValue_ = 1;
  int64_t loopAtID_ = kXLoopAtPlayback;
};

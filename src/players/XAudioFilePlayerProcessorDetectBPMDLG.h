#pragma once
// The tempo-from-beats sheet: the tempo at which the counted beats (beats
// per measure times measures plus added beats) fill the given frames,
// recomputed whenever a count changes, and whether the master clock takes it.
// The counts of the last OK are offered again for the rest of the run.

#include <cstdint>

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XAudioFilePlayerProcessorDetectBPMDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  // The counts and the master-clock choice the next opening starts from.
  struct Remembered {
    uint64_t beatsMeasuresValue = 4;
    uint64_t addBeatsValue = 0;
    uint64_t numOfMeasuresValue = 1;
    bool setMasterBPM = false;
  };
  static Remembered remembered();

  XAudioFilePlayerProcessorDetectBPMDLG();

  void setPrms(uint64_t numOfFrames, float sampleRate);
  uint64_t numOfFrames() const noexcept { return numOfFrames_; }
  float sampleRate() const noexcept { return sampleRate_; }

  uint64_t beatsMeasuresValue() const noexcept { return beatsMeasuresValue_; }
  void setBeatsMeasuresValue(uint64_t v);
  uint64_t addBeatsValue() const noexcept { return addBeatsValue_; }
  void setAddBeatsValue(uint64_t v);
  uint64_t numOfMeasuresValue() const noexcept { return numOfMeasuresValue_; }
  void setNumOfMeasuresValue(uint64_t v);
  // Beats per measure times measures plus added beats; false when that
  // does not fit 64 bits.
  bool totNumOfBeats(uint64_t* beats) const noexcept;

  // 0 when there are no frames, no beats or more beats than 64 bits hold.
  float bpmValue() const noexcept { return bpmValue_; }
  // Whether the tempo may become the file's: finite and above 0.
  bool isBpmValueValid() const noexcept;
  bool setAsMasterClockBPMValue() const noexcept { return setAsMasterClockBPMValue_; }
  void setSetAsMasterClockBPMValue(bool v) noexcept { setAsMasterClockBPMValue_ = v; }

protected:
  ~XAudioFilePlayerProcessorDetectBPMDLG() override;
  void saveDefaults() override;
  // After every new tempo, for the GUI to show it.
  virtual void updateBpmValue() {}

private:
  void recompute();

  uint64_t numOfFrames_ = 0;
  float sampleRate_ = 44100.0f;
  uint64_t beatsMeasuresValue_ = 4;
  uint64_t addBeatsValue_ = 0;
  uint64_t numOfMeasuresValue_ = 1;
  float bpmValue_ = 0.0f;
  bool setAsMasterClockBPMValue_ = false;
};

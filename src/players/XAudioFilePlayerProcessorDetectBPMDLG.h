#pragma once
// The tempo-from-beats sheet: the tempo at which the counted beats (beats
// per measure times measures plus added beats) fill the given frames,
// recomputed whenever a count changes, and whether the master clock takes it.

#include <cstdint>

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XAudioFilePlayerProcessorDetectBPMDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  void setPrms(uint64_t numOfFrames, float sampleRate);
  uint64_t numOfFrames() const noexcept { return numOfFrames_; }
  float sampleRate() const noexcept { return sampleRate_; }

  uint32_t beatsPerMeasure() const noexcept { return beatsPerMeasure_; }
  void setBeatsPerMeasure(uint32_t v);
  uint32_t numOfMeasures() const noexcept { return numOfMeasures_; }
  void setNumOfMeasures(uint32_t v);
  uint32_t addedBeats() const noexcept { return addedBeats_; }
  void setAddedBeats(uint32_t v);
  uint32_t totNumOfBeats() const noexcept { return beatsPerMeasure_ * numOfMeasures_ + addedBeats_; }

  float bpmValue() const noexcept { return bpmValue_; }
  bool setAsMasterClockBPMValue() const noexcept { return setAsMasterClockBPMValue_; }
  void setSetAsMasterClockBPMValue(bool v) noexcept { setAsMasterClockBPMValue_ = v; }

protected:
  ~XAudioFilePlayerProcessorDetectBPMDLG() override;

private:
  void recompute();

  uint64_t numOfFrames_ = 0;
  float sampleRate_ = 44100.0f;
  uint32_t beatsPerMeasure_ = 4;
  uint32_t numOfMeasures_ = 1;
  uint32_t addedBeats_ = 0;
  float bpmValue_ = 0.0f;
  bool setAsMasterClockBPMValue_ = false;
};

#pragma once
// The time-stretch sheet: the duration changes while the pitch stays, heard
// live through the time stretcher of the preview player the editor hands
// over. The stretch is set as a rate (source frames per output frame) or as
// the tempo to reach; the stretcher's tempo always follows its rate from the
// tempo it was handed with, so the file can take it on OK.

#include <cstdint>

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XBREVEffectAUTimeStretcher;

class XAudioFilePlayerProcessorTimeStretcherDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  XAudioFilePlayerProcessorTimeStretcherDLG() = default;

  // Takes the stretcher's tempo as the source tempo.
  void setEffectPreviewAudioFilePlayer(const Ref<XEffectPreviewAudioFilePlayer>& player) override;
  // The preview's time stretcher; null before the preview is handed over.
  Ref<XBREVEffectAUTimeStretcher> timeStretcher() const;

  float sourceBpmTempo() const noexcept { return sourceBpmTempo_; }
  // 1 without a stretcher.
  float rate() const;
  // Clipped as the stretcher clips it.
  void setRate(float rate);
  // The tempo the stretched material has; the source tempo without a
  // stretcher.
  float bpmTempo() const;
  // The rate that reaches the tempo; ignored unless finite and above 0, or
  // while the source tempo is not.
  void setBpmTempo(float bpm);
  // The frames the stretched material will have.
  uint64_t newNumOfFrames() const;

protected:
  ~XAudioFilePlayerProcessorTimeStretcherDLG() override;

private:
  float sourceBpmTempo_ = 0.0f;
};

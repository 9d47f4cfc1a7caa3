#pragma once
// The normalize-to sheet: the peak and RMS sheet with the level to reach,
// kept for the run at every change. A level at or below -96 dB stands for
// silence and is no target: the sheet cannot be confirmed with it.

#include "players/XAudioFilePlayerProcessorRMSDLG.h"

class XAudioFilePlayerProcessorNormalizeToDLG : public XAudioFilePlayerProcessorRMSDLG {
public:
  static constexpr double kSilenceDb = -96.0;

  XAudioFilePlayerProcessorNormalizeToDLG();

  // The remembered level, in decibels relative to full scale.
  double normalizeTodBValue() const;
  float gainDbValue() const noexcept { return gainDbValue_; }
  // Stores the level and remembers it; a value that is no finite number is
  // refused and the previous level kept (answers false).
  virtual bool setGainDbValue(float dB);
  // A level above -96 dB that normalizing can reach.
  static bool isNormalizeTarget(double dB);

protected:
  ~XAudioFilePlayerProcessorNormalizeToDLG() override;

private:
  float gainDbValue_ = 0.0f;
};

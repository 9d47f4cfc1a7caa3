#pragma once
// The normalize-to sheet: the peak and RMS sheet with the level to reach.

#include "players/XAudioFilePlayerProcessorRMSDLG.h"

class XAudioFilePlayerProcessorNormalizeToDLG : public XAudioFilePlayerProcessorRMSDLG {
public:
  // Decibels relative to full scale.
  double normalizeTodBValue() const noexcept { return normalizeTodBValue_; }
  void setNormalizeTodBValue(double dB) noexcept { normalizeTodBValue_ = dB; }

protected:
  ~XAudioFilePlayerProcessorNormalizeToDLG() override;

private:
  double normalizeTodBValue_ = 0.0;
};

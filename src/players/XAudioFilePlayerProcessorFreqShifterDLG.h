#pragma once
// The pitch-shift sheet: the pitch moves by cents while the duration stays,
// heard live through the pitch shifter of the preview player the editor
// hands over.

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XBREVEffectAUPitchShifter;

class XAudioFilePlayerProcessorFreqShifterDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  XAudioFilePlayerProcessorFreqShifterDLG() = default;

  // The preview's pitch shifter; null before the preview is handed over.
  Ref<XBREVEffectAUPitchShifter> pitchShifter() const;
  // Cents; 0 without a shifter.
  float pitch() const;
  void setPitch(float cents);

protected:
  ~XAudioFilePlayerProcessorFreqShifterDLG() override;
};

#pragma once
// The speed-and-pitch sheet: speed and pitch change together by one ratio,
// as a tape played faster or slower, heard live through the pitch changer
// of the preview player the editor hands over.

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XBREVEffectPitchChanger;

class XAudioFilePlayerProcessorSpeedPitchChangeDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  XAudioFilePlayerProcessorSpeedPitchChangeDLG() = default;

  // The preview's pitch changer; null before the preview is handed over.
  Ref<XBREVEffectPitchChanger> pitchChanger() const;
  // 1 without a pitch changer.
  double ratio() const;
  void setRatio(double ratio);

protected:
  ~XAudioFilePlayerProcessorSpeedPitchChangeDLG() override;
};

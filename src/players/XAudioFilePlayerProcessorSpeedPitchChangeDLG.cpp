/*
 * Forwards the ratio to and from the pitch changer found on the preview, with no copy kept in the
 * dialog.
 */
#include "players/XAudioFilePlayerProcessorSpeedPitchChangeDLG.h"

#include "effects/XBREVEffectPitchChanger.h"

XAudioFilePlayerProcessorSpeedPitchChangeDLG::~XAudioFilePlayerProcessorSpeedPitchChangeDLG() = default;

Ref<XBREVEffectPitchChanger> XAudioFilePlayerProcessorSpeedPitchChangeDLG::pitchChanger() const {
  return refCast<XBREVEffectPitchChanger>(previewProcessor());
}

double XAudioFilePlayerProcessorSpeedPitchChangeDLG::ratio() const {
  Ref<XBREVEffectPitchChanger> e = pitchChanger();
  return e ? e->ratio() : 1.0;
}

// A ratio set before the preview is handed over is dropped, not remembered.
void XAudioFilePlayerProcessorSpeedPitchChangeDLG::setRatio(double ratio) {
  if (Ref<XBREVEffectPitchChanger> e = pitchChanger()) e->setRatio(ratio);
}

/*
 * Keeps no pitch of its own: reading and setting go straight to the preview's shifter, looked up
 * at each call. A pitch set while there is no shifter is dropped.
 */
#include "players/XAudioFilePlayerProcessorFreqShifterDLG.h"

#include "effects/XBREVEffectAUPitchShifter.h"

XAudioFilePlayerProcessorFreqShifterDLG::~XAudioFilePlayerProcessorFreqShifterDLG() = default;

Ref<XBREVEffectAUPitchShifter> XAudioFilePlayerProcessorFreqShifterDLG::pitchShifter() const {
  return refCast<XBREVEffectAUPitchShifter>(previewProcessor());
}

float XAudioFilePlayerProcessorFreqShifterDLG::pitch() const {
  Ref<XBREVEffectAUPitchShifter> e = pitchShifter();
  return e ? e->pitch() : 0.0f;
}

void XAudioFilePlayerProcessorFreqShifterDLG::setPitch(float cents) {
  if (Ref<XBREVEffectAUPitchShifter> e = pitchShifter()) e->setPitch(cents);
}

/*
 * Finds the RPM pitch changer on the preview at the time of the call and keeps no copy of its
 * ratio; a processor of another class counts as none.
 */
#include "players/XAudioFilePlayerProcessorSetRPMDLG.h"

#include "dsp/XSineWaveGenerator.h"
#include "effects/XBREVEffectPitchChangerByRPM.h"

XAudioFilePlayerProcessorSetRPMDLG::~XAudioFilePlayerProcessorSetRPMDLG() = default;

Ref<XBREVEffectPitchChangerByRPM> XAudioFilePlayerProcessorSetRPMDLG::pitchChangerByRPM() const {
  return refCast<XBREVEffectPitchChangerByRPM>(previewProcessor());
}

double XAudioFilePlayerProcessorSetRPMDLG::ratio() const {
  Ref<XBREVEffectPitchChangerByRPM> e = pitchChangerByRPM();
  return e ? e->ratio() : 1.0;
}

Ref<XSineWaveGenerator> XAudioFilePlayerProcessorSetRPMDLG::sineWaveGenerator() const {
  return refCast<XSineWaveGenerator>(sineWaveGenerator_);
}

void XAudioFilePlayerProcessorSetRPMDLG::setSineWaveGenerator(const Ref<XSineWaveGenerator>& generator) {
  // Stored as a plain object, so the header gets by with a forward declaration of the generator.
  sineWaveGenerator_ = CfRef::retain(generator.get());
}

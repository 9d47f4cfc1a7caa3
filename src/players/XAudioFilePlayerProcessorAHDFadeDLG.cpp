/*
 * Finds the envelope effect by casting the preview's processor at each call; a processor of
 * another type also gives null.
 */
#include "players/XAudioFilePlayerProcessorAHDFadeDLG.h"

#include "effects/XBREVEffectAHDEnvelope.h"

XAudioFilePlayerProcessorAHDFadeDLG::~XAudioFilePlayerProcessorAHDFadeDLG() = default;

Ref<XBREVEffectAHDEnvelope> XAudioFilePlayerProcessorAHDFadeDLG::envelopeEffect() const {
  return Ref<XBREVEffectAHDEnvelope>::retain(dynamic_cast<XBREVEffectAHDEnvelope*>(previewProcessor().get()));
}

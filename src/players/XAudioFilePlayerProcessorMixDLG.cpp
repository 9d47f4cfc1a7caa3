/*
 * Casts the preview's processor to the dual-envelope effect at each call; a processor of another
 * type gives null as well.
 */
#include "players/XAudioFilePlayerProcessorMixDLG.h"

#include "effects/XBREVEffectDualEnvFilePlayer.h"

XAudioFilePlayerProcessorMixDLG::~XAudioFilePlayerProcessorMixDLG() = default;

Ref<XBREVEffectDualEnvFilePlayer> XAudioFilePlayerProcessorMixDLG::dualEnvelopeEffect() const {
  return Ref<XBREVEffectDualEnvFilePlayer>::retain(
      dynamic_cast<XBREVEffectDualEnvFilePlayer*>(previewProcessor().get()));
}

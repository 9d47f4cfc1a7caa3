/*
 * Looks up the loop cross-fader by a checked cast, so a preview processor of another class gives
 * null too.
 */
#include "players/XAudioFilePlayerProcessorXFadeLoopDLG.h"

#include "effects/XBREVEffectXFadeLooper.h"

XAudioFilePlayerProcessorXFadeLoopDLG::~XAudioFilePlayerProcessorXFadeLoopDLG() = default;

Ref<XBREVEffectXFadeLooper> XAudioFilePlayerProcessorXFadeLoopDLG::xFadeLooper() const {
  return Ref<XBREVEffectXFadeLooper>::retain(dynamic_cast<XBREVEffectXFadeLooper*>(previewProcessor().get()));
}

#pragma once
// The loop cross-fade sheet: it previews the whole file through the loop
// cross-fader on a dual player, where the user moves the loop points and
// shapes the cross-fade; the cross-fader is the preview's processor. The
// GUI sizes it to 0.8 times the project window when it is first shown.

#include "players/XAudioFilePlayerProcessorWaveformDLG.h"

class XBREVEffectXFadeLooper;

class XAudioFilePlayerProcessorXFadeLoopDLG : public XAudioFilePlayerProcessorWaveformDLG {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerProcessorXFadeLoopDLG";

  // Null before a preview is given.
  Ref<XBREVEffectXFadeLooper> xFadeLooper() const;

protected:
  ~XAudioFilePlayerProcessorXFadeLoopDLG() override;
};

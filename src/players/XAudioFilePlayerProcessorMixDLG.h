#pragma once
// The sheet that mixes the clipboard into the selection: it previews the
// dual player (the selection plus the clipboard from the auxiliary start
// offset, each under its own envelope) through the dual-envelope effect,
// which is the preview's processor.

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XBREVEffectDualEnvFilePlayer;

class XAudioFilePlayerProcessorMixDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerProcessorMixDLG";

  // Null before a preview is given.
  Ref<XBREVEffectDualEnvFilePlayer> dualEnvelopeEffect() const;

protected:
  ~XAudioFilePlayerProcessorMixDLG() override;
};

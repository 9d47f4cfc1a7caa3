#pragma once
// The holder behind the editor's mix of the selection with the clipboard: a
// dual player (the file with the clipboard's audio as its auxiliary) and the
// two amplitude envelopes the mix sheet edits, one for each playback, each
// through an envelope effect whose owner is that playback's player. The
// mixing itself happens in the dual player's render.

#include "effects/XBREVEffect.h"

class XBREVEffectAHDEnvelope;
class XDualAudioFilePlayer;

class XBREVEffectDualEnvFilePlayer : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectDualEnvFilePlayer";

  // Puts an attack-hold-decay envelope over the whole of each playback
  // (keeping one already there), on and neutral, and the effects over them.
  XBREVEffectDualEnvFilePlayer(uint32_t numOfChannels, const Ref<XDualAudioFilePlayer>& player);

  std::string audioEffectName() const override { return "Dual Envelope File Player"; }
  Ref<XDualAudioFilePlayer> mainAudioFilePlayer() const;
  void setMainAudioFilePlayer(const Ref<XDualAudioFilePlayer>& player);
  Ref<XBREVEffectAHDEnvelope> mainAudioFilePlayerAHDEnvelope() const;
  void setMainAudioFilePlayerAHDEnvelope(const Ref<XBREVEffectAHDEnvelope>& envelope);
  // None while the dual player has no auxiliary player.
  Ref<XBREVEffectAHDEnvelope> auxAudioFilePlayerAHDEnvelope() const;
  void setAuxAudioFilePlayerAHDEnvelope(const Ref<XBREVEffectAHDEnvelope>& envelope);

  void dispose() override;
  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectDualEnvFilePlayer() override;

private:
  Ref<XDualAudioFilePlayer> mainAudioFilePlayer_;
  Ref<XBREVEffectAHDEnvelope> mainAudioFilePlayerAHDEnvelope_;
  Ref<XBREVEffectAHDEnvelope> auxAudioFilePlayerAHDEnvelope_;
};

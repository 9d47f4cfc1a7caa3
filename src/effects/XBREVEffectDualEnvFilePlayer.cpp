/*
 * Joins a dual file player with an envelope effect for its own playback and another for its
 * auxiliary player, if it has one. The constructor does the work: it finds or makes each envelope,
 * switches it on and builds the effect over it. After that the accessors only hand out or replace
 * the held references.
 */
#include "effects/XBREVEffectDualEnvFilePlayer.h"

#include "dsp/XAHDEnvelope.h"
#include "effects/XBREVEffectAHDEnvelope.h"
#include "players/XDualAudioFilePlayer.h"

namespace {
// The envelope effect over a player's attack-hold-decay envelope, made
// over the whole of its file when the player has none.
Ref<XBREVEffectAHDEnvelope> envelopeEffectOver(uint32_t channels, const Ref<XAudioFilePlayer>& player) {
  // A missing envelope and one of another kind both fail the cast and are replaced.
  if (!dynamic_cast<XAHDEnvelope*>(player->ampEnvelope().get()))
    player->setAmpEnvelope(makeRef<XAHDEnvelope>(player->audioFileFrameOffset(), 0, player->audioFileNumOfFrames(), 0));
  // Applies to an envelope that was already there too, even if it had been off.
  player->setAmpEnvelopeOn(true);
  return makeRef<XBREVEffectAHDEnvelope>(channels, player, XBREVEffectAHDEnvelope::kGainChange);
}
}  // namespace

XBREVEffectDualEnvFilePlayer::XBREVEffectDualEnvFilePlayer(uint32_t numOfChannels,
                                                           const Ref<XDualAudioFilePlayer>& player)
    : XBREVEffect(numOfChannels), mainAudioFilePlayer_(player) {
  setEffectID(kClassName);
  if (player) {
    // Taken from the loop length once; this class does not follow later changes of the loop.
    player->setAuxAudioFileStartOffset(int64_t(player->audioLoopLength()));
    mainAudioFilePlayerAHDEnvelope_ = envelopeEffectOver(this->numOfChannels(), player);
    if (Ref<XAudioFilePlayer> aux = player->auxAudioFilePlayer())
      auxAudioFilePlayerAHDEnvelope_ = envelopeEffectOver(this->numOfChannels(), aux);
  }
  setIsON(true);
}

XBREVEffectDualEnvFilePlayer::~XBREVEffectDualEnvFilePlayer() = default;

Ref<XDualAudioFilePlayer> XBREVEffectDualEnvFilePlayer::mainAudioFilePlayer() const { return mainAudioFilePlayer_; }

void XBREVEffectDualEnvFilePlayer::setMainAudioFilePlayer(const Ref<XDualAudioFilePlayer>& player) {
  // The envelope effects stay over the earlier player, so a caller changing the player must
  // replace them as well.
  mainAudioFilePlayer_ = player;
}

Ref<XBREVEffectAHDEnvelope> XBREVEffectDualEnvFilePlayer::mainAudioFilePlayerAHDEnvelope() const {
  return mainAudioFilePlayerAHDEnvelope_;
}

void XBREVEffectDualEnvFilePlayer::setMainAudioFilePlayerAHDEnvelope(const Ref<XBREVEffectAHDEnvelope>& e) {
  mainAudioFilePlayerAHDEnvelope_ = e;
}

Ref<XBREVEffectAHDEnvelope> XBREVEffectDualEnvFilePlayer::auxAudioFilePlayerAHDEnvelope() const {
  return auxAudioFilePlayerAHDEnvelope_;
}

void XBREVEffectDualEnvFilePlayer::setAuxAudioFilePlayerAHDEnvelope(const Ref<XBREVEffectAHDEnvelope>& e) {
  auxAudioFilePlayerAHDEnvelope_ = e;
}

void XBREVEffectDualEnvFilePlayer::dispose() {
  // Either effect may be null, after a null player or without an auxiliary one.
  if (mainAudioFilePlayerAHDEnvelope_) mainAudioFilePlayerAHDEnvelope_->dispose();
  if (auxAudioFilePlayerAHDEnvelope_) auxAudioFilePlayerAHDEnvelope_->dispose();
  XBREVEffect::dispose();
}

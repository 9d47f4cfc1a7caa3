#include "effects/XBREVEffectXFadeLooper.h"

#include <algorithm>

#include "players/XDualAudioFilePlayer.h"

XBREVEffectXFadeLooper::XBREVEffectXFadeLooper(const Ref<XDualAudioFilePlayer>& player)
    : mainAudioFilePlayer_(player) {}

XBREVEffectXFadeLooper::~XBREVEffectXFadeLooper() = default;

Ref<XDualAudioFilePlayer> XBREVEffectXFadeLooper::mainAudioFilePlayer() const { return mainAudioFilePlayer_; }

uint64_t XBREVEffectXFadeLooper::loopStart() const {
  return mainAudioFilePlayer_ ? mainAudioFilePlayer_->audioLoopStart() : 0;
}

uint64_t XBREVEffectXFadeLooper::loopEnd() const { return mainAudioFilePlayer_ ? mainAudioFilePlayer_->audioLoopEnd() : 0; }

uint64_t XBREVEffectXFadeLooper::loopLength() const {
  const uint64_t s = loopStart(), e = loopEnd();
  return e > s ? e - s : 0;
}

uint64_t XBREVEffectXFadeLooper::maxXFadeLength() const { return std::min(loopStart(), loopLength()); }

void XBREVEffectXFadeLooper::setXFadeLength(uint64_t frames) { xFadeLength_ = std::min(frames, maxXFadeLength()); }

#pragma once
// The loop cross-fader of a dual player, so far as the looping waveform view
// reads it: the player's loop start, loop end and length, and the cross-fade
// length, held within the loop start and the loop length.

#include <cstdint>

#include "platform/corefoundation/CfRef.h"

class XDualAudioFilePlayer;

class XBREVEffectXFadeLooper : public CfObject {
public:
  explicit XBREVEffectXFadeLooper(const Ref<XDualAudioFilePlayer>& player);

  Ref<XDualAudioFilePlayer> mainAudioFilePlayer() const;
  uint64_t loopStart() const;
  uint64_t loopEnd() const;
  uint64_t loopLength() const;
  // min(loop start, loop length).
  uint64_t maxXFadeLength() const;
  uint64_t xFadeLength() const { return xFadeLength_; }
  // Limited to maxXFadeLength.
  void setXFadeLength(uint64_t frames);

protected:
  ~XBREVEffectXFadeLooper() override;

private:
  Ref<XDualAudioFilePlayer> mainAudioFilePlayer_;
  uint64_t xFadeLength_ = 0;
};

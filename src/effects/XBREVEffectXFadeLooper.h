#pragma once
// The loop cross-fader of a dual player whose auxiliary is the same file
// started one loop length later: the main playback fades out over the last
// L frames before the loop end while the auxiliary fades in over the L
// frames before the loop start, so the audio before the loop start is
// blended into the audio before the loop end and the loop closes without a
// click. It owns the two fade envelopes, keeps them on the loop while the
// user moves it (through a listener on the player), and serves the
// cross-fade editor and the looping waveform view. The dual player applies
// the envelopes while it renders; this effect shapes no audio itself.
//
// Geometry (loop start S, end E): L = min(requested, S, E - S); the
// fade-out runs from E - L to E, the fade-in from S - L to S in the
// auxiliary's frames, and the auxiliary starts E - S frames late.
//
// Main thread only; the envelope moves take the effect's lock, and the
// envelopes publish their changes to the audio thread themselves.

#include <cstdint>

#include "effects/XBREVEffect.h"
#include "players/XAudioFileRegionWFadeEnvPlayer.h"

class XDualAudioFilePlayer;
class XFadeInEnvelope;
class XFadeOutEnvelope;
class XReceiver;

class XBREVEffectXFadeLooper : public XBREVEffect, public XOneStageEnvController {
public:
  static constexpr const char kClassName[] = "XBREVEffectXFadeLooper";

  XBREVEffectXFadeLooper(uint32_t numOfChannels, const Ref<XDualAudioFilePlayer>& player);

  std::string audioEffectName() const override { return "Loop Cross-Fader"; }
  Ref<XDualAudioFilePlayer> mainAudioFilePlayer() const;
  void setMainAudioFilePlayer(const Ref<XDualAudioFilePlayer>& player);
  Ref<XReceiver> loopListener() const;
  void setLoopListener(const Ref<XReceiver>& listener);
  Ref<XFadeOutEnvelope> fadeOutEnv() const;
  void setFadeOutEnv(const Ref<XFadeOutEnvelope>& envelope);
  Ref<XFadeInEnvelope> fadeInEnv() const;
  void setFadeInEnv(const Ref<XFadeInEnvelope>& envelope);
  Ref<XOneStageEnvelope> fadeEnvelope() const override;
  Ref<XOneStageEnvelope> fadeOutEnvelope() const;
  Ref<XOneStageEnvelope> fadeInEnvelope() const;

  uint64_t loopStart() const;
  uint64_t loopEnd() const;
  uint64_t loopLength() const;
  // min(loop start, loop length).
  uint64_t maxXFadeLength() const;
  uint64_t xFadeLength() const;
  void setXFadeLength(uint64_t frames);
  // With the flag each envelope keeps its end, so its length becomes the
  // new one; the length is also remembered for the next cross-fader.
  void setXFadeLength(uint64_t frames, bool lockEnvelopeEnd);
  static uint64_t lastXFadeLength();
  int32_t xFadeCurveType() const;
  void setXFadeCurveType(int32_t type);
  // The fade-out takes (x, y), the fade-in (x, 1 - y).
  void setXFadeCntrlPoint(float x, float y);

  // Both envelopes back on the loop as it is now, with the length kept.
  void syncEnvelopesToLoop();
  // The fade-in follows an edit of the fade-out.
  void syncFadeInEnvelope();

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  uint64_t envelopeTotLengthMaxValue(XEnvelope& envelope) override;
  uint64_t envelopeWantsToSetFadeLength(XEnvelope& envelope, int64_t stageID, uint64_t fadeLength,
                                        bool lockNextStage) override;
  void envelopeChanged(XEnvelope& envelope, int64_t stageID) override;

  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;
  void dispose() override;
  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectXFadeLooper() override;

private:
  bool isOneOfMine(const XEnvelope& envelope) const;

  Ref<XDualAudioFilePlayer> mainAudioFilePlayer_;
  Ref<XReceiver> loopListener_;
  Ref<XFadeOutEnvelope> fadeOutEnv_;
  Ref<XFadeInEnvelope> fadeInEnv_;
};

#pragma once
// The parameter front of a player's attack-hold-decay amplitude envelope,
// behind the editor's fade in and out, gain change and silence: each setter
// changes the owner's envelope, which the owner applies while it renders,
// and tells the owner's listeners which stage changed (0 the fade in, 1 the
// hold, 2 the fade out, -1 the whole envelope). It shapes no audio itself.
//
// The owner is held weakly; without an attack-hold-decay envelope on it
// every delegated call does nothing and answers 0. Main thread only; the
// envelope publishes its changes to the audio thread itself.

#include <cstdint>

#include "dsp/XAHDEnvController.h"
#include "effects/XBREVEffect.h"

class XAudioFilePlayer;

class XBREVEffectAHDEnvelope : public XBREVEffect, public XAHDEnvController {
public:
  static constexpr const char kClassName[] = "XBREVEffectAHDEnvelope";
  enum EnvMode : int32_t { kFadeInOut = 0, kGainChange = 1, kSilence = 3 };

  XBREVEffectAHDEnvelope(uint32_t numOfChannels, const Ref<XAudioFilePlayer>& envOwner, int32_t envMode);

  std::string audioEffectName() const override { return "Envelope"; }
  Ref<XAudioFilePlayer> envOwner() const;
  int32_t envMode() const noexcept { return envMode_; }
  // Sets the envelope's start, end and hold gains as the mode says.
  void setEnvMode(int32_t mode);

  // ---- The owner's envelope ----
  Ref<XAHDEnvelope> ahdEnvelope() const override;
  Ref<XEnvelope> ampEnvelope() const override;
  uint64_t numOfFrames() const override;
  // The attack's start from the owner's first frame (0 before it).
  uint64_t envStart() const override;
  // A frame of the owner's file; the hold keeps its start.
  void setEnvStart(uint64_t frame) override;
  uint64_t envLength() const override;
  void setEnvLength(uint64_t length) override;
  uint64_t fadeInLength() const override;
  void setFadeInLength(uint64_t length) override;
  uint64_t fadeOutLength() const override;
  void setFadeOutLength(uint64_t length) override;
  int32_t fadeInCurveType() const override;
  void setFadeInCurveType(int32_t type) override;
  int32_t fadeOutCurveType() const override;
  void setFadeOutCurveType(int32_t type) override;
  // The hold's gain.
  float envGain() const override;
  void setEnvGain(float gain) override;
  Ref<CfString> gaindBText() const;
  float envAttackStartGain() const override;
  void setEnvAttackStartGain(float gain) override;
  float envDecayEndGain() const override;
  void setEnvDecayEndGain(float gain) override;
  void fadeInCntrlPoint(float* x, float* y) const override;
  void setFadeInCntrlPoint(float x, float y) override;
  void fadeOutCntrlPoint(float* x, float* y) const override;
  void setFadeOutCntrlPoint(float x, float y) override;

  // The owner applies its envelope to this channel only (-1 all).
  void setChannelToProcessID(int32_t id) override;
  // The fade settings remembered for the run, besides the channel.
  void loadDefaults() override;
  void saveDefaults() override;

  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;
  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectAHDEnvelope() override = default;

private:
  // The effect's editors, then the owner's listeners, hear of the stage.
  void notifyStage(int64_t stageID);

  WeakRef<XAudioFilePlayer> envOwner_;
  int32_t envMode_ = kFadeInOut;
};

/*
 * Offers one envelope under two sets of names: the env members, and the fade members that
 * XAHDEnvController asks for. The fade members forward to the env ones, so a change has the same
 * effect and sends the same broadcasts whichever way it comes in. Listeners can wait for a message
 * about one aspect or for the general envelope message with its stage number.
 */
#pragma once
// A region player shaped by an attack-hold-decay envelope laid over the
// region: the attack fades in from the region start, the decay out towards
// its end. The envelope follows the region's start and length.

#include "dsp/XAHDEnvController.h"
#include "players/XAudioFileRegionPlayer.h"

class XAHDEnvelope;

// Sent when the region's length changes, with stage -1 in the general message that follows.
// setEnvLength does not send it.
inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvLengthChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvLengthChanged";
inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvAttackChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvAttackChanged";
inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvDecayChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvDecayChanged";
// Shared by both fades; the general message sent right after tells them apart, 0 for the attack
// and 2 for the decay.
inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvCurveTypeChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvCurveTypeChanged";
inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvGainChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvGainChanged";
inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvAttackCntrlPointsChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvAttackCntrlPointsChanged";
inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvDecayCntrlPointsChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvDecayCntrlPointsChanged";

// As an envelope controller it also announces kXAudioGeneratorAmpEnvChanged
// (stage 0 attack, 1 hold, 2 decay, -1 several) after each change.
class XAudioFileRegionWAHDEnvPlayer : public XAudioFileRegionPlayer, public XAHDEnvController {
public:
  static constexpr const char kClassName[] = "XAudioFileRegionWAHDEnvPlayer";

  // Makes neither region nor envelope. initByAudioFile sets up both, and until then the envelope
  // getters answer their defaults.
  XAudioFileRegionWAHDEnvPlayer(uint32_t numOfChannels, uint32_t numOfSendEfx);
  static Ref<XAudioFileRegionWAHDEnvPlayer> initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                                            uint32_t numOfSendEfx);

  // Null when the amplitude envelope is missing or is not an attack-hold-decay envelope.
  Ref<XAHDEnvelope> audioRegionEnvelope() const;
  // Also moves the envelope's start to the same file frame, overriding an earlier setEnvStart.
  void setAudioFileFrameOffset(uint64_t frame) override;

  // Counts from the player's frame offset, while the setters take a file frame. A value read here
  // must have audioFileFrameOffset() added before it is passed back.
  uint64_t envStart() const override;
  void setEnvStart(uint64_t fileFrame) override;
  void setEnvStart(uint64_t fileFrame, bool lockHoldStart);
  uint64_t envLength() const override;
  void setEnvLength(uint64_t length) override;
  // Signed as the envelope reports it; fadeInLength gives the same length with negative values
  // raised to 0.
  int64_t envAttackLength() const;
  void setEnvAttackLength(uint64_t length);
  int64_t envDecayLength() const;
  void setEnvDecayLength(uint64_t length);
  int32_t envelopeAttackFadeCurveType() const;
  void setEnvelopeAttackFadeCurveType(int32_t type);
  int32_t envelopeDecayFadeCurveType() const;
  void setEnvelopeDecayFadeCurveType(int32_t type);
  float envGain() const override;
  void setEnvGain(float gain) override;
  Ref<CfString> envGaindBText() const;
  void envAttackCntrlPoint(float* x, float* y) const;
  void setEnvAttackCntrlPoint(float x, float y);
  void envDecayCntrlPoint(float* x, float* y) const;
  void setEnvDecayCntrlPoint(float x, float y);

  // ---- The envelope controller ----
  Ref<XAHDEnvelope> ahdEnvelope() const override;
  uint64_t fadeInLength() const override;
  void setFadeInLength(uint64_t length) override;
  uint64_t fadeOutLength() const override;
  void setFadeOutLength(uint64_t length) override;
  float envAttackStartGain() const override;
  void setEnvAttackStartGain(float gain) override;
  float envDecayEndGain() const override;
  void setEnvDecayEndGain(float gain) override;
  // The remaining forwards go through the env members and not straight to the envelope, because
  // the broadcasts are sent there.
  void fadeInCntrlPoint(float* x, float* y) const override { envAttackCntrlPoint(x, y); }
  void setFadeInCntrlPoint(float x, float y) override { setEnvAttackCntrlPoint(x, y); }
  void fadeOutCntrlPoint(float* x, float* y) const override { envDecayCntrlPoint(x, y); }
  void setFadeOutCntrlPoint(float x, float y) override { setEnvDecayCntrlPoint(x, y); }
  int32_t fadeInCurveType() const override { return envelopeAttackFadeCurveType(); }
  void setFadeInCurveType(int32_t type) override { setEnvelopeAttackFadeCurveType(type); }
  int32_t fadeOutCurveType() const override { return envelopeDecayFadeCurveType(); }
  void setFadeOutCurveType(int32_t type) override { setEnvelopeDecayFadeCurveType(type); }

  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XAudioFileRegionWAHDEnvPlayer() override = default;
  // Called by the base class once the region already has its new length, so start() and length()
  // can be read here.
  void regionLengthHasBeenChanged() override;

private:
  // Call only after regionPlayerCommonInit, as it sizes the envelope from the region.
  void envelopeCommonInit();
  void tell(const char* message, int64_t stageID);
  void ampEnvChanged(int64_t stageID);
};

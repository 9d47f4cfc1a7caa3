#pragma once
// A region player shaped by an attack-hold-decay envelope laid over the
// region: the attack fades in from the region start, the decay out towards
// its end. The envelope follows the region's start and length.

#include "players/XAudioFileRegionPlayer.h"

class XAHDEnvelope;

inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvLengthChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvLengthChanged";
inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvAttackChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvAttackChanged";
inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvDecayChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvDecayChanged";
inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvCurveTypeChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvCurveTypeChanged";
inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvGainChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvGainChanged";
inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvAttackCntrlPointsChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvAttackCntrlPointsChanged";
inline constexpr const char kXAudioFileRegionWAHDEnvPlayerEnvDecayCntrlPointsChanged[] =
    "kXAudioFileRegionWAHDEnvPlayerEnvDecayCntrlPointsChanged";

class XAudioFileRegionWAHDEnvPlayer : public XAudioFileRegionPlayer {
public:
  static constexpr const char kClassName[] = "XAudioFileRegionWAHDEnvPlayer";

  XAudioFileRegionWAHDEnvPlayer(uint32_t numOfChannels, uint32_t numOfSendEfx);
  static Ref<XAudioFileRegionWAHDEnvPlayer> initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                                            uint32_t numOfSendEfx);

  Ref<XAHDEnvelope> audioRegionEnvelope() const;
  void setAudioFileFrameOffset(uint64_t frame) override;

  uint64_t envStart() const;
  void setEnvStart(uint64_t fileFrame);
  void setEnvStart(uint64_t fileFrame, bool lockHoldStart);
  uint64_t envLength() const;
  void setEnvLength(uint64_t length);
  int64_t envAttackLength() const;
  void setEnvAttackLength(uint64_t length);
  int64_t envDecayLength() const;
  void setEnvDecayLength(uint64_t length);
  int32_t envelopeAttackFadeCurveType() const;
  void setEnvelopeAttackFadeCurveType(int32_t type);
  int32_t envelopeDecayFadeCurveType() const;
  void setEnvelopeDecayFadeCurveType(int32_t type);
  float envGain() const;
  void setEnvGain(float gain);
  Ref<CfString> envGaindBText() const;
  void envAttackCntrlPoint(float* x, float* y) const;
  void setEnvAttackCntrlPoint(float x, float y);
  void envDecayCntrlPoint(float* x, float* y) const;
  void setEnvDecayCntrlPoint(float x, float y);

  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XAudioFileRegionWAHDEnvPlayer() override = default;
  void regionLengthHasBeenChanged() override;

private:
  void envelopeCommonInit();
  void tell(const char* message);
};

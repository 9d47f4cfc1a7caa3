#pragma once
// A region player whose amplitude follows a one-stage fade envelope over
// the region.

#include "players/XAudioFileRegionPlayer.h"

class XOneStageEnvelope;

// What an owner of a one-stage envelope answers.
class XOneStageEnvController {
public:
  virtual ~XOneStageEnvController() = default;
  virtual Ref<XOneStageEnvelope> fadeEnvelope() const = 0;
};

class XAudioFileRegionWFadeEnvPlayer : public XAudioFileRegionPlayer, public XOneStageEnvController {
public:
  static constexpr const char kClassName[] = "XAudioFileRegionWFadeEnvPlayer";

  XAudioFileRegionWFadeEnvPlayer(uint32_t numOfChannels, uint32_t numOfSendEfx);
  static Ref<XAudioFileRegionWFadeEnvPlayer> initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                                             uint32_t numOfSendEfx);

  // The amplitude envelope when it is a one-stage envelope, else null.
  Ref<XOneStageEnvelope> fadeEnvelope() const override;
  // Broadcasts kXAudioGeneratorAmpEnvChanged with the stage number.
  void envelopeChanged(XEnvelope& envelope, int64_t stageID) override;

  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XAudioFileRegionWFadeEnvPlayer() override = default;
};

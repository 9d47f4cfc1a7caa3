/*
 * Builds a region player with a one-stage envelope as its amplitude envelope and turns that
 * envelope's change reports into broadcasts. The envelope is looked up by type on request, so the
 * class keeps no reference of its own.
 */
#include "players/XAudioFileRegionWFadeEnvPlayer.h"

#include "audiofile/XAudioFile.h"
#include "dsp/XOneStageEnvelope.h"
#include "platform/corefoundation/CfNumber.h"

XAudioFileRegionWFadeEnvPlayer::XAudioFileRegionWFadeEnvPlayer(uint32_t numOfChannels, uint32_t numOfSendEfx)
    : XAudioFileRegionPlayer(numOfChannels, numOfSendEfx) {}

Ref<XAudioFileRegionWFadeEnvPlayer> XAudioFileRegionWFadeEnvPlayer::initByAudioFile(const Ref<XAudioFile>& file,
                                                                                    uint32_t numOfChannels,
                                                                                    uint32_t numOfSendEfx) {
  Ref<XAudioFileRegionWFadeEnvPlayer> p = makeRef<XAudioFileRegionWFadeEnvPlayer>(numOfChannels, numOfSendEfx);
  p->setUndoRedoEnabled(false);
  p->setAudioFile(file);
  p->setUndoRedoEnabled(true);
  p->setEdited(false);
  p->regionPlayerCommonInit();
  // Must follow regionPlayerCommonInit, since start() and length() answer 0 until a region exists.
  // For a file of 48000 frames the fade starts at 0 and is 48000 long.
  p->setAmpEnvelope(makeRef<XOneStageEnvelope>(p->start(), p->length()));
  p->setAmpEnvelopeOn(true);
  p->setCycleON(false);
  p->updateCycleMode();
  return p;
}

Ref<XOneStageEnvelope> XAudioFileRegionWFadeEnvPlayer::fadeEnvelope() const {
  Ref<XEnvelope> e = ampEnvelope();
  return Ref<XOneStageEnvelope>::retain(dynamic_cast<XOneStageEnvelope*>(e.get()));
}

void XAudioFileRegionWFadeEnvPlayer::envelopeChanged(XEnvelope&, int64_t stageID) {
  // Receivers get the player and the stage number, not the envelope; they can fetch that with
  // fadeEnvelope().
  broadcastMessageToReceivers(CfRef::retain(this), kXAudioGeneratorAmpEnvChanged, CfNumber::fromInt64(stageID));
}

/*
 * Lays an XAHDEnvelope over the region by installing it as the player's amplitude envelope; the
 * class adds no fields, so the envelope itself holds the state. Accessors fetch it through
 * audioRegionEnvelope and fall back to neutral values when there is none. Setters for fades,
 * curves, control points and gains pass the value on and then broadcast the change. Region edits
 * arrive through two overrides, setAudioFileFrameOffset for the start and
 * regionLengthHasBeenChanged for the length.
 */
#include "players/XAudioFileRegionWAHDEnvPlayer.h"

#include <algorithm>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioRegion.h"
#include "dsp/XAHDEnvelope.h"
#include "platform/corefoundation/CfNumber.h"

XAudioFileRegionWAHDEnvPlayer::XAudioFileRegionWAHDEnvPlayer(uint32_t numOfChannels, uint32_t numOfSendEfx)
    : XAudioFileRegionPlayer(numOfChannels, numOfSendEfx) {}

Ref<XAudioFileRegionWAHDEnvPlayer> XAudioFileRegionWAHDEnvPlayer::initByAudioFile(const Ref<XAudioFile>& file,
                                                                                  uint32_t numOfChannels,
                                                                                  uint32_t numOfSendEfx) {
  Ref<XAudioFileRegionWAHDEnvPlayer> p = makeRef<XAudioFileRegionWAHDEnvPlayer>(numOfChannels, numOfSendEfx);
  p->setUndoRedoEnabled(false);
  p->setAudioFile(file);
  p->setUndoRedoEnabled(true);
  p->setEdited(false);
  p->regionPlayerCommonInit();
  // Needs the region made just before: start() and length() answer 0 without one, and the envelope
  // would cover nothing.
  p->envelopeCommonInit();
  p->updateCycleMode();
  return p;
}

void XAudioFileRegionWAHDEnvPlayer::envelopeCommonInit() {
  // Attack and decay begin at 0 frames and the hold takes the full length, so a region of 48000
  // frames starts out without fades.
  Ref<XAHDEnvelope> env = makeRef<XAHDEnvelope>(start(), 0, length(), 0);
  setAmpEnvelope(env);
  setAmpEnvelopeOn(true);
  setCycleON(false);
}

Ref<XAHDEnvelope> XAudioFileRegionWAHDEnvPlayer::audioRegionEnvelope() const {
  Ref<XEnvelope> e = ampEnvelope();
  // The cast gives null both for a missing envelope and for one of another kind, which is why
  // callers test the result. The new reference keeps the envelope alive after e is gone.
  return Ref<XAHDEnvelope>::retain(dynamic_cast<XAHDEnvelope*>(e.get()));
}

Ref<XAHDEnvelope> XAudioFileRegionWAHDEnvPlayer::ahdEnvelope() const { return audioRegionEnvelope(); }

void XAudioFileRegionWAHDEnvPlayer::tell(const char* message, int64_t stageID) {
  // The specific message goes first with the player as its object, then the general one with the
  // stage number. Setters call this outside their envelope test, so both go out even when there
  // was no envelope to change.
  broadcastMessageToReceivers(CfRef::retain(this), message, CfRef::retain(this));
  ampEnvChanged(stageID);
}

void XAudioFileRegionWAHDEnvPlayer::ampEnvChanged(int64_t stageID) {
  broadcastMessageToReceivers(CfRef::retain(this), kXAudioGeneratorAmpEnvChanged, CfNumber::fromInt64(stageID));
}

void XAudioFileRegionWAHDEnvPlayer::setAudioFileFrameOffset(uint64_t frame) {
  XAudioFileRegionPlayer::setAudioFileFrameOffset(frame);
  // The base class calls this when a region is set and when its start changes, which is how the
  // envelope follows the region. During construction no envelope exists yet, hence the test.
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->setAttackFrameOffset(frame);
}

void XAudioFileRegionWAHDEnvPlayer::regionLengthHasBeenChanged() {
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) {
    // setEnvStart may have moved the envelope away from the region; a length change brings it
    // back. With the region at 1000 and the envelope at 1500, it returns to 1000 before the new
    // length is set.
    e->setAttackFrameOffset(start());
    e->setEnvelopeLength(length(), false);
  }
  tell(kXAudioFileRegionWAHDEnvPlayerEnvLengthChanged, -1);
}

uint64_t XAudioFileRegionWAHDEnvPlayer::envStart() const {
  Ref<XAHDEnvelope> e = audioRegionEnvelope();
  if (!e) return 0;
  // Both are file frames, and the difference counts from the player's offset: 1500 against 1000
  // gives 500. An envelope starting at 800 gives 0, as the unsigned difference would wrap.
  const uint64_t a = e->attackFrameOffset(), o = audioFileFrameOffset();
  return a > o ? a - o : 0;
}

void XAudioFileRegionWAHDEnvPlayer::setEnvStart(uint64_t f) {
  // Nothing is broadcast from here, unlike in the fade setters below.
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->setAttackFrameOffset(f);
}

void XAudioFileRegionWAHDEnvPlayer::setEnvStart(uint64_t f, bool lockHoldStart) {
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->setAttackFrameOffset(f, lockHoldStart);
}

uint64_t XAudioFileRegionWAHDEnvPlayer::envLength() const {
  Ref<XAHDEnvelope> e = audioRegionEnvelope();
  return e ? e->envelopeLength() : 0;
}

void XAudioFileRegionWAHDEnvPlayer::setEnvLength(uint64_t l) {
  // Only the envelope changes; the region keeps its length, and the length message is not sent.
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->setEnvelopeLength(l, false);
}

int64_t XAudioFileRegionWAHDEnvPlayer::envAttackLength() const {
  Ref<XAHDEnvelope> e = audioRegionEnvelope();
  return e ? e->envelopeAttackLength() : 0;
}

void XAudioFileRegionWAHDEnvPlayer::setEnvAttackLength(uint64_t l) {
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->setEnvelopeAttackLength(l, true);
  tell(kXAudioFileRegionWAHDEnvPlayerEnvAttackChanged, 0);
}

int64_t XAudioFileRegionWAHDEnvPlayer::envDecayLength() const {
  Ref<XAHDEnvelope> e = audioRegionEnvelope();
  return e ? e->envelopeDecayLength() : 0;
}

void XAudioFileRegionWAHDEnvPlayer::setEnvDecayLength(uint64_t l) {
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->setEnvelopeDecayLength(l, true);
  tell(kXAudioFileRegionWAHDEnvPlayerEnvDecayChanged, 2);
}

int32_t XAudioFileRegionWAHDEnvPlayer::envelopeAttackFadeCurveType() const {
  Ref<XAHDEnvelope> e = audioRegionEnvelope();
  return e ? e->envelopeAttackFadeCurveType() : 0;
}

void XAudioFileRegionWAHDEnvPlayer::setEnvelopeAttackFadeCurveType(int32_t t) {
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->setEnvelopeAttackFadeCurveType(t);
  tell(kXAudioFileRegionWAHDEnvPlayerEnvCurveTypeChanged, 0);
}

int32_t XAudioFileRegionWAHDEnvPlayer::envelopeDecayFadeCurveType() const {
  Ref<XAHDEnvelope> e = audioRegionEnvelope();
  return e ? e->envelopeDecayFadeCurveType() : 0;
}

void XAudioFileRegionWAHDEnvPlayer::setEnvelopeDecayFadeCurveType(int32_t t) {
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->setEnvelopeDecayFadeCurveType(t);
  tell(kXAudioFileRegionWAHDEnvPlayerEnvCurveTypeChanged, 2);
}

float XAudioFileRegionWAHDEnvPlayer::envGain() const {
  Ref<XAHDEnvelope> e = audioRegionEnvelope();
  // Unity gain stands in for a missing envelope, so a caller multiplying by it leaves the level
  // alone. The start and end gains further down answer 0 instead.
  return e ? e->envelopeGainValue() : 1.0f;
}

void XAudioFileRegionWAHDEnvPlayer::setEnvGain(float g) {
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->setEnvelopeGain(g);
  // The gain is reported as stage 1, the hold.
  tell(kXAudioFileRegionWAHDEnvPlayerEnvGainChanged, 1);
}

Ref<CfString> XAudioFileRegionWAHDEnvPlayer::envGaindBText() const {
  Ref<XAHDEnvelope> e = audioRegionEnvelope();
  return e ? e->envelopeGaindBText() : Ref<CfString>();
}

void XAudioFileRegionWAHDEnvPlayer::envAttackCntrlPoint(float* x, float* y) const {
  // Without an envelope x and y are not written, so the caller should give them values beforehand.
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->envelopeAttackCntrlPoint(x, y);
}

void XAudioFileRegionWAHDEnvPlayer::setEnvAttackCntrlPoint(float x, float y) {
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->setEnvelopeAttackCntrlPoint(x, y);
  tell(kXAudioFileRegionWAHDEnvPlayerEnvAttackCntrlPointsChanged, 0);
}

void XAudioFileRegionWAHDEnvPlayer::envDecayCntrlPoint(float* x, float* y) const {
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->envelopeDecayCntrlPoint(x, y);
}

void XAudioFileRegionWAHDEnvPlayer::setEnvDecayCntrlPoint(float x, float y) {
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->setEnvelopeDecayCntrlPoint(x, y);
  tell(kXAudioFileRegionWAHDEnvPlayerEnvDecayCntrlPointsChanged, 2);
}

uint64_t XAudioFileRegionWAHDEnvPlayer::fadeInLength() const {
  // The envelope length is signed. Clamping before the cast matters, since -1 would turn into the
  // largest 64-bit value.
  return uint64_t(std::max<int64_t>(envAttackLength(), 0));
}
void XAudioFileRegionWAHDEnvPlayer::setFadeInLength(uint64_t l) { setEnvAttackLength(l); }
uint64_t XAudioFileRegionWAHDEnvPlayer::fadeOutLength() const {
  return uint64_t(std::max<int64_t>(envDecayLength(), 0));
}
void XAudioFileRegionWAHDEnvPlayer::setFadeOutLength(uint64_t l) { setEnvDecayLength(l); }

float XAudioFileRegionWAHDEnvPlayer::envAttackStartGain() const {
  Ref<XAHDEnvelope> e = audioRegionEnvelope();
  return e ? e->envAttackStartGain() : 0.0f;
}

void XAudioFileRegionWAHDEnvPlayer::setEnvAttackStartGain(float g) {
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->setEnvAttackStartGain(g);
  // The start gain has no message of its own, so only the general one is sent, with the attack's
  // stage number.
  ampEnvChanged(0);
}

float XAudioFileRegionWAHDEnvPlayer::envDecayEndGain() const {
  Ref<XAHDEnvelope> e = audioRegionEnvelope();
  return e ? e->envDecayEndGain() : 0.0f;
}

void XAudioFileRegionWAHDEnvPlayer::setEnvDecayEndGain(float g) {
  if (Ref<XAHDEnvelope> e = audioRegionEnvelope()) e->setEnvDecayEndGain(g);
  // As with the start gain only the general message goes out, here for stage 2.
  ampEnvChanged(2);
}

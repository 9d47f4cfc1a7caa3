/*
 * Turns fade, gain and silence edits into changes of a file player's amplitude envelope. Each
 * access walks anew from the weak owner to its envelope, so one swapped on the owner is picked up
 * at the next call. The fade, hold gain, mode and channel setters then report a stage through
 * notifyStage; the start, length and end gain setters change the envelope without reporting. One
 * record of fade settings is shared by all instances.
 */
#include "effects/XBREVEffectAHDEnvelope.h"

#include <algorithm>

#include "core/XNumericalUtilities.h"
#include "dsp/XAHDEnvelope.h"
#include "platform/corefoundation/CfNumber.h"
#include "players/XAudioFilePlayer.h"

namespace {
// The fade settings of the last saveDefaults in the run (main thread).
struct RememberedFades {
  // Until something is saved, loadDefaults applies these values: curve type 0, zero-length fades
  // and both control points at 0.5, 0.5.
  int32_t fadeInCurveType = 0;
  int32_t fadeOutCurveType = 0;
  uint64_t fadeInLength = 0;
  uint64_t fadeOutLength = 0;
  float fadeInX = 0.5f, fadeInY = 0.5f;
  float fadeOutX = 0.5f, fadeOutY = 0.5f;
};
RememberedFades gRemembered;
}  // namespace

XBREVEffectAHDEnvelope::XBREVEffectAHDEnvelope(uint32_t numOfChannels, const Ref<XAudioFilePlayer>& owner, int32_t mode)
    : XBREVEffect(numOfChannels), envOwner_(owner) {
  setEffectID(kClassName);
  // Writes to the owner's envelope at once, so constructing with kSilence already takes its hold
  // gain to 0.
  setEnvMode(mode);
  setIsON(true);
}

Ref<XAudioFilePlayer> XBREVEffectAHDEnvelope::envOwner() const { return envOwner_.lock(); }

Ref<XEnvelope> XBREVEffectAHDEnvelope::ampEnvelope() const {
  Ref<XAudioFilePlayer> owner = envOwner();
  return owner ? owner->ampEnvelope() : Ref<XEnvelope>();
}

Ref<XAHDEnvelope> XBREVEffectAHDEnvelope::ahdEnvelope() const {
  Ref<XEnvelope> e = ampEnvelope();
  // The cast gives a bare pointer, so retain takes a reference that outlasts the local one; an
  // envelope of another kind comes out as an empty Ref.
  return Ref<XAHDEnvelope>::retain(dynamic_cast<XAHDEnvelope*>(e.get()));
}

uint64_t XBREVEffectAHDEnvelope::numOfFrames() const {
  Ref<XAudioFilePlayer> owner = envOwner();
  return owner ? owner->numOfFrames() : 0;
}

void XBREVEffectAHDEnvelope::notifyStage(int64_t stageID) {
  notifyBREVEffectParameterChanged();
  // The effect's own notification above goes out even when the owner is gone. The local Ref keeps
  // the player alive until its broadcast returns.
  if (Ref<XAudioFilePlayer> owner = envOwner())
    owner->broadcastMessageToReceivers(CfRef::retain(owner.get()), kXAudioGeneratorAmpEnvChanged,
                                       CfNumber::fromInt64(stageID));
}

void XBREVEffectAHDEnvelope::setEnvMode(int32_t mode) {
  envMode_ = mode;
  if (Ref<XAHDEnvelope> e = ahdEnvelope()) {
    switch (mode) {
      case 1:
      case 2:
      case 4:
        // Unity at both ends makes the envelope leave from the unchanged level and come back to
        // it: with a hold gain of 0.5 it goes 1, 0.5, 1.
        e->setEnvAttackStartGain(1.0f);
        e->setEnvDecayEndGain(1.0f);
        break;
      case kSilence:
        e->setEnvAttackStartGain(1.0f);
        e->setEnvDecayEndGain(1.0f);
        // Only silence writes the hold gain; the other modes keep the value already there.
        e->setEnvelopeGain(0.0f);
        break;
      default:
        // Mode 0 and unlisted values rise from nothing to the hold gain and fall back to nothing.
        e->setEnvAttackStartGain(0.0f);
        e->setEnvDecayEndGain(0.0f);
        break;
    }
  }
  notifyStage(-1);
}

uint64_t XBREVEffectAHDEnvelope::envStart() const {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  Ref<XAudioFilePlayer> owner = envOwner();
  if (!e || !owner) return 0;
  const uint64_t a = e->attackFrameOffset(), o = owner->audioFileFrameOffset();
  // Unsigned, so the test guards the subtraction: 1000 with a file offset of 400 gives 600, while
  // 300 gives 0 instead of wrapping round.
  return a > o ? a - o : 0;
}

void XBREVEffectAHDEnvelope::setEnvStart(uint64_t frame) {
  // No file offset is added: the frame counts from the file's start, while envStart answers
  // relative to the owner's offset.
  if (Ref<XAHDEnvelope> e = ahdEnvelope()) e->setAttackFrameOffset(frame, true);
}

uint64_t XBREVEffectAHDEnvelope::envLength() const {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  return e ? e->envelopeLength() : 0;
}

void XBREVEffectAHDEnvelope::setEnvLength(uint64_t length) {
  if (Ref<XAHDEnvelope> e = ahdEnvelope()) e->setEnvelopeLength(length, false);
}

uint64_t XBREVEffectAHDEnvelope::fadeInLength() const {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  // A negative length is raised to 0 before the cast; -1 would otherwise become 2^64 - 1.
  return e ? uint64_t(std::max<int64_t>(e->envelopeAttackLength(), 0)) : 0;
}

void XBREVEffectAHDEnvelope::setFadeInLength(uint64_t length) {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  // Without an envelope nothing changes, so listeners hear nothing; the other fade setters and
  // setEnvGain do the same.
  if (!e) return;
  e->setEnvelopeAttackLength(length, true);
  notifyStage(0);
}

uint64_t XBREVEffectAHDEnvelope::fadeOutLength() const {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  return e ? uint64_t(std::max<int64_t>(e->envelopeDecayLength(), 0)) : 0;
}

void XBREVEffectAHDEnvelope::setFadeOutLength(uint64_t length) {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  if (!e) return;
  e->setEnvelopeDecayLength(length, true);
  notifyStage(2);
}

int32_t XBREVEffectAHDEnvelope::fadeInCurveType() const {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  return e ? e->envelopeAttackFadeCurveType() : 0;
}

void XBREVEffectAHDEnvelope::setFadeInCurveType(int32_t type) {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  if (!e) return;
  e->setEnvelopeAttackFadeCurveType(type);
  notifyStage(0);
}

int32_t XBREVEffectAHDEnvelope::fadeOutCurveType() const {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  return e ? e->envelopeDecayFadeCurveType() : 0;
}

void XBREVEffectAHDEnvelope::setFadeOutCurveType(int32_t type) {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  if (!e) return;
  e->setEnvelopeDecayFadeCurveType(type);
  notifyStage(2);
}

float XBREVEffectAHDEnvelope::envGain() const {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  return e ? e->envelopeGainValue() : 0.0f;
}

void XBREVEffectAHDEnvelope::setEnvGain(float gain) {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  if (!e) return;
  e->setEnvelopeGain(gain);
  notifyStage(1);
}

Ref<CfString> XBREVEffectAHDEnvelope::gaindBText() const {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  return e ? e->envelopeGaindBText() : Ref<CfString>();
}

float XBREVEffectAHDEnvelope::envAttackStartGain() const {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  return e ? e->envAttackStartGain() : 0.0f;
}

void XBREVEffectAHDEnvelope::setEnvAttackStartGain(float gain) {
  if (Ref<XAHDEnvelope> e = ahdEnvelope()) e->setEnvAttackStartGain(gain);
}

float XBREVEffectAHDEnvelope::envDecayEndGain() const {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  return e ? e->envDecayEndGain() : 0.0f;
}

void XBREVEffectAHDEnvelope::setEnvDecayEndGain(float gain) {
  if (Ref<XAHDEnvelope> e = ahdEnvelope()) e->setEnvDecayEndGain(gain);
}

void XBREVEffectAHDEnvelope::fadeInCntrlPoint(float* x, float* y) const {
  // Written first so that a caller reads 0, 0 when there is no envelope to ask.
  if (x) *x = 0.0f;
  if (y) *y = 0.0f;
  if (Ref<XAHDEnvelope> e = ahdEnvelope()) e->envelopeAttackCntrlPoint(x, y);
}

void XBREVEffectAHDEnvelope::setFadeInCntrlPoint(float x, float y) {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  if (!e) return;
  e->setEnvelopeAttackCntrlPoint(x, y);
  notifyStage(0);
}

void XBREVEffectAHDEnvelope::fadeOutCntrlPoint(float* x, float* y) const {
  if (x) *x = 0.0f;
  if (y) *y = 0.0f;
  if (Ref<XAHDEnvelope> e = ahdEnvelope()) e->envelopeDecayCntrlPoint(x, y);
}

void XBREVEffectAHDEnvelope::setFadeOutCntrlPoint(float x, float y) {
  Ref<XAHDEnvelope> e = ahdEnvelope();
  if (!e) return;
  e->setEnvelopeDecayCntrlPoint(x, y);
  notifyStage(2);
}

void XBREVEffectAHDEnvelope::setChannelToProcessID(int32_t id) {
  // The base stores the id first, so listeners told at the end already read the new one.
  XBREVEffect::setChannelToProcessID(id);
  if (Ref<XAudioFilePlayer> owner = envOwner()) owner->setAmpEnvelopeChannelCode(id);
  notifyStage(-1);
}

void XBREVEffectAHDEnvelope::loadDefaults() {
  XBREVEffect::loadDefaults();
  // A copy, because each setter below notifies, and a listener that saved defaults meanwhile would
  // change the record halfway through.
  const RememberedFades r = gRemembered;
  setFadeInCurveType(r.fadeInCurveType);
  setFadeOutCurveType(r.fadeOutCurveType);
  setFadeInLength(r.fadeInLength);
  setFadeOutLength(r.fadeOutLength);
  setFadeInCntrlPoint(r.fadeInX, r.fadeInY);
  setFadeOutCntrlPoint(r.fadeOutX, r.fadeOutY);
}

void XBREVEffectAHDEnvelope::saveDefaults() {
  XBREVEffect::saveDefaults();
  RememberedFades r;
  r.fadeInCurveType = fadeInCurveType();
  r.fadeOutCurveType = fadeOutCurveType();
  r.fadeInLength = fadeInLength();
  r.fadeOutLength = fadeOutLength();
  fadeInCntrlPoint(&r.fadeInX, &r.fadeInY);
  fadeOutCntrlPoint(&r.fadeOutX, &r.fadeOutY);
  gRemembered = r;
}

uint32_t XBREVEffectAHDEnvelope::processAudioBuffersSelf(float* const* buffers, uint32_t channels, uint32_t framesIn,
                                                         uint32_t framesOut, uint32_t) {
  // The buffers serve as both input and output, so unequal counts produce no frames.
  if (framesIn != framesOut) return 0;
  // Clears no more channels than both the effect and the caller have: 2 against 1 clears one.
  // Otherwise the samples stay as they are, since the owner applies the envelope.
  if (!willProcessAudioBuffers())
    XNumericalUtilities::zeroBufferArray(buffers, std::min(numOfChannels(), channels), framesOut);
  return framesOut;
}

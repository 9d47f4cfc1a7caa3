/*
 * Keeps two fade envelopes placed on the player's loop. The geometry is set from three sides:
 * setXFadeLength takes a requested length, syncEnvelopesToLoop answers a moved loop, and
 * envelopeChanged answers an edit of an envelope. All three read the loop from the player at that
 * moment, so no copy of it can go stale here. The fade-out leads: its length is the cross-fade
 * length, and the fade-in is set to follow it. dispose has to unhook the listener that brings the
 * loop messages.
 */
#include "effects/XBREVEffectXFadeLooper.h"

#include <algorithm>
#include <atomic>

#include "core/XNumericalUtilities.h"
#include "core/XReceiver.h"
#include "dsp/XFadeInEnvelope.h"
#include "dsp/XFadeOutEnvelope.h"
#include "editing/XAudioTransportUser.h"
#include "platform/corefoundation/CfNumber.h"
#include "players/XDualAudioFilePlayer.h"

namespace {
// The cross-fade length last set on any cross-fader of the run.
std::atomic<uint64_t> gLastXFadeLength{0};
}  // namespace

XBREVEffectXFadeLooper::XBREVEffectXFadeLooper(uint32_t numOfChannels, const Ref<XDualAudioFilePlayer>& player)
    : XBREVEffect(numOfChannels), mainAudioFilePlayer_(player) {
  setEffectID(kClassName);
  loopListener_ = makeRef<XReceiver>();
  loopListener_->setDelegate(static_cast<XReceiverDelegate*>(this));
  // Both envelopes are made with length 0, the fade-in at the loop start and the fade-out at the
  // loop end. Without a player both positions are 0.
  const uint64_t s = loopStart(), e = loopEnd();
  fadeInEnv_ = makeRef<XFadeInEnvelope>(s, 0);
  fadeOutEnv_ = makeRef<XFadeOutEnvelope>(e, 0);
  if (player) {
    player->addReceiver(loopListener_);
    player->setAuxAudioFileStartOffset(int64_t(loopLength()));
    player->setAmpEnvelope(fadeOutEnv_);
    player->setAmpEnvelopeOn(true);
    player->setAuxAmpEnvelope(fadeInEnv_);
    player->setAuxAmpEnvelopeOn(true);
  }
  // After the players: each made itself the delegate of the envelope it got.
  fadeInEnv_->setDelegate(this);
  fadeOutEnv_->setDelegate(this);
  setIsON(true);
  // Comes last because it needs both envelopes in place. It opens them from zero to the length
  // used last, cut to what this loop allows.
  setXFadeLength(gLastXFadeLength.load());
}

XBREVEffectXFadeLooper::~XBREVEffectXFadeLooper() = default;

void XBREVEffectXFadeLooper::dispose() {
  // The listener's delegate is this effect, so it leaves the player before the base class tears
  // the effect down; otherwise loop messages could still arrive here.
  if (mainAudioFilePlayer_ && loopListener_) mainAudioFilePlayer_->removeReceiver(loopListener_.get());
  XBREVEffect::dispose();
}

Ref<XDualAudioFilePlayer> XBREVEffectXFadeLooper::mainAudioFilePlayer() const { return mainAudioFilePlayer_; }
void XBREVEffectXFadeLooper::setMainAudioFilePlayer(const Ref<XDualAudioFilePlayer>& p) { mainAudioFilePlayer_ = p; }
Ref<XReceiver> XBREVEffectXFadeLooper::loopListener() const { return loopListener_; }
void XBREVEffectXFadeLooper::setLoopListener(const Ref<XReceiver>& listener) { loopListener_ = listener; }
Ref<XFadeOutEnvelope> XBREVEffectXFadeLooper::fadeOutEnv() const { return fadeOutEnv_; }
void XBREVEffectXFadeLooper::setFadeOutEnv(const Ref<XFadeOutEnvelope>& e) { fadeOutEnv_ = e; }
Ref<XFadeInEnvelope> XBREVEffectXFadeLooper::fadeInEnv() const { return fadeInEnv_; }
void XBREVEffectXFadeLooper::setFadeInEnv(const Ref<XFadeInEnvelope>& e) { fadeInEnv_ = e; }
Ref<XOneStageEnvelope> XBREVEffectXFadeLooper::fadeEnvelope() const { return fadeOutEnvelope(); }
Ref<XOneStageEnvelope> XBREVEffectXFadeLooper::fadeOutEnvelope() const { return fadeOutEnv_; }
Ref<XOneStageEnvelope> XBREVEffectXFadeLooper::fadeInEnvelope() const { return fadeInEnv_; }

uint64_t XBREVEffectXFadeLooper::loopStart() const {
  return mainAudioFilePlayer_ ? mainAudioFilePlayer_->audioLoopStart() : 0;
}

uint64_t XBREVEffectXFadeLooper::loopEnd() const {
  return mainAudioFilePlayer_ ? mainAudioFilePlayer_->audioLoopEnd() : 0;
}

uint64_t XBREVEffectXFadeLooper::loopLength() const {
  // The subtraction is unsigned, so an empty or reversed loop is answered with 0 instead of
  // wrapping to a huge length.
  const uint64_t s = loopStart(), e = loopEnd();
  return e > s ? e - s : 0;
}

// The fade-in needs that many frames before the loop start, and the fade-out has to fit inside the
// loop. A loop from 1000 to 5000 allows min(1000, 4000) = 1000 frames.
uint64_t XBREVEffectXFadeLooper::maxXFadeLength() const { return std::min(loopStart(), loopLength()); }

uint64_t XBREVEffectXFadeLooper::xFadeLength() const {
  // A negative length is raised to 0 before the cast, which would turn it into a huge unsigned
  // number.
  return fadeOutEnv_ ? uint64_t(std::max<int64_t>(fadeOutEnv_->envelopeFadeLength(), 0)) : 0;
}

uint64_t XBREVEffectXFadeLooper::lastXFadeLength() { return gLastXFadeLength.load(); }

void XBREVEffectXFadeLooper::setXFadeLength(uint64_t frames) { setXFadeLength(frames, true); }

void XBREVEffectXFadeLooper::setXFadeLength(uint64_t frames, bool lockEnvelopeEnd) {
  const uint64_t s = loopStart(), e = loopEnd();
  // The cut keeps both subtractions below from wrapping. For a loop from 1000 to 5000, a request
  // of 3000 becomes 1000: with the ends locked, the fade-out runs from 4000 to 5000 and the
  // fade-in from 0 to 1000.
  const uint64_t length = std::min(frames, maxXFadeLength());
  {
    XLockGuard g(*this);
    fadeOutEnv_->setFrameOffset(e - length, lockEnvelopeEnd);
    fadeInEnv_->setFrameOffset(s - length, lockEnvelopeEnd);
  }
  notifyBREVEffectParameterChanged();
  // Remembers the length read back from the fade-out, not the request, so a request that was cut
  // is remembered as cut.
  gLastXFadeLength.store(xFadeLength());
}

int32_t XBREVEffectXFadeLooper::xFadeCurveType() const { return fadeOutEnv_->envelopeFadeCurveType(); }

void XBREVEffectXFadeLooper::setXFadeCurveType(int32_t type) {
  fadeOutEnv_->setEnvelopeFadeCurveType(type);
  fadeInEnv_->setEnvelopeFadeCurveType(type);
  notifyBREVEffectParameterChanged();
}

void XBREVEffectXFadeLooper::setXFadeCntrlPoint(float x, float y) {
  fadeOutEnv_->setEnvelopeCntrlPoint(x, y);
  fadeInEnv_->setEnvelopeCntrlPoint(x, 1.0f - y);
}

void XBREVEffectXFadeLooper::syncEnvelopesToLoop() {
  {
    XLockGuard g(*this);
    const uint64_t s = loopStart(), e = loopEnd();
    // The length is read before the offsets move and shrinks only if the new loop is too tight.
    // With 1000 frames and a loop now from 600 to 5000 it becomes 600: fade-out from 4400, fade-in
    // from 0, auxiliary 4400 frames late.
    const uint64_t length = std::min({xFadeLength(), loopLength(), s});
    fadeOutEnv_->setFrameOffset(e - length);
    fadeOutEnv_->setEnvelopeLength(length);
    fadeInEnv_->setFrameOffset(s - length);
    fadeInEnv_->setEnvelopeLength(length);
    if (mainAudioFilePlayer_) mainAudioFilePlayer_->setAuxAudioFileStartOffset(int64_t(loopLength()));
  }
  notifyBREVEffectParameterChanged();
}

void XBREVEffectXFadeLooper::syncFadeInEnvelope() {
  XLockGuard g(*this);
  float x = 0.5f, y = 0.5f;
  fadeOutEnv_->envelopeCntrlPoint(&x, &y);
  fadeInEnv_->setEnvelopeCntrlPoint(x, y);
  // Only the loop start limits the length here, which is enough to keep the offset from going
  // below frame 0.
  const uint64_t s = loopStart(), length = std::min(xFadeLength(), s);
  fadeInEnv_->setFrameOffset(s - length, true);
}

OSStatus XBREVEffectXFadeLooper::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                               const CfRef& prms) {
  if (message == kXAudioTransportUserAudioLoopChanged || message == kXAudioTransportUserAudioLoopStartChanged ||
      message == kXAudioTransportUserAudioLoopEndChanged) {
    syncEnvelopesToLoop();
    return 0;
  }
  return XBREVEffect::listenToMessageFromController(controller, message, prms);
}

bool XBREVEffectXFadeLooper::isOneOfMine(const XEnvelope& envelope) const {
  return &envelope == fadeOutEnv_.get() || &envelope == fadeInEnv_.get();
}

// A fade may reach as far as the whole main file; an envelope that is not one of the two, or a
// missing player, gives 0.
uint64_t XBREVEffectXFadeLooper::envelopeTotLengthMaxValue(XEnvelope& envelope) {
  return isOneOfMine(envelope) && mainAudioFilePlayer_ ? mainAudioFilePlayer_->audioFileNumOfFrames() : 0;
}

// Only a change of stage 0 that locks the next stage is cut to the loop's limit; other requests
// pass as they are.
uint64_t XBREVEffectXFadeLooper::envelopeWantsToSetFadeLength(XEnvelope&, int64_t stageID, uint64_t fadeLength,
                                                              bool lockNextStage) {
  return stageID == 0 && lockNextStage ? std::min(fadeLength, maxXFadeLength()) : fadeLength;
}

// The fade-in is synced only when the fade-out changed. A change reported by the fade-in goes
// straight to the notification, so the two cannot keep triggering each other.
void XBREVEffectXFadeLooper::envelopeChanged(XEnvelope& envelope, int64_t stageID) {
  if (&envelope == fadeOutEnv_.get()) {
    syncFadeInEnvelope();
    if (mainAudioFilePlayer_)
      mainAudioFilePlayer_->broadcastMessageToReceivers(CfRef::retain(mainAudioFilePlayer_.get()),
                                                        kXAudioGeneratorAmpEnvChanged, CfNumber::fromInt64(stageID));
  }
  notifyBREVEffectParameterChanged();
}

uint32_t XBREVEffectXFadeLooper::processAudioBuffersSelf(float* const* buffers, uint32_t channels, uint32_t framesIn,
                                                         uint32_t framesOut, uint32_t) {
  // Differing frame counts produce nothing. Otherwise the audio stays as it came, or is silenced
  // when the effect will not process, over no more channels than both the effect and the caller
  // have.
  if (framesIn != framesOut) return 0;
  if (!willProcessAudioBuffers())
    XNumericalUtilities::zeroBufferArray(buffers, std::min(numOfChannels(), channels), framesOut);
  return framesOut;
}

#include "editing/XAudioTransportUser.h"

#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr const char kAudioDriverSampleRateWillChange[] = "kXAudioDriverSampleRateWillChange";
constexpr const char kAudioDriverSwitchToDevice[] = "kXAudioDriverSwitchToDevice";

std::atomic<bool> gDefaultPreRollON{false};
std::atomic<uint32_t> gDefaultPostRollLength{500};

// Defaults of the settings when no settings manager exists yet.
constexpr int64_t kDefaultPrerollMSecs = 2000;
constexpr bool kDefaultGoBackBySpaceBar = true;

bool goBackBySpaceBar() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  return m ? m->playbackGoBackBySpaceBar() : kDefaultGoBackBySpaceBar;
}

}  // namespace

XAudioTransportUser::XAudioTransportUser(uint32_t numOfChannels) : XAudioGenerator(numOfChannels) {
  preRollON_ = defaultPreRollON();
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  nc.addObserver(this, kXMasterTransportPlayingStateChanged, nullptr,
                 [this](const Notification& n) { masterTransportCmd(n); });
  nc.addObserver(this, kAudioDriverSampleRateWillChange, nullptr, [this](const Notification&) { doStop(true); });
  nc.addObserver(this, kAudioDriverSwitchToDevice, nullptr, [this](const Notification&) { doStop(true); });
}

XAudioTransportUser::~XAudioTransportUser() { NotificationCenter::defaultCenter().removeObserversOf(this); }

bool XAudioTransportUser::defaultPreRollON() { return gDefaultPreRollON.load(); }
void XAudioTransportUser::setgDefaultPreRollON(bool on) { gDefaultPreRollON.store(on); }
uint32_t XAudioTransportUser::defaultPostRollLength() { return gDefaultPostRollLength.load(); }
void XAudioTransportUser::setgDefaultPostRollLength(uint32_t msecs) { gDefaultPostRollLength.store(msecs); }

void XAudioTransportUser::dispose() {
  doStop();
  XAudioGenerator::dispose();
}

void XAudioTransportUser::setPlayingState(int32_t state) {
  if (static_cast<uint32_t>(state) > 6) return;
  if (state == playingState_) return;
  playingState_ = state;
  broadcastMessageToReceivers(kXAudioTransportUserPlayingStateChanged);
}

void XAudioTransportUser::setPlaybackDirection(int32_t direction) noexcept {
  prevPlaybackDirection_ = playbackDirection();
  playbackDirection_.store(direction, std::memory_order_relaxed);
}

uint64_t XAudioTransportUser::preRollLength() const {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  const int64_t msecs = m ? m->playbackPrerollLength() : kDefaultPrerollMSecs;
  const double frames = static_cast<double>(msecs) * sampleRate() / 1000.0;
  return frames > 0.0 ? static_cast<uint64_t>(frames) : 0;
}

void XAudioTransportUser::setSyncMode(int32_t mode) {
  if (mode == syncMode_) return;
  syncMode_ = mode;
  doStop();
  broadcastMessageToReceivers(kXAudioTransportUserSyncModeChanged, CfRef::retain(this));
}

void XAudioTransportUser::setCurrentPosition(uint64_t position) { XAudioGenerator::setCurrentPosition(position); }

void XAudioTransportUser::doPlay(int32_t direction) {
  prevPlayingState_ = playingState_;
  prevPlaybackDirection_ = playbackDirection();
  if (prevPlayingState_ == kXAudioTransportUserStopped) lastStartPlayPosition_ = currentPosition();
  if (direction < 0) {
    setPlaybackDirection(-1);
  } else {
    setPlaybackDirection(1);
    if (preRollON_) {
      const uint64_t preRoll = preRollLength();
      const uint64_t p = currentPosition();
      setCurrentPosition(p < preRoll ? 0 : p - preRoll);
    }
  }
  setPlayingState(kXAudioTransportUserPlaying);
  setCurrentPlayingState(playingState_);
  notifyMasterTransportCmd(kXMasterTransportPlayCmd, playbackDirection());
}

void XAudioTransportUser::doStop(bool goBack) {
  prevPlayingState_ = playingState_;
  setPlayingState(kXAudioTransportUserStopped);
  setCurrentPlayingState(kXAudioTransportUserStopped);
  if (goBack && prevPlayingState_ == kXAudioTransportUserStopped) {
    doGoTo(0);
  } else if (prevPlayingState_ == kXAudioTransportUserPlaying) {
    if (preRollON_ && currentPosition() < lastStartPlayPosition_) {
      doGoTo(lastStartPlayPosition_);
    } else if (goBack) {
      doGoTo(lastStartPlayPosition_);
    } else {
      doGoTo(checkAutoZero(currentPosition(), -1));
    }
  } else {
    cleanProcessorHistory();
    prefillAtPlayback();
  }
  notifyMasterTransportCmd(kXMasterTransportStopCmd, goBack ? 1 : 0);
}

void XAudioTransportUser::doStop() { doStop(goBackBySpaceBar()); }

void XAudioTransportUser::doPause() {
  if (isPlaying()) doStop(false);
}

void XAudioTransportUser::doGoTo(uint64_t position) {
  const uint64_t q = limitIntoAudioSelection(position);
  if (q == currentPosition()) return;
  setCurrentPosition(q);
  if (!isPlaying()) {
    cleanProcessorHistory();
    prefillAtPlayback();
  }
}

void XAudioTransportUser::doGoToStart() {
  doGoTo(0);
  lastStartPlayPosition_ = 0;
}

void XAudioTransportUser::doSwitchPlayState() {
  if (playingState_ != kXAudioTransportUserStopped) doStop();
  else doPlay(1);
}

void XAudioTransportUser::doSwitchPauseState() {
  if (playingState_ != kXAudioTransportUserStopped) doPause();
  else doPlay(1);
}

void XAudioTransportUser::doSpaceBarKey() {
  if (!isPlaying()) doPlay(1);
  else doStop(goBackBySpaceBar());
}

void XAudioTransportUser::doReturnKey() {
  if (!isPlaying()) doGoTo(0);
  else doStop(!goBackBySpaceBar());
}

uint64_t XAudioTransportUser::checkAutoZero(uint64_t position, int32_t) const { return position; }

float XAudioTransportUser::currentPositionInSeconds() const {
  const double rate = sampleRate();
  const double msecs = rate > 0.0 ? static_cast<double>(currentPosition()) * 1000.0 / rate : 0.0;
  return static_cast<float>(msecs) / 1000.0f;
}

void XAudioTransportUser::notifyMasterTransportCmd(int32_t command, int64_t prm) {
  Ref<CfDictionary> d = CfDictionary::make();
  d->setObject(kXMasterTransportSenderKey, CfRef::retain(this));
  d->setObject(kXMasterTransportNewStateKey, CfNumber::fromInt64(playingState_, CfNumberType::SInt32));
  d->setObject(kXMasterTransportPrmKey, CfNumber::fromInt64(prm, CfNumberType::SInt64));
  d->setObject(kXMasterTransportCmdKey, CfNumber::fromInt64(command, CfNumberType::SInt32));
  d->setObject(kXMasterTransportTimeSecondsKey,
               CfNumber::fromDouble(currentPositionInSeconds(), CfNumberType::Float32));
  NotificationCenter::defaultCenter().post(kXMasterTransportPlayingStateChanged, d);
}

bool XAudioTransportUser::isValidMasterTransport(const XAudioTransportUser* sender) const {
  return sender && sender->isMasterTransportClock();
}

void XAudioTransportUser::masterTransportCmd(const Notification& notification) {
  auto* d = dynamic_cast<const CfDictionary*>(notification.object.get());
  if (!d || syncMode_ != 1) return;
  CfObject* senderObject = d->objectForKey(kXMasterTransportSenderKey);
  if (!senderObject || senderObject == this) return;
  auto* sender = dynamic_cast<const XAudioTransportUser*>(senderObject);
  if (!sender || !isValidMasterTransport(sender)) return;
  auto* cmd = dynamic_cast<const CfNumber*>(d->objectForKey(kXMasterTransportCmdKey));
  auto* prm = dynamic_cast<const CfNumber*>(d->objectForKey(kXMasterTransportPrmKey));
  if (!cmd) return;
  followCommand(static_cast<int32_t>(cmd->int64Value()), prm ? prm->int64Value() : 0);
}

void XAudioTransportUser::followCommand(int32_t command, int64_t prm) {
  switch (command) {
    case kXMasterTransportPlayCmd: doPlay(static_cast<int32_t>(prm)); break;
    case kXMasterTransportStopCmd: doStop((prm & 0xFF) != 0); break;
    case kXMasterTransportPauseCmd: doPause(); break;
    case kXMasterTransportGoToCmd: doGoTo(static_cast<uint64_t>(prm)); break;
    // Winding and scrubbing are obeyed once the editing subsystem adds them.
    default: break;
  }
}

void XAudioTransportUser::setIsON(bool on) {
  if (!on && isPlaying()) doStop(false);
  XAudioGenerator::setIsON(on);
}

void XAudioTransportUser::outSampleRateDidChange(const CfRef& sender) {
  XAudioGenerator::outSampleRateDidChange(sender);
  doStop(true);
}

OSStatus XAudioTransportUser::doTimePoll(uint64_t hostTime) {
  const int32_t rt = currentPlayingState();
  if (rt != playingState_) {
    setPlayingState(rt);
    if (Ref<XController> b = timePollerBrodcaster())
      b->broadcastMessageToReceivers(CfRef::retain(this), kXAudioTransportUserPlayingStateChanged,
                                     CfNumber::fromInt64(rt));
  }
  return XAudioGenerator::doTimePoll(hostTime);
}

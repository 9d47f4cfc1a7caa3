// The playing states, the commands, the go-tos and master-transport following.
#include "editing/XAudioTransportUser.h"

#include <QCoreApplication>

#include "audiofile/XAudioMarker.h"
#include "core/XFrameworkManager.h"
#include "editing/XLoopWindowTool.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioProjectDocument.h"

namespace {

constexpr const char kAudioDriverSampleRateWillChange[] = "kXAudioDriverSampleRateWillChange";
constexpr const char kAudioDriverSwitchToDevice[] = "kXAudioDriverSwitchToDevice";
constexpr const char kLoopStartName[] = "Loop Start";
constexpr const char kLoopEndName[] = "Loop End";

// Shared by all transports. The pre-roll default is copied when a transport is constructed, so
// changing it later does not affect existing ones.
std::atomic<bool> gDefaultPreRollON{false};
std::atomic<uint32_t> gDefaultPostRollLength{500};

// Defaults of the settings when no settings manager exists yet.
constexpr int64_t kDefaultPrerollMSecs = 2000;
constexpr bool kDefaultGoBackBySpaceBar = true;
constexpr bool kDefaultTransportBarCycleON = true;

bool goBackBySpaceBar() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  return m ? m->playbackGoBackBySpaceBar() : kDefaultGoBackBySpaceBar;
}

bool transportBarCycleON() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  return m ? m->transportBarCycleON() : kDefaultTransportBarCycleON;
}

}  // namespace

XAudioTransportUser::XAudioTransportUser(uint32_t numOfChannels) : XAudioGenerator(numOfChannels) {
  preRollON_ = defaultPreRollON();
  cycleON_ = transportBarCycleON();
  transportCommonInit();
  setAudioSelection(makeRef<XAudioSelection>(-1, 0, 0).get());
  registerObservers();
}

// Unlike the other constructor, this one creates no markers or lists, sets no selection and
// registers no observers.
XAudioTransportUser::XAudioTransportUser(DecodeTag tag) : XAudioGenerator(tag) {
  // A decoded transport is stopped with no direction until its first play.
  playbackDirection_.store(0, std::memory_order_relaxed);
  prevPlaybackDirection_ = 0;
}

XAudioTransportUser::~XAudioTransportUser() {
  if (observing_) NotificationCenter::defaultCenter().removeObserversOf(this);
}

void XAudioTransportUser::transportCommonInit() {
  loopStartMarker_ = makeRef<XAudioMarker>(0, CfString::fromUTF8(kLoopStartName), -1, kXAudioMarkerTypeLoopStart);
  loopEndMarker_ = makeRef<XAudioMarker>(0, CfString::fromUTF8(kLoopEndName), -1, kXAudioMarkerTypeLoopEnd);
  genericMarkersList_ = CfArray::make(true);
  audioFileRegionsList_ = CfArray::make(true);
  numOfSelectedGenericMarkers_ = 0;
  lastSelectedGenericMarkerIndex_ = kXNoMarkerIndex;
  numOfSelectedAudioRegions_ = 0;
}

void XAudioTransportUser::registerObservers() {
  if (observing_) return;
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  WeakRef<XAudioTransportUser> self(this);
  // The callbacks hold a weak reference, so registering does not keep the transport alive, and a
  // notification arriving after its end finds nothing to stop.
  nc.addObserver(this, kAudioDriverSampleRateWillChange, nullptr, [self](const Notification&) {
    if (Ref<XAudioTransportUser> s = self.lock()) s->doStop(true);
  });
  nc.addObserver(this, kAudioDriverSwitchToDevice, nullptr, [self](const Notification&) {
    if (Ref<XAudioTransportUser> s = self.lock()) s->doStop(true);
  });
  // Must be set before followMasterTransport, which adds no observer while this flag is false.
  observing_ = true;
  followMasterTransport();
}

void XAudioTransportUser::followMasterTransport() {
  // Only a transport in sync mode 1 follows the master's commands: the
  // others do not hear them, so a layout of thousands of region players
  // does not hand every player's stop to every other.
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  // masterObserver_ is both the token for removal and the sign that an observer exists, so
  // repeated calls neither add a second observer nor remove one twice.
  if (syncMode_ == 1 && observing_ && !masterObserver_) {
    WeakRef<XAudioTransportUser> self(this);
    masterObserver_ =
        nc.addObserver(this, kXMasterTransportPlayingStateChanged, nullptr, [self](const Notification& n) {
          if (Ref<XAudioTransportUser> s = self.lock()) s->masterTransportCmd(n);
        });
  } else if (syncMode_ != 1 && masterObserver_) {
    nc.removeObserver(masterObserver_);
    masterObserver_ = 0;
  }
}

bool XAudioTransportUser::defaultPreRollON() { return gDefaultPreRollON.load(); }
void XAudioTransportUser::setgDefaultPreRollON(bool on) { gDefaultPreRollON.store(on); }
uint32_t XAudioTransportUser::defaultPostRollLength() { return gDefaultPostRollLength.load(); }
void XAudioTransportUser::setgDefaultPostRollLength(uint32_t msecs) { gDefaultPostRollLength.store(msecs); }

std::string XAudioTransportUser::localizedUndoName(const char* english) {
  return QCoreApplication::translate("Localizable", english).toStdString();
}

void XAudioTransportUser::dispose() {
  doStop();
  hideLoopToolWindow();
  XAudioGenerator::dispose();
}

// ---------------------------------------------------------------------------
// State

void XAudioTransportUser::setPlayingState(int32_t state) {
  // The unsigned cast rejects negative values with the same test, since -1 becomes 4294967295.
  if (static_cast<uint32_t>(state) > 6) return;
  // Receivers hear real changes only. Commands also pass the state to setCurrentPlayingState, the
  // value that doTimePoll compares with this one.
  if (state == playingState_) return;
  playingState_ = state;
  broadcastMessageToReceivers(kXAudioTransportUserPlayingStateChanged);
}

void XAudioTransportUser::setPlaybackDirection(int32_t direction) noexcept {
  // The direction being replaced is remembered so that stopping fast forward or fast backward can
  // restore it.
  prevPlaybackDirection_ = playbackDirection();
  playbackDirection_.store(direction, std::memory_order_relaxed);
}

uint64_t XAudioTransportUser::preRollLength() const {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  const int64_t msecs = m ? m->playbackPrerollLength() : kDefaultPrerollMSecs;
  // 2000 ms at 44100 Hz gives 88200 frames. A zero or negative setting gives 0, which also avoids
  // converting a negative double to an unsigned value.
  const double frames = static_cast<double>(msecs) * sampleRate() / 1000.0;
  return frames > 0.0 ? static_cast<uint64_t>(frames) : 0;
}

void XAudioTransportUser::setSyncMode(int32_t mode) {
  if (mode == syncMode_) return;
  // Stored before followMasterTransport, which decides from it whether to add or remove the master
  // observer.
  syncMode_ = mode;
  followMasterTransport();
  doStop();
  broadcastMessageToReceivers(kXAudioTransportUserSyncModeChanged, CfRef::retain(this));
}

uint64_t XAudioTransportUser::maxPlaybackPosition(uint64_t proposed) const {
  const uint64_t m = XAudioGenerator::maxPlaybackPosition(proposed);
  // While cycling or looping, playback may not run past the cycle's end, even if the base class
  // would allow more.
  if (cycleON_ || (isAudioLoopOn() && cycleMode_ == kXAudioTransportUserCycleLoop)) return std::min(m, cycleEnd());
  return m;
}

// ---------------------------------------------------------------------------
// Commands

void XAudioTransportUser::doPlay(int32_t direction) {
  prevPlayingState_ = playingState_;
  prevPlaybackDirection_ = playbackDirection();
  // Recorded only when starting from a stop, and before the cycle wrap and pre-roll move the
  // position. A later stop that goes back therefore returns to where the user pressed play, not to
  // the start of the pre-roll.
  if (prevPlayingState_ == kXAudioTransportUserStopped) lastStartPlayPosition_ = currentPosition();
  if (direction < 0) {
    setPlaybackDirection(-1);
  } else {
    setPlaybackDirection(1);
    // Forward play from exactly the cycle's end has nothing left to play in the cycle, so it
    // begins again at the start. This comes before the pre-roll, which is then counted back from
    // the new position.
    if (currentPosition() == cycleEnd()) setCurrentPosition(cycleStart_);
    if (preRollON_) {
      const uint64_t preRoll = preRollLength();
      const uint64_t p = currentPosition();
      // The comparison prevents unsigned wrap-around. With a pre-roll of 88200, position 100000
      // becomes 11800, while position 50000 becomes 0.
      setCurrentPosition(p < preRoll ? 0 : p - preRoll);
    }
  }
  setPlayingState(kXAudioTransportUserPlaying);
  setCurrentPlayingState(playingState_);
  // Sent last because the notification carries the playing state and position, which must already
  // be the new ones.
  notifyMasterTransportCmd(kXMasterTransportPlayCmd, playbackDirection());
}

void XAudioTransportUser::doStop(bool goBack) {
  // The previous state is saved first because it selects the branch below. The state is changed
  // before any go-to, since doGoTo clears the processor history and prefills only when isPlaying()
  // is false.
  prevPlayingState_ = playingState_;
  setPlayingState(kXAudioTransportUserStopped);
  setCurrentPlayingState(kXAudioTransportUserStopped);
  if (goBack && prevPlayingState_ == kXAudioTransportUserStopped) {
    // Stopping again while already stopped, with goBack set, rewinds to the beginning.
    doGoTo(0);
  } else if (prevPlayingState_ == kXAudioTransportUserPlaying) {
    // Stopped during the pre-roll, the position goes forward to the real start even when goBack is
    // false. With a start of 100000 and play begun at 11800, stopping at 60000 goes to 100000.
    if (preRollON_ && currentPosition() < lastStartPlayPosition_) {
      doGoTo(lastStartPlayPosition_);
    } else if (goBack) {
      doGoTo(lastStartPlayPosition_);
    } else {
      doGoTo(checkAutoZero(currentPosition(), -1));
    }
  } else {
    // Reached from fast winding or scrubbing, and from a stop without goBack when already stopped.
    // The position stays, but the history and the prefilled data are renewed.
    cleanProcessorHistory();
    prefillAtPlayback();
  }
  // The goBack choice travels as the parameter, so that a following transport ends its stop the
  // same way.
  notifyMasterTransportCmd(kXMasterTransportStopCmd, goBack ? 1 : 0);
}

void XAudioTransportUser::doStop() { doStop(goBackBySpaceBar()); }

void XAudioTransportUser::doPause() {
  // A pause is a stop that does not go back; there is no separate paused state set here. It does
  // nothing unless playing.
  if (isPlaying()) doStop(false);
}

void XAudioTransportUser::doStartFastForward() {
  // Winding cannot begin from a stop. Ignoring a repeated start also protects prevPlayingState_,
  // which would otherwise become fast forward and lose the state to resume.
  if (playingState_ == kXAudioTransportUserStopped || playingState_ == kXAudioTransportUserFastForward) return;
  prevPlayingState_ = playingState_;
  setPlayingState(kXAudioTransportUserFastForward);
  setPlaybackDirection(1);
  setCurrentPlayingState(kXAudioTransportUserFastForward);
}

void XAudioTransportUser::doStopFastForward() {
  if (playingState_ != kXAudioTransportUserFastForward) return;
  // Stored directly because setPlaybackDirection would overwrite the remembered direction. If play
  // was backward before winding, this brings back -1 and the switch resumes with doPlay(-1).
  playbackDirection_.store(prevPlaybackDirection_, std::memory_order_relaxed);
  switch (prevPlayingState_) {
    case kXAudioTransportUserStopped: doStop(); break;
    case kXAudioTransportUserPlaying: doPlay(playbackDirection()); break;
    case kXAudioTransportUserFastBackward: doStartFastBackward(); break;
    case kXAudioTransportUserScrubbing: doAudioScrub(); break;
    default: break;
  }
}

void XAudioTransportUser::doStartFastBackward() {
  if (playingState_ == kXAudioTransportUserStopped || playingState_ == kXAudioTransportUserFastBackward) return;
  prevPlayingState_ = playingState_;
  setPlayingState(kXAudioTransportUserFastBackward);
  setPlaybackDirection(-1);
  setCurrentPlayingState(kXAudioTransportUserFastBackward);
}

void XAudioTransportUser::doStopFastBackward() {
  if (playingState_ != kXAudioTransportUserFastBackward) return;
  playbackDirection_.store(prevPlaybackDirection_, std::memory_order_relaxed);
  // Resumes by running the command for the earlier state, which in turn records fast backward as
  // the previous one.
  switch (prevPlayingState_) {
    case kXAudioTransportUserStopped: doStop(); break;
    case kXAudioTransportUserPlaying: doPlay(playbackDirection()); break;
    case kXAudioTransportUserFastForward: doStartFastForward(); break;
    case kXAudioTransportUserScrubbing: doAudioScrub(); break;
    default: break;
  }
}

void XAudioTransportUser::doAudioScrub() {
  // Scrubbing changes the state only; direction and position are left as they are.
  prevPlayingState_ = playingState_;
  setPlayingState(kXAudioTransportUserScrubbing);
  setCurrentPlayingState(kXAudioTransportUserScrubbing);
}

void XAudioTransportUser::doSwitchPlayState() {
  if (playingState_ != kXAudioTransportUserStopped)
    doStop();
  else
    doPlay(1);
}

void XAudioTransportUser::doSwitchPauseState() {
  // Differs from doSwitchPlayState in how it ends: the pause keeps the position, while doStop
  // there follows the go-back setting.
  if (playingState_ != kXAudioTransportUserStopped)
    doPause();
  else
    doPlay(1);
}

void XAudioTransportUser::doSpaceBarKey() {
  if (!isPlaying())
    doPlay(1);
  else
    doStop(goBackBySpaceBar());
}

// The return key is the counterpart of the space bar. While playing, it stops with the opposite
// go-back choice, so both ways of stopping are at hand whatever the setting; otherwise it rewinds.
void XAudioTransportUser::doReturnKey() {
  if (!isPlaying())
    doGoTo(0);
  else
    doStop(!goBackBySpaceBar());
}

// ---------------------------------------------------------------------------
// Positioning

void XAudioTransportUser::doGoTo(uint64_t position) {
  // The request is first limited to the selection, so the position reached can differ from the one
  // asked for. Callers that need the real one read currentPosition() afterwards.
  const uint64_t q = limitIntoAudioSelection(position);
  if (q == currentPosition()) return;
  setCurrentPosition(q);
  // The history is cleared and the prefill renewed only when not playing; during playback just the
  // position changes.
  if (!isPlaying()) {
    cleanProcessorHistory();
    prefillAtPlayback();
  }
}

void XAudioTransportUser::doGoToStart() {
  doGoTo(0);
  lastStartPlayPosition_ = 0;
}

void XAudioTransportUser::doGoToEnd() {}

void XAudioTransportUser::doGoToNextMarker(uint64_t from) {
  doGoTo(nextMarkerPosition(from, true, false));
  // Moves the remembered start as well, so that a stop that goes back after a jump made during
  // playback returns to the marker rather than to the old start. It is read after doGoTo to pick
  // up any limiting.
  lastStartPlayPosition_ = currentPosition();
}

void XAudioTransportUser::doGoToPrevMarker(uint64_t from) {
  doGoTo(prevMarkerPosition(from, true, false));
  lastStartPlayPosition_ = currentPosition();
}

// The variants without an argument search from playbackPosition(), not from currentPosition().
void XAudioTransportUser::doGoToNextMarker() { doGoToNextMarker(playbackPosition()); }
void XAudioTransportUser::doGoToPrevMarker() { doGoToPrevMarker(playbackPosition()); }

void XAudioTransportUser::doGoToLoopStart() {
  if (!isAudioLoopOn()) return;
  doGoTo(audioLoopStart());
  lastStartPlayPosition_ = currentPosition();
}

void XAudioTransportUser::doGoToLoopEnd() {
  if (!isAudioLoopOn()) return;
  doGoTo(audioLoopEnd());
  lastStartPlayPosition_ = currentPosition();
}

void XAudioTransportUser::doGoToMarkerByIndex(uint64_t n) {
  const int64_t count = numOfGenericMarkers();
  // Markers are numbered from 1 here and 0 means the beginning, so n equal to the count is still
  // valid: with three markers, 3 selects sorted index 2 and 4 is ignored.
  if (n > static_cast<uint64_t>(count)) return;
  uint64_t target = 0;
  if (n != 0) {
    Ref<XAudioMarker> m = genericMarkerBySortedIndex(static_cast<int64_t>(n - 1));
    if (!m) return;
    target = m->position();
  }
  doGoTo(target);
  lastStartPlayPosition_ = currentPosition();
}

// Gives the position back unchanged and ignores the direction, so doStop(false) asks to stay where
// playback ended.
uint64_t XAudioTransportUser::checkAutoZero(uint64_t position, int32_t) const { return position; }

// ---------------------------------------------------------------------------
// Master transport

float XAudioTransportUser::currentPositionInSeconds() const {
  const double rate = sampleRate();
  // A rate of zero or less answers 0 instead of dividing by it. Position 88200 at 44100 Hz gives
  // 2000 ms, hence 2.0 seconds.
  const double msecs = rate > 0.0 ? static_cast<double>(currentPosition()) * 1000.0 / rate : 0.0;
  return static_cast<float>(msecs) / 1000.0f;
}

void XAudioTransportUser::notifyMasterTransportCmd(int32_t command, int64_t prm) {
  Ref<CfDictionary> d = CfDictionary::make();
  // The sender is sent as an object so that receivers can recognise their own posts and check it
  // against the project's master.
  d->setObject(kXMasterTransportSenderKey, CfRef::retain(this));
  d->setObject(kXMasterTransportNewStateKey, CfNumber::fromInt64(playingState_, CfNumberType::SInt32));
  d->setObject(kXMasterTransportPrmKey, CfNumber::fromInt64(prm, CfNumberType::SInt64));
  d->setObject(kXMasterTransportCmdKey, CfNumber::fromInt64(command, CfNumberType::SInt32));
  d->setObject(kXMasterTransportTimeSecondsKey,
               CfNumber::fromDouble(currentPositionInSeconds(), CfNumberType::Float32));
  NotificationCenter::defaultCenter().post(kXMasterTransportPlayingStateChanged, d);
}

bool XAudioTransportUser::isValidMasterTransport(const XAudioTransportUser* sender) const {
  Ref<XAudioProjectDocument> project = audioProject();
  return project && project->isProjectMasterTransport(sender);
}

void XAudioTransportUser::masterTransportCmd(const Notification& notification) {
  auto* d = dynamic_cast<const CfDictionary*>(notification.object.get());
  if (!d || syncMode_ != 1) return;
  CfObject* senderObject = d->objectForKey(kXMasterTransportSenderKey);
  // Skipping its own posts matters because each play or stop posts to the same notification this
  // method listens to.
  if (!senderObject || senderObject == this) return;
  auto* sender = dynamic_cast<const XAudioTransportUser*>(senderObject);
  // A follower obeying a command runs doPlay or doStop and so posts again. Accepting only the
  // project's master as sender keeps those secondary posts from being followed in turn.
  if (!sender || !isValidMasterTransport(sender)) return;
  auto* cmd = dynamic_cast<const CfNumber*>(d->objectForKey(kXMasterTransportCmdKey));
  auto* prm = dynamic_cast<const CfNumber*>(d->objectForKey(kXMasterTransportPrmKey));
  if (!cmd) return;
  // A missing parameter becomes 0, which makes play go forward, stop stay without going back, and
  // go-to rewind.
  followCommand(static_cast<int32_t>(cmd->int64Value()), prm ? prm->int64Value() : 0);
}

void XAudioTransportUser::followCommand(int32_t command, int64_t prm) {
  switch (command) {
    case kXMasterTransportPlayCmd: doPlay(static_cast<int32_t>(prm)); break;
    // Only the low byte is read as the go-back flag, so a value such as 256 counts as false.
    case kXMasterTransportStopCmd: doStop((prm & 0xFF) != 0); break;
    case kXMasterTransportPauseCmd: doPause(); break;
    case kXMasterTransportScrubCmd: doAudioScrub(); break;
    case kXMasterTransportStartFFCmd: doStartFastForward(); break;
    case kXMasterTransportStopFFCmd: doStopFastForward(); break;
    case kXMasterTransportStartFBCmd: doStartFastBackward(); break;
    case kXMasterTransportStopFBCmd: doStopFastBackward(); break;
    case kXMasterTransportGoToCmd: doGoTo(static_cast<uint64_t>(prm)); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Base overrides

void XAudioTransportUser::setIsON(bool on) {
  // Stops in place before the base class switches off, so that the stop still runs with the
  // generator on.
  if (!on && isPlaying()) doStop(false);
  XAudioGenerator::setIsON(on);
}

void XAudioTransportUser::outSampleRateDidChange(const CfRef& sender) {
  XAudioGenerator::outSampleRateDidChange(sender);
  // Stops after the base class has taken in the change, going back to the last start if it was
  // playing.
  doStop(true);
}

OSStatus XAudioTransportUser::doTimePoll(uint64_t hostTime) {
  const int32_t rt = currentPlayingState();
  // Commands set both values alike, so a difference means the current state was changed elsewhere.
  // The poll adopts it and tells receivers; setPlayingState reaches this object's own, and the
  // poller's broadcaster, when there is one, reaches the others.
  if (rt != playingState_) {
    setPlayingState(rt);
    if (Ref<XController> b = timePollerBrodcaster())
      b->broadcastMessageToReceivers(CfRef::retain(this), kXAudioTransportUserPlayingStateChanged,
                                     CfNumber::fromInt64(rt));
  }
  return XAudioGenerator::doTimePoll(hostTime);
}

// ---------------------------------------------------------------------------
// Receiver messages with the item dictionaries

void XAudioTransportUser::broadcastItem(std::string_view message, const char* itemKey, const CfRef& item) {
  Ref<CfDictionary> d = CfDictionary::make();
  d->setObject("sender", CfRef::retain(this));
  // The item entry is left out when the key or the item is missing, so receivers must not expect
  // it in every message.
  if (itemKey && item) d->setObject(itemKey, item);
  broadcastMessageToReceivers(message, d);
}

void XAudioTransportUser::broadcastSender(std::string_view message) { broadcastItem(message, nullptr, {}); }

void XAudioTransportUser::broadcastSelection(std::string_view message) {
  // Passes the selection itself as the object, unlike broadcastItem, which wraps the sender and
  // item in a dictionary.
  broadcastMessageToReceivers(message, audioSelection_);
}

/*
 * Keeps one platform clock in step with the master transport and publishes its tempo and running
 * state. A transport notification enters masterTransportCmd, which ends in start or stop; those
 * drive the clock first, then change the atomic flag and post a notification. A tempo set while
 * stopped is only stored, and a start without a tempo of its own hands it to the clock. The shared
 * instance sits behind a mutex held only while the reference is copied or swapped.
 */
#include "midi/XMIDIClockGenerator.h"

#include <mutex>

#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "editing/XAudioTransportUser.h"
#include "editing/XMasterTransport.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"

namespace {

std::mutex gSharedGuard;
Ref<XMIDIClockGenerator> gShared;

}  // namespace

Ref<XMIDIClockGenerator> XMIDIClockGenerator::sharedXMIDIClockGenerator() {
  std::lock_guard<std::mutex> g(gSharedGuard);
  return gShared;
}

Ref<XMIDIClockGenerator> XMIDIClockGenerator::trySharedXMIDIClockGenerator() {
  std::unique_lock<std::mutex> g(gSharedGuard, std::try_to_lock);
  // Null can mean a busy guard or that no generator is allocated; the caller cannot tell which.
  return g.owns_lock() ? gShared : Ref<XMIDIClockGenerator>();
}

void XMIDIClockGenerator::allocSharedXMIDIClockGenerator() {
  Ref<XMIDIClockGenerator> fresh = makeRef<XMIDIClockGenerator>();
  // Declared outside the locked block, so if this was the last reference the replaced generator is
  // destroyed, and its clock stopped, after the guard is released.
  Ref<XMIDIClockGenerator> old;
  {
    std::lock_guard<std::mutex> g(gSharedGuard);
    old = gShared;
    gShared = fresh;
  }
}

void XMIDIClockGenerator::deallocSharedXMIDIClockGenerator() {
  Ref<XMIDIClockGenerator> old;
  {
    std::lock_guard<std::mutex> g(gSharedGuard);
    old = gShared;
    gShared = Ref<XMIDIClockGenerator>();
  }
}

XMIDIClockGenerator::XMIDIClockGenerator() {
  initCAClockRef();
  NotificationCenter::defaultCenter().addObserver(this, kXMasterTransportPlayingStateChanged, nullptr,
                                                  [this](const Notification& n) { masterTransportCmd(n); });
}

XMIDIClockGenerator::~XMIDIClockGenerator() {
  // The observer captured a bare this, so it goes first; a notification arriving later would call
  // into a destroyed object.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  if (clock_) {
    clock_->stop();
    clock_.reset();
  }
}

OSStatus XMIDIClockGenerator::initCAClockRef() {
  if (clock_) return 0;
  try {
    clock_ = std::make_unique<AudioClock>();
    const OSStatus st = clock_->setSyncMode(kAudioClockSyncMode_Internal);
    if (st != 0) throw CXException(st);
    // Nothing plays yet, so this only stores and posts 120; start passes the tempo to the clock.
    setCurrentBPM(120.0);
    return 0;
  } catch (const CXException& e) {
    ReportError("XMIDIClockGenerator start", e.GetCode());
    return e.GetCode();
  } catch (const std::bad_alloc&) {
    ReportError("XMIDIClockGenerator start", kStatusMemFullErr);
    return kStatusMemFullErr;
  }
}

void XMIDIClockGenerator::start() { start(currentBPM(), 0.0); }
void XMIDIClockGenerator::start(double bpm) { start(bpm, 0.0); }
void XMIDIClockGenerator::startAt(double seconds) { start(currentBPM(), seconds); }

void XMIDIClockGenerator::start(double bpm, double seconds) {
  if (isPlaying()) return;
  try {
    if (!clock_) {
      const OSStatus st = initCAClockRef();
      if (st != 0) throw CXException(st);
    }
    SystemLogf("XMIDIClockGenerator - startAt: %f", static_cast<double>(static_cast<float>(seconds)));
    // The tempo reaches the stopped clock first, so the position set in
    // seconds counts its beats at that tempo.
    clock_->setCurrentTempo(XNumericalUtilities::clipValue(bpm, 30.0f, 300.0f));
    setCurrentTimeBySeconds(seconds);
    const OSStatus st = clock_->start();
    if (st != 0) throw CXException(st);
    // Raised before setCurrentBPM, which forwards the tempo only while playing. The tempo
    // notification therefore precedes the start notification.
    isPlaying_.store(true, std::memory_order_release);
    setCurrentBPM(bpm);
    NotificationCenter::defaultCenter().post(kXMIDIClockGeneratorDidStart, CfRef::retain(this));
  } catch (const CXException& e) {
    ReportError("XMIDIClockGenerator start", e.GetCode());
  }
}

void XMIDIClockGenerator::stop() {
  if (!isPlaying()) return;
  if (clock_) {
    SystemLog("XMIDIClockGenerator - stop");
    const OSStatus st = clock_->stop();
    // A refusal leaves the playing flag up and posts nothing, so a later stop tries again.
    if (st != 0) {
      ReportError("XMIDIClockGenerator stop", st);
      return;
    }
  }
  isPlaying_.store(false, std::memory_order_release);
  NotificationCenter::defaultCenter().post(kXMIDIClockGeneratorDidStop, CfRef::retain(this));
}

void XMIDIClockGenerator::setCurrentBPM(double bpm) {
  // 400 is stored as 300 and 10 as 30. The value stays stored and is posted even if the running
  // clock refuses it.
  const double t = XNumericalUtilities::clipValue(bpm, 30.0f, 300.0f);
  currentBPM_.store(t, std::memory_order_release);
  if (isPlaying()) {
    const OSStatus st = clock_ ? clock_->setCurrentTempo(t) : kStatusNilErr;
    if (st != 0) ReportError("XMIDIClockGenerator setCurrentBPM", st);
  }
  NotificationCenter::defaultCenter().post(kXMIDIClockGeneratorCurrentBPM, CfRef::retain(this));
}

void XMIDIClockGenerator::setCurrentTime(const AudioClockTime* time) {
  if (clock_ && time) clock_->setCurrentTime(*time);
}

void XMIDIClockGenerator::setCurrentTimeBySeconds(double seconds) {
  if (!clock_) return;
  // Begins with the clock's own reading, so the fields other than format and value keep what it
  // filled in; they are zero if the reading fails.
  AudioClockTime t = currentTime(kAudioClockTimeFormat_Seconds);
  t.format = kAudioClockTimeFormat_Seconds;
  t.value = seconds;
  clock_->setCurrentTime(t);
}

void XMIDIClockGenerator::setCurrentTimeByBeats(double value) {
  if (!clock_) return;
  AudioClockTime t = currentTime(kAudioClockTimeFormat_Samples);
  t.format = kAudioClockTimeFormat_Samples;
  t.value = value;
  clock_->setCurrentTime(t);
}

AudioClockTime XMIDIClockGenerator::currentTime(uint32_t format) const {
  AudioClockTime t;
  const OSStatus st = clock_ ? clock_->getCurrentTime(format, &t) : kStatusNilErr;
  if (st != 0) {
    SystemLogf("XMIDIClockGenerator currentTime - err: %d", static_cast<int>(st));
    return AudioClockTime{};
  }
  return t;
}

void XMIDIClockGenerator::masterTransportCmd(const Notification& notification) {
  auto* d = dynamic_cast<const CfDictionary*>(notification.object.get());
  if (!d) return;
  auto* sender = dynamic_cast<XAudioTransportUser*>(d->objectForKey(kXMasterTransportSenderKey));
  Ref<XMasterTransport> master = XMasterTransport::masterTransport();
  // Only the current master transport moves this clock; a notification from another sender is
  // dropped.
  if (!sender || !master || sender != master.get()) return;
  auto* state = dynamic_cast<const CfNumber*>(d->objectForKey(kXMasterTransportNewStateKey));
  if (!state) return;
  // Any non-zero state starts the clock. While it plays, start returns at once, so a repeated
  // notification does not move the position.
  if (state->int64Value() != 0) {
    auto* seconds = dynamic_cast<const CfNumber*>(d->objectForKey(kXMasterTransportTimeSecondsKey));
    startAt(static_cast<float>(seconds ? seconds->doubleValue() : 0.0));
  } else {
    stop();
  }
}

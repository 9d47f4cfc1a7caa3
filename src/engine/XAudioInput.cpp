/*
 * Each render step has the input manager fill the input buffers and the chain turn them into the
 * output buffers, then applies gain, mono, metering and mute in place. The pull methods hand out
 * that same input block, so they rely on the frame count the render step stores before it runs the
 * chain. The manager pointer is swapped under the lock the render step tries, while signing in to
 * and out of the driver happens outside it. Constructing and decoding share one initialiser, which
 * has to run before stored device settings can be restored.
 */
#include "engine/XAudioInput.h"

#include <algorithm>
#include <cstring>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerKeys.h"
#include "core/XNumericalUtilities.h"
#include "engine/XAudioSourceChain.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioInputManager.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// Encoding and decoding share this key; with a different string, settings archived under the old
// one would no longer be found.
constexpr const char kSettingsKey[] = "XAudioInput";
std::atomic<bool> gMutedOnProjectRestore{false};

}  // namespace

// ---------------------------------------------------------------------------
// Construction and end of life

XAudioInput::XAudioInput(uint32_t numOfChannels, uint32_t numOfSendEfx) : XAudioGenerator(numOfChannels) {
  audioInputCommonInit();
  if (numOfSendEfx != 0) {
    initAudioSendsManager(numOfSendEfx);
    setUpSendsManager();
  }
}

XAudioInput::~XAudioInput() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
  // Not disposed: the driver must not keep writing into a manager nobody reads.
  if (audioInputManager_ && audioInputManager_->signedToAudioDriver() && XAudioDriver::currentAudioDriver())
    audioInputManager_->signOutAudioDriver();
}

bool XAudioInput::audioInputMutedOnProjectRestore() { return gMutedOnProjectRestore.load(); }
void XAudioInput::setAudioInputMutedOnProjectRestore(bool muted) { gMutedOnProjectRestore.store(muted); }

void XAudioInput::setUpSendsManager() {
  Ref<XAudioSourceChain> chain = sourceChain();
  if (!chain) return;
  chain->setMustCompensateLatency(false);
  chain->setAllowRealTimeFXs(true);
  chain->doCommand(kXAudioGeneratorTurnON);
}

// Caches the gain in an atomic so the render step need not call the framework manager. Without a
// framework manager the previous value stays, which is 0 at first.
void XAudioInput::refreshMonoGain() {
  if (Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager())
    monoGain_.store(fm->multiToMonoAudioBufferChGain(), std::memory_order_relaxed);
}

// Builds a fresh manager sized by numOfChannels(), so when decoding it must follow
// decodeWithCoder. It can run again on the same object: the old manager is signed out first and
// the observers are not added twice.
void XAudioInput::audioInputCommonInit() {
  numOfFramesIntoInputBuffers_.store(0, std::memory_order_relaxed);
  Ref<XAudioInputManager> old;
  {
    XLockGuard g(*this);
    old = audioInputManager_;
  }
  // Done after the lock is released, because a render step that finds the lock taken gives no
  // frames for that cycle.
  if (old) old->signOutAudioDriver();
  Ref<XAudioInputManager> manager = makeRef<XAudioInputManager>(numOfChannels());
  manager->signInAudioDriver();
  {
    XLockGuard g(*this);
    audioInputManager_ = manager;
  }
  old = {};
  setSampleRate(XAudioDriver::currentInputSampleRate());
  setTitle(CfString::fromUTF8("AudioInput"));
  refreshMonoGain();
  if (!observingInput_) {
    // The observers capture a weak reference, so registering them does not keep the input alive; a
    // notification arriving after its end finds nothing to lock.
    WeakRef<XAudioInput> self(this);
    auto& nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, kXAudioIOManagerIOChanged, nullptr, [self](const Notification& n) {
      if (Ref<XAudioInput> s = self.lock()) s->audioInputManagerIOChanged(n.object);
    });
    nc.addObserver(this, kXAudioDriverCheckInputActive, nullptr, [self](const Notification& n) {
      if (Ref<XAudioInput> s = self.lock()) s->checkInputActive(n.object);
    });
    nc.addObserver(this, kMultiToMonoAudioBufferChGainKey, nullptr, [self](const Notification&) {
      if (Ref<XAudioInput> s = self.lock()) s->refreshMonoGain();
    });
    observingInput_ = true;
  }
}

void XAudioInput::dispose() {
  doCommand(kXAudioGeneratorTurnOFF);
  Ref<XAudioInputManager> manager;
  {
    // Swapping under the lock means a render step either finishes with the old manager or finds
    // null and renders nothing.
    XLockGuard g(*this);
    manager.swap(audioInputManager_);
  }
  if (manager) manager->signOutAudioDriver();
  manager = {};
  XAudioGenerator::dispose();
}

// The reference is taken under the lock, so the manager stays alive for the caller even if it is
// replaced or dropped right afterwards.
Ref<XAudioInputManager> XAudioInput::audioInputManager() const {
  XLockGuard g(const_cast<XAudioInput&>(*this));
  return audioInputManager_;
}

uint32_t XAudioInput::inputLatency() const {
  Ref<XAudioInputManager> manager = audioInputManager();
  return manager ? manager->inputLatency() : 0;
}

// ---------------------------------------------------------------------------
// Notifications

void XAudioInput::outSampleRateDidChange(const CfRef& sender) {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  if (!driver || sender.get() != driver.get()) return;
  const float rate = static_cast<float>(XAudioDriver::currentOutputSampleRate());
  // Both rates are compared as floats, so an unchanged rate returns before the lock is taken and
  // costs the render step no cycle.
  if (rate == static_cast<float>(sampleRate())) return;
  XLockGuard g(*this);
  setSampleRate(rate);
}

void XAudioInput::checkInputActive(const CfRef&) {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  if (driver && !driver->inputIsActive()) cleanProcessorHistory();
}

void XAudioInput::audioInputManagerIOChanged(const CfRef& sender) {
  Ref<XAudioInputManager> manager = audioInputManager();
  // The observer is registered without a particular sender, so changes of other inputs' managers
  // arrive here too and are dropped by comparing object identity.
  if (!manager || sender.get() != static_cast<CfObject*>(manager.get())) return;
  broadcastMessageToReceivers(CfRef::retain(this), kXAudioInputAudioDriverSwitchedToDevice, {});
  resetVMeterLevels();
}

// ---------------------------------------------------------------------------
// Render step (audio I/O thread)

uint32_t XAudioInput::fillOutputAudioBuffers(uint64_t currentFramePosition, uint32_t numOfFrames, float outSampleRate) {
  // Cleared before the early returns, so an input that is off or busy does not report the previous
  // cycle's frames.
  setNumOfFramesIntoOutputBuffers(0);
  if (!isON()) {
    resetVMeterLevels();
    return 0;
  }
  // Never wait on the audio thread: a busy live input gives nothing this cycle.
  if (!tryLock()) return 0;
  try {
    // Caps the request at the buffer size: 1024 frames asked with buffers of 512 render 512.
    const uint32_t frames = std::min(numOfFrames, audioBufferSize());
    const uint32_t ch = numOfChannels();
    float* const* in = inputAudioBuffers();
    float* const* out = outputAudioBuffers();
    // A raw pointer is enough here, since the member is replaced only under the lock held until
    // the end of the step.
    XAudioInputManager* manager = audioInputManager_.get();
    if (manager && in && out && numOfAudioBuffers() >= ch) {
      const uint32_t read = manager->fillOutAudioBuffers(currentFramePosition, in, ch, frames, outSampleRate);
      // Must precede the chain call, because XSampleGiverGive uses this count to decide how much
      // of the input block is real.
      numOfFramesIntoInputBuffers_.store(read, std::memory_order_relaxed);
      const uint32_t got = giveThroughChain(out, ch, read, frames);
      setNumOfFramesIntoOutputBuffers(got);
      if (got != 0) {
        applyGain(out, ch, got);
        if (monoMode()) XNumericalUtilities::applyMonoMode(out, ch, got, monoGain_.load(std::memory_order_relaxed));
        // Levels are taken after gain and mono but before the mute below, so a muted input still
        // shows its level on the meters.
        setLastVMeterLevels(out, ch, got);
        if (muted())
          for (uint32_t c = 0; c < ch; ++c) std::memset(out[c], 0, sizeof(float) * got);
      }
      advanceCurrentPosition(currentPosition(), got);
    }
  } catch (...) {
    // Swallowed on the audio thread; the frames counted so far stand.
  }
  // Reached after an exception as well, since the handler above falls through; otherwise the lock
  // would stay held.
  unlock();
  return numOfFramesIntoOutputBuffers();
}

// ---------------------------------------------------------------------------
// Pull interface

void XAudioInput::XSampleGiverPreFill(XSampleGiver*, uint64_t) {}

// Copies from the block already read and ignores the position. A short block is padded with
// silence: with 512 frames asked and 480 read, 480 are copied, 32 are zeroed and 512 is answered.
// An answer of 0 means the lock was not obtained and the buffers are untouched.
uint32_t XAudioInput::XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames,
                                       uint64_t, bool async) {
  if (!lockForGive(async)) return 0;
  if (buffers) {
    const uint32_t ch = std::min(channels, numOfChannels());
    const uint32_t n = std::min({frames, numOfFramesIntoInputBuffers(), audioBufferSize()});
    float* const* in = inputAudioBuffers();
    for (uint32_t c = 0; c < ch && in && c < numOfAudioBuffers(); ++c) {
      if (!buffers[c]) continue;
      std::memcpy(buffers[c], in[c], sizeof(float) * n);
      std::memset(buffers[c] + n, 0, sizeof(float) * (frames - n));
    }
  }
  unlock();
  setXSampleGiverLastNumOfFramesIGot(frames);
  return frames;
}

// A live input has nothing left to ring out, so the tail is silence at full length. No lock is
// needed, as only the caller's buffers are written.
uint32_t XAudioInput::XSampleGiverGiveTail(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames,
                                           uint64_t, bool) {
  if (buffers)
    for (uint32_t c = 0; c < channels; ++c)
      if (buffers[c]) std::memset(buffers[c], 0, sizeof(float) * frames);
  return frames;
}

uint32_t XAudioInput::XSampleGiverNumOfRequiredFrames(XSampleGiver*) { return 0; }

// Adds no frames of its own to the count passed in.
uint32_t XAudioInput::XSampleGiverTotNumOfRequiredFrames(XSampleGiver*, uint32_t prevFrames) { return prevFrames; }

Ref<CfObject> XAudioInput::XSampleGiverFeeder() { return {}; }

// ---------------------------------------------------------------------------
// Archive

void XAudioInput::encodeWithCoder(KeyedArchiver& coder) const {
  // The dictionary is encoded even without a manager, and is then empty.
  Ref<CfDictionary> settings = CfDictionary::make();
  if (Ref<XAudioInputManager> manager = audioInputManager()) manager->saveCurrentSettings(*settings);
  coder.encodeObject(kSettingsKey, settings);
  XAudioGenerator::encodeWithCoder(coder);
}

Ref<XAudioInput> XAudioInput::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XAudioInput> live = Ref<XAudioInput>::adopt(new XAudioInput(DecodeTag{}));
  if (!live->decodeWithCoder(coder)) return {};
  // Applied after decoding, so it overrides the archived mute state; while the switch is off, that
  // state stands.
  if (audioInputMutedOnProjectRestore()) live->setMuted(true);
  // Creates the manager that the stored settings are applied to further down, so it cannot move
  // below the restore.
  live->audioInputCommonInit();
  if (Ref<XAudioSourceChain> chain = live->sourceChain()) chain->connectAudioEffectControlsChain(live.get());
  const CfRef stored = coder.decodeObject(kSettingsKey);
  // A missing entry or one of another type fails the cast, and the new manager keeps its initial
  // settings.
  if (auto* settings = dynamic_cast<CfDictionary*>(stored.get())) {
    if (Ref<XAudioInputManager> manager = live->audioInputManager())
      manager->restoreCurrentSettings(*settings, nullptr);
  }
  live->setUpSendsManager();
  return live;
}

void XAudioInput::registerArchiveClass() {
  ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
}

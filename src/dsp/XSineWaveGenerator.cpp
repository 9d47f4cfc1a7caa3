/*
 * Renders a sine source into the generator's output buffers on the audio thread, while other
 * threads change its oscillator and settings. The generator's lock guards the oscillator
 * reference; the render path merely tries that lock and gives up the cycle if it is taken. Values
 * that cross threads without the lock, the mono gain and the last fill error, are atomics. Errors
 * caught while rendering are stored and reported later from doTimePoll.
 */
#include "dsp/XSineWaveGenerator.h"

#include <algorithm>
#include <cstring>

#include "core/ReportError.h"
#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerKeys.h"
#include "core/XNumericalUtilities.h"
#include "platform/foundation/NotificationCenter.h"

XSineWaveGenerator::XSineWaveGenerator(uint32_t numOfChannels, double frequency, double phase)
    : XWaveformGenerator(numOfChannels) {
  setUndoRedoEnabled(false);
  _sineOscillator = makeRef<XSineOscillator>(sampleRate(), frequency, phase);
  _sineOscillator->setFineTune(0.0);
  refreshMonoGain();
  // The observer holds a weak reference, so the registration does not keep the generator alive,
  // and a notification arriving after its end does nothing.
  WeakRef<XSineWaveGenerator> self(this);
  NotificationCenter::defaultCenter().addObserver(&monoGain_, kMultiToMonoAudioBufferChGainKey, nullptr,
                                                  [self](const Notification&) {
                                                    if (Ref<XSineWaveGenerator> s = self.lock()) s->refreshMonoGain();
                                                  });
}

// The address of monoGain_ identifies the registration, so it must be the same one the constructor
// passed.
XSineWaveGenerator::~XSineWaveGenerator() { NotificationCenter::defaultCenter().removeObserversOf(&monoGain_); }

// Runs once at construction and again on each notification; without a framework manager the
// previous gain stays.
void XSineWaveGenerator::refreshMonoGain() {
  if (Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager())
    monoGain_.store(fm->multiToMonoAudioBufferChGain(), std::memory_order_relaxed);
}

// The reference is copied under the lock, so a caller can go on using the oscillator even if
// setSineOscillator replaces it meanwhile.
Ref<XSineOscillator> XSineWaveGenerator::sineOscillator() const {
  XLockGuard g(const_cast<XSineWaveGenerator&>(*this));
  return _sineOscillator;
}

void XSineWaveGenerator::setSineOscillator(const Ref<XSineOscillator>& oscillator) {
  Ref<XSineOscillator> old;
  {
    XLockGuard g(*this);
    old = _sineOscillator;
    _sineOscillator = oscillator;
  }
  // `old` goes here, outside the lock.
}

// The oscillator's own lock is taken inside the generator's, the same order as in
// fillOutputAudioBuffers. The guard ends before cleanProcessorHistory, which locks again for
// itself.
void XSineWaveGenerator::setSampleRate(double rate) {
  if (!(rate > 0.0) || rate == sampleRate()) return;
  XWaveformGenerator::setSampleRate(rate);
  {
    XLockGuard g(*this);
    if (_sineOscillator) _sineOscillator->setSampleRate(rate);
  }
  cleanProcessorHistory();
}

OSStatus XSineWaveGenerator::cleanProcessorHistory() {
  {
    XLockGuard g(*this);
    if (_sineOscillator) _sineOscillator->clearHistory();
  }
  return XWaveformGenerator::cleanProcessorHistory();
}

// The oscillator's frequency is atomic, so it is set without holding the generator's lock.
// Receivers are told even when there is no oscillator.
void XSineWaveGenerator::setFrequency(double frequency) {
  if (Ref<XSineOscillator> osc = sineOscillator()) osc->setFrequency(frequency);
  broadcastMessageToReceivers(CfRef::retain(this), kXWaveformGeneratorPrmChanged, {});
}

void XSineWaveGenerator::setFineTune(double semitones) {
  if (Ref<XSineOscillator> osc = sineOscillator()) osc->setFineTune(semitones);
  broadcastMessageToReceivers(CfRef::retain(this), kXWaveformGeneratorPrmChanged, {});
}

void XSineWaveGenerator::setPhase(double phase) {
  if (Ref<XSineOscillator> osc = sineOscillator()) osc->setPhase(phase);
  broadcastMessageToReceivers(CfRef::retain(this), kXWaveformGeneratorPrmChanged, {});
}

double XSineWaveGenerator::frequency() const {
  Ref<XSineOscillator> osc = sineOscillator();
  return osc ? osc->frequency() : 440.0;
}

double XSineWaveGenerator::oscFrequency() const {
  Ref<XSineOscillator> osc = sineOscillator();
  return osc ? osc->oscFrequency() : 440.0;
}

double XSineWaveGenerator::fineTune() const {
  Ref<XSineOscillator> osc = sineOscillator();
  return osc ? osc->fineTune() : 0.0;
}

double XSineWaveGenerator::phase() const {
  Ref<XSineOscillator> osc = sineOscillator();
  return osc ? osc->phase() : 0.0;
}

uint32_t XSineWaveGenerator::fillOutputAudioBuffers(uint64_t currentFramePosition, uint32_t numOfFrames, float) {
  // Cleared first, so that each early return leaves the buffers marked as empty rather than with
  // the last cycle's count.
  setNumOfFramesIntoOutputBuffers(0);
  setLastOutputCurrentFramePosition(currentFramePosition);
  if (!isON()) {
    resetVMeterLevels();
    return 0;
  }
  // The audio thread never waits for the main thread: a busy source gives
  // nothing this cycle.
  if (!tryLock()) return 0;
  uint32_t filled = 0;
  try {
    // Only the buffers that exist are rendered into.
    const uint32_t ch = std::min(numOfChannels(), numOfAudioBuffers());
    const uint32_t n = std::min(numOfFrames, audioBufferSize());
    float* const* out = outputAudioBuffers();
    // A missing oscillator is handled as an error: the throw lands in the catch below, and the
    // unlock after it still runs.
    ThrowIfNil(_sineOscillator.get());
    if (ch > 0) {
      filled = _sineOscillator->process(nullptr, out, ch, n, false, nullptr);
      setNumOfFramesIntoOutputBuffers(filled);
      applyGain(out, ch, filled);
      if (monoMode()) XNumericalUtilities::applyMonoMode(out, ch, filled, monoGain_.load(std::memory_order_relaxed));
      // Levels are taken after gain and mono but before muting, so the meters keep moving while
      // the output is silent.
      setLastVMeterLevels(out, ch, filled);
      if (muted())
        for (uint32_t c = 0; c < ch; ++c) std::memset(out[c], 0, sizeof(float) * filled);
    }
  } catch (const CXException& e) {
    // Only the code is stored here, which keeps the reporting off the audio thread. A later
    // failure overwrites one not yet collected.
    pendingFillError_.store(e.GetCode(), std::memory_order_relaxed);
  }
  unlock();
  return filled;
}

OSStatus XSineWaveGenerator::doTimePoll(uint64_t hostTime) {
  // The exchange fetches and clears in one step, so a stored code is reported once and a failure
  // arriving in between is not lost.
  if (int32_t code = pendingFillError_.exchange(0, std::memory_order_relaxed))
    ReportError("XAudioInput fillOutputAudioBuffers", code);
  return XWaveformGenerator::doTimePoll(hostTime);
}

/*
 * Feeds the same input to a list of separate delay effects and adds what each gives back onto that
 * input. A shared scratch holder keeps one set of channel buffers per tap, and it is sized before
 * a new list of taps goes in. Lists are built and released outside the effect's lock, which is
 * held just for the swap, so the processing waits as briefly as possible. Presets nest one
 * dictionary per tap, matched by position.
 */
#include "effects/XBREVEffectMultiDelay.h"

#include <algorithm>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAudioBufferUser.h"
#include "core/XNumericalUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"

namespace {
constexpr const char kNumOfDelaysKey[] = "numOfDelays";
constexpr const char kDataArrayKey[] = "dataArray";

// Starting values of the effect's own lines, one entry per line (the taps
// start as plain delays).
constexpr double kLineBPM[] = {120.0, 175.0, 60.0, 80.0};
constexpr double kLineFeedback[] = {0.39, 0.23, 0.57, 0.70};
constexpr double kLineHFDump[] = {0.55, 0.74, 0.30, 0.18};
}  // namespace

XBREVEffectMultiDelay::XBREVEffectMultiDelay(uint32_t numOfChannels)
    : XBREVEffectMultiDelay(numOfChannels, kDefaultNumOfDelays, -1) {}

XBREVEffectMultiDelay::XBREVEffectMultiDelay(uint32_t numOfChannels, uint32_t numOfDelays, int32_t maxDelayTimeMSecs)
    : XBREVEffectDelay(numOfChannels) {
  // The bound of 4 is the length of the tables above; lines beyond it keep the settings the base
  // gave them.
  for (uint32_t i = 0; i < std::min<uint32_t>(numOfDelayLines(), 4); ++i) {
    setDelayTimeAsBPM(i, kLineBPM[i]);
    setDelayFeedbackGain(i, kLineFeedback[i]);
    setDelayFeedbackHFDump(i, kLineHFDump[i]);
  }
  initDelays(numOfDelays, maxDelayTimeMSecs);
  setEffectID(kClassName);
  setEfxBalance(0.2f);
}

XBREVEffectMultiDelay::~XBREVEffectMultiDelay() = default;

void XBREVEffectMultiDelay::initDelays(uint32_t numOfDelays, int32_t maxDelayTimeMSecs) {
  std::vector<Ref<XBREVEffectDelay>> taps;
  const double rate = sampleRate();
  for (uint32_t t = 0; t < numOfDelays; ++t) {
    Ref<XBREVEffectDelay> tap = makeRef<XBREVEffectDelay>(numOfChannels(), numOfChannels(), maxDelayTimeMSecs);
    // Before a rate is known the tap is left without one; setSampleRate hands it on to the taps
    // later.
    if (rate > 0) tap->setSampleRate(rate);
    tap->setIsON(true);
    taps.push_back(tap);
  }
  setDelays(std::move(taps));
}

void XBREVEffectMultiDelay::makeScratch(size_t numOfTaps) {
  Ref<XAudioBufferUser> current = audioBufferHelper();
  // The scratch grows but does not shrink: going from four taps to two keeps the four buffer sets,
  // going to six makes a new holder. It is allocated before the lock is taken, so the processing
  // does not wait for the memory.
  if (current && current->numOfBuffers() >= numOfTaps) return;
  Ref<XAudioBufferUser> scratch = makeRef<XAudioBufferUser>(uint32_t(std::max<size_t>(1, numOfTaps)),
                                                            std::max<uint32_t>(2, numOfChannels()), kWorkingFrames);
  XLockGuard g(*this);
  setAudioBufferHelper(scratch);
}

void XBREVEffectMultiDelay::setDelays(std::vector<Ref<XBREVEffectDelay>> delays) {
  // Done before the swap, so that every tap has its buffers by the time the processing can see it;
  // a tap without buffers would be left out of the mix.
  makeScratch(delays.size());
  {
    XLockGuard g(*this);
    delays_.swap(delays);
  }
  // The taps replaced are released outside the lock.
  delays.clear();
}

XBREVEffectDelay* XBREVEffectMultiDelay::delayByIndex(uint32_t tap) const {
  return tap < delays_.size() ? delays_[tap].get() : nullptr;
}

void XBREVEffectMultiDelay::setSampleRate(double rate) {
  XBREVEffectDelay::setSampleRate(rate);
  for (auto& tap : delays_) tap->setSampleRate(rate);
}

OSStatus XBREVEffectMultiDelay::cleanProcessorHistory() {
  {
    XLockGuard g(*this);
    for (auto& tap : delays_) tap->cleanProcessorHistory();
  }
  return XBREVEffectDelay::cleanProcessorHistory();
}

void XBREVEffectMultiDelay::dispose() {
  XBREVEffectDelay::dispose();
  std::vector<Ref<XBREVEffectDelay>> old;
  {
    // Emptying the list under the lock means a later buffer finds no taps, and the old ones can
    // then be disposed of without holding the lock.
    XLockGuard g(*this);
    old.swap(delays_);
  }
  for (auto& tap : old) tap->dispose();
}

uint32_t XBREVEffectMultiDelay::processAudioBuffersSelf(float* const* buffers, uint32_t ch, uint32_t framesIn,
                                                        uint32_t framesOut, uint32_t) {
  if (framesIn != framesOut) return 0;
  XLockGuard g(*this);  // already held by the processing: never waits
  Ref<XAudioBufferUser> scratch = audioBufferHelper();
  if (!scratch) return 0;
  const uint32_t n = std::min({numOfChannels(), ch, scratch->numOfChannels()});
  const uint32_t frames = std::min(framesOut, scratch->bufferLength());
  const size_t taps = std::min<size_t>(delays_.size(), scratch->numOfBuffers());
  // One flag per tap, which is why both loops below also stop at 64.
  bool made[64] = {};
  for (size_t t = 0; t < taps && t < 64; ++t) {
    float** tapBuffers = scratch->audioBuffersByID(uint32_t(t));
    // Every tap gets its copy before any output is added to the buffers. With a single loop the
    // second tap would also delay the first tap's output.
    XNumericalUtilities::copyBufferArray(buffers, tapBuffers, n, frames, false);
    // False means the tap gave nothing for this buffer; its scratch then still holds a plain copy
    // of the input, which must not be added.
    made[t] = delays_[t]->processAsTap(tapBuffers, n, frames, asyncProcessing());
  }
  for (size_t t = 0; t < taps && t < 64; ++t)
    if (made[t]) XNumericalUtilities::copyBufferArray(scratch->audioBuffersByID(uint32_t(t)), buffers, n, frames, true);
  return framesOut;
}

void XBREVEffectMultiDelay::currentEffectPresetSelf(CfDictionary& preset) {
  preset.setObject(kNumOfDelaysKey, CfNumber::fromInt64(int64_t(delays_.size())));
  Ref<CfArray> data = CfArray::make();
  for (auto& tap : delays_) {
    Ref<CfDictionary> d = CfDictionary::make();
    tap->currentEffectPresetSelf(*d);
    data->appendObject(d);
  }
  preset.setObject(kDataArrayKey, data);
  // Goes past XBREVEffectDelay to the common base, because the inherited lines are not heard and
  // their settings have no place in the preset.
  XBREVEffect::currentEffectPresetSelf(preset);
}

OSStatus XBREVEffectMultiDelay::setCurrentEffectPresetSelf(const CfDictionary& preset) {
  CfArray* data = nullptr;
  // A preset without the array leaves the taps as they are and still applies the base's part. An
  // entry of another type refuses the preset before anything has changed.
  if (CfObject* o = preset.objectForKey(kDataArrayKey)) {
    data = dynamic_cast<CfArray*>(o);
    if (!data) {
      ReportError("XBREVEffectMultiDelay setCurrentEffectPresetSelf", kCXErrIErr);
      return kXAudioEffectPresetNotCompatible;
    }
  }
  for (size_t k = 0; data && k < data->count(); ++k) {
    // With six entries and four taps, entries 0 to 3 are applied and the rest are reported once
    // and dropped. With fewer entries than taps, the remaining taps keep their settings.
    if (k >= delays_.size()) {
      ReportError("XBREVEffectDelay setCurrentEffectPresetSelf", kCXErrIErr);
      break;
    }
    auto* d = dynamic_cast<CfDictionary*>(data->objectAt(k));
    // A bad entry costs its own tap the update; the later ones still load.
    if (!d) {
      ReportError("XBREVEffectMultiDelay setCurrentEffectPresetSelf", kCXErrIErr);
      continue;
    }
    delays_[k]->setCurrentEffectPresetSelf(*d);
  }
  return XBREVEffect::setCurrentEffectPresetSelf(preset);
}

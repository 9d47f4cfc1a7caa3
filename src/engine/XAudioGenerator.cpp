/*
 * Provides the common base of an audio source: channel gains, meters, buffers, bus routing, an
 * optional insert chain, and saving and restoring of that state. Playback has two steps: a bus
 * first has the source fill its own output buffers for a position, through the chain if it is on,
 * followed by envelope, gain, mono, meters and mute; it then takes the finished frames with
 * fillAudioBuffers. Control code replaces objects and buffers under the source's lock, while the
 * fill path tries that lock and gives no frames when it is busy. Plain settings and faults cross
 * between threads as atomics.
 */
#include "engine/XAudioGenerator.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XAppGlobals.h"
#include "core/XAudioBufferUser.h"
#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerKeys.h"
#include "core/XNumericalUtilities.h"
#include "core/XUtilities.h"
#include "dsp/CAmplifier.h"
#include "dsp/CLinearResampler.h"
#include "dsp/CMeter.h"
#include "dsp/XEnvelope.h"
#include "engine/XUndoRedoClient.h"
#include "engine/XAudioDriverLink.h"
#include "engine/XAudioGeneratorHost.h"
#include "engine/XAudioSourceChain.h"
#include "engine/XAudioSourceList.h"
#include "engine/XAudioSourceProject.h"
#include "engine/XTimePollReceiver.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "audiofile/XAudioFileFactory.h"

namespace {

std::atomic<int32_t> gVmPeakDetectionCodeID{1};
std::atomic<uint32_t> gMinNumOfContValuesForPeak{3};
std::atomic<bool> gKeepValueOnPeak{true};
std::atomic<bool> gPlaybackMarkerAutoScrollingTemporaryDisabled{false};
// The settings' mono fold-down gain as the audio thread reads it: the
// settings manager itself is reached through a mutex.
std::atomic<float> gMonoGain{0.0f};

// Runs when a source is initialised and again on the settings notification, so applyMono can read
// a plain atomic. Without a settings manager the former value stays; the initial 0 makes applyMono
// fall back to one divided by the channel count.
void refreshMonoGain() {
  if (Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager())
    gMonoGain.store(fm->multiToMonoAudioBufferChGain(), std::memory_order_relaxed);
}

constexpr const char kPlaybackMarkerName[] = "Playback Marker";

// Archive and state keys.
constexpr const char kVersionKey[] = "version";
constexpr const char kNumOfChannelsKey[] = "numOfChannels";
constexpr const char kNumOfBusIDsKey[] = "numOfBusIDs";
constexpr const char kUseSendsKey[] = "useAudioSendsManager";
// This key has two uses. In a keyed archive it holds the chain object itself, announced by
// kUseSendsKey; in an undo or project dictionary it holds a boolean, and the chain's state sits
// under kSendsDataKey.
constexpr const char kSendsKey[] = "audioSendsManager";
constexpr const char kSendsDataKey[] = "audioSendsManagerData";
constexpr const char kMutedKey[] = "muted";
constexpr const char kMonoKey[] = "monoMode";
constexpr const char kSoloKey[] = "soloMode";
constexpr const char kIsOnKey[] = "isAGOn";
constexpr const char kFxOnKey[] = "isFxSendOn";
constexpr const char kPanKey[] = "panpot";
constexpr const char kPositionKey[] = "playbackPosition";
// The meters' ring holds one second at this rate.
constexpr float kMeterRate = 44100.0f;
constexpr const char kUniqueIDKey[] = "uniqueID";
// In a state dictionary this is a boolean telling whether an envelope existed; the envelope's own
// state is under kEnvDataKey and is written just in that case.
constexpr const char kEnvKey[] = "ampEnvelope";
constexpr const char kEnvDataKey[] = "ampEnvData";
constexpr const char kEnvCodeKey[] = "ampEnvelopeChannelCode";

// Archive and state dictionaries share this scheme: stem "ChannelGain" with index 1 gives
// "ChannelGain1". Changing the format would leave values in existing archives unread.
std::string indexedKey(const char* stem, uint32_t i) { return std::string(stem) + std::to_string(i); }

Ref<CfNumber> boolNumber(bool v) { return CfNumber::fromInt64(v ? 1 : 0, CfNumberType::SInt8); }
Ref<CfNumber> floatNumber(float v) { return CfNumber::fromDouble(v, CfNumberType::Float32); }
Ref<CfNumber> u64Number(uint64_t v) { return CfNumber::fromInt64(static_cast<int64_t>(v)); }

// Tries the lock once and never waits, which suits the audio thread. The user must test held()
// before touching guarded state, and the destructor unlocks only what the constructor obtained.
class RtTryLock {
public:
  explicit RtTryLock(XLockable& l) : l_(l), held_(l.tryLock()) {}
  ~RtTryLock() {
    if (held_) l_.unlock();
  }
  RtTryLock(const RtTryLock&) = delete;
  RtTryLock& operator=(const RtTryLock&) = delete;
  bool held() const noexcept { return held_; }

private:
  XLockable& l_;
  bool held_;
};

std::string localized(std::string_view key) { return LocalizedString({}, std::string(key), ""); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction and end of life

XAudioGenerator::XAudioGenerator(uint32_t numOfChannels) {
  audioGeneratorCommonInit(numOfChannels);
  setCanProcessAudio(true);
}

// Leaves the object without channels, buffers or observers. initWithCoder is what makes it usable,
// by running audioGeneratorCommonInit once the archived channel count has been checked.
XAudioGenerator::XAudioGenerator(DecodeTag) {}

XAudioGenerator::XAudioGenerator(uint32_t numOfChannels, Storage storage)
    : storageWhenPlayed_(storage == Storage::WhenPlayed), outputsWhenPlayed_(storage == Storage::InputsAtOnce) {
  // The two storage flags are set in the initialiser list because this call already allocates
  // buffers and consults them. WhenPlayed records the wanted size and allocates nothing;
  // InputsAtOnce allocates the input buffers but neither outputs nor envelope scratch.
  audioGeneratorCommonInit(numOfChannels);
  setCanProcessAudio(true);
}

// Turns deferred storage into full storage. Both flags are cleared before allocating, since
// allocateAudioBuffers would otherwise defer again; a wanted count of zero means no size has been
// asked for yet. A source with full storage returns at once, so repeated calls keep its buffers.
void XAudioGenerator::makeSourceStorage() {
  XLockGuard g(*this);
  if (!storageWhenPlayed_ && !outputsWhenPlayed_) return;
  storageWhenPlayed_ = outputsWhenPlayed_ = false;
  if (wantedBuffers_ != 0) allocateAudioBuffers(wantedBuffers_, wantedBufferSize_);
}

// Gives the sample memory back while the source is on no bus, and remembers the size for
// makeSourceStorage. A listed bus, or storage that is already deferred or absent, makes it do
// nothing. Afterwards the output list is empty, which the fill path takes as no frames to give.
void XAudioGenerator::releaseSourceStorage() {
  XLockGuard g(*this);
  if (storageWhenPlayed_ || !audioOutputManagerList_.empty() || !bufferBlock_) return;
  const uint32_t n = wantedBuffers_, size = wantedBufferSize_;
  freeBuffers();
  // From here the source counts as fully deferred, even if it started with input buffers alone.
  storageWhenPlayed_ = true;
  wantedBuffers_ = n;
  wantedBufferSize_ = size;
}

XAudioGenerator::~XAudioGenerator() {
  // The observers are registered under this address and must be withdrawn before it becomes
  // invalid. The flag stays false when initialisation failed before the registration.
  if (observing_) NotificationCenter::defaultCenter().removeObserversOf(this);
  // The buses hold the source strongly, so none can still be listed here;
  // clearing the weak list is all that is left.
  audioOutputManagerList_.clear();
  timePollReceiver_ = {};
  freeChannelObjects();
}

// Brings a source to its default state, for the constructors and for decoding. Failures are
// reported and turned into false, so no CXException or allocation failure leaves it. Channel
// objects come early because a failure there ends the work before anything observes this object.
bool XAudioGenerator::audioGeneratorCommonInit(uint32_t numOfChannels) {
  try {
    ThrowIf(numOfChannels == 0, kCXErrAsrt);
    isUndoing_ = false;
    undoManager_ = makeRef<UndoManager>();
    timePollerBrodcaster_ = makeRef<XController>();
    xAxisUnit_ = -1;
    version_ = 1.0f;
    uniqueID_ = XUtilities::requestUniqueID();
    title_ = CfString::fromUTF8("AudioGenerator");
    panpot_ = 0.0f;
    OSStatus err = allocateChannelObjects(numOfChannels);
    ThrowIf(err != 0, err);
    numOfBusIDs_ = static_cast<uint32_t>(XAppGlobals::numOfAudioOutBusses());
    {
      XLockGuard g(*this);
      // At least one element is allocated, so the pointer is set even with no buses. Bus 0 starts
      // on and the others off, which with four buses gives 1, 0, 0, 0.
      playOnBusID_ = std::make_unique<std::atomic<uint8_t>[]>(numOfBusIDs_ ? numOfBusIDs_ : 1);
      for (uint32_t b = 0; b < numOfBusIDs_; ++b) playOnBusID_[b].store(b == 0 ? 1 : 0);
    }
    usesAudioBuses_ = numOfBusIDs_ != 0;
    useVMeters_ = false;
    wantsMidi_ = false;
    edited_ = false;
    muted_ = false;
    ampEnvelopePostFxSend_ = true;
    ampEnvelopeOn_ = false;
    ampEnvelopeChannelCode_ = -1;
    soloMode_ = false;
    monoMode_ = false;
    bpmTempo_ = 120.0f;
    numOfFramesIntoOutputBuffers_ = 0;
    lastOffset_ = kXSampleGiverNoOffset;
    audioOutputManagerList_.clear();
    refreshMonoGain();
    XAudioDriverLink* driver = XAudioDriverLink::current();
    // Without a driver the rate is 0, which framesToMSecs treats as no time at all rather than
    // dividing by it.
    sampleRate_ = driver ? driver->currentOutputSampleRate() : 0.0;

    if (!observing_) {
      // The handlers hold the source weakly, so being registered does not keep it alive, and a
      // notification arriving when the source can no longer be locked is dropped. A strong capture
      // would keep it from ever reaching its destructor.
      WeakRef<XAudioGenerator> self(this);
      auto& nc = NotificationCenter::defaultCenter();
      nc.addObserver(this, kXAudioDriverSampleRateDidChange, nullptr, [self](const Notification& n) {
        if (Ref<XAudioGenerator> s = self.lock()) s->outSampleRateDidChange(n.object);
      });
      // No source is needed here, as the gain lives in a variable shared by every source.
      nc.addObserver(this, kMultiToMonoAudioBufferChGainKey, nullptr, [](const Notification&) { refreshMonoGain(); });
      nc.addObserver(this, kXFrameworkManagerXAxisUnitNotification, nullptr, [self](const Notification&) {
        if (Ref<XAudioGenerator> s = self.lock()) s->xAxisUnitNotification();
      });
      observing_ = true;
    }
    playbackMarker_ = makeRef<XAudioMarker>(0, CfString::fromUTF8(kPlaybackMarkerName), -1, kXAudioMarkerTypePlayback);
    undoRedoClient_ = makeRef<XUndoRedoClient>();
    undoRedoClient_->setUndoRedoClientDelegate(this);
    // Built and initialised outside the lock, then moved in under it. The lock is held just for
    // the pointer change, and a failed Initialize leaves resampler_ untouched.
    auto resampler = std::make_unique<CLinearResampler>();
    err = resampler->Initialize(numOfChannels);
    ThrowIf(err != 0, err);
    {
      XLockGuard g(*this);
      resampler_ = std::move(resampler);
    }
    undoRedoEnabled_ = true;
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioGenerator completeInit", e.GetCode());
  } catch (const std::bad_alloc&) {
    ReportError("XAudioGenerator completeInit", kCXErrMemFull);
  }
  return false;
}

// Shuts the source down while others may still hold a reference. Playing stops first, then the
// buses and the time poller let go, and the chain is disposed before the source drops it; the
// channel objects go last, when nothing should be asking for samples.
void XAudioGenerator::dispose() {
  setIsON(false);
  removeAllAudioOutputManagers();
  removeFromTimePoller();
  Ref<XAudioSourceChain> chain = sourceChain();
  if (chain) chain->dispose();
  setAudioSendsManager({});
  {
    XLockGuard g(*this);
    freeChannelObjects();
    playOnBusID_.reset();
    // With the count at zero, the bus loops run no rounds and mustPlayOnAudioBusID answers false
    // for each ID.
    numOfBusIDs_ = 0;
    resampler_.reset();
  }
  // Someone else may share this broadcaster, so it is silenced before the reference is released.
  if (timePollerBrodcaster_) timePollerBrodcaster_->setAllowBroadcast(false);
  timePollerBrodcaster_ = {};
}

int32_t XAudioGenerator::vmPeakDetectionCodeID() { return gVmPeakDetectionCodeID.load(); }
void XAudioGenerator::setVmPeakDetectionCodeID(int32_t v) { gVmPeakDetectionCodeID = v; }
uint32_t XAudioGenerator::minNumOfContValuesForPeak() { return gMinNumOfContValuesForPeak.load(); }
void XAudioGenerator::setMinNumOfContValuesForPeak(uint32_t v) { gMinNumOfContValuesForPeak = v; }
bool XAudioGenerator::keepValueOnPeak() { return gKeepValueOnPeak.load(); }
void XAudioGenerator::setKeepValueOnPeak(bool v) { gKeepValueOnPeak = v; }
bool XAudioGenerator::playbackMarkerAutoScrollingTemporaryDisabled() {
  return gPlaybackMarkerAutoScrollingTemporaryDisabled.load();
}
void XAudioGenerator::setPlaybackMarkerAutoScrollingTemporaryDisabled(bool v) {
  gPlaybackMarkerAutoScrollingTemporaryDisabled = v;
}

// ---------------------------------------------------------------------------
// Channels and buffers

void XAudioGenerator::freeBuffers() {
  // The buffer lists and the envelope scratch are plain pointers into bufferBlock_, so they are
  // emptied before the block is freed. Zeroing the size as well makes callers that clamp to
  // audioBufferSize_ arrive at no frames.
  inputBuffers_.clear();
  outputBuffers_.clear();
  envelopeScratch_ = nullptr;
  bufferBlock_.reset();
  numOfAudioBuffers_ = 0;
  audioBufferSize_ = 0;
}

// numOfChannels_ keeps its value here. Code that indexes the arrays therefore has to test the
// array pointer or the list size as well as the channel count.
void XAudioGenerator::freeChannelObjects() {
  meter_.clear();
  amplifier_.clear();
  chGain_.reset();
  chPhase_.reset();
  noteGainsChanged();
  freeBuffers();
}

void XAudioGenerator::setUseVMeters(bool use) {
  if (use && !useVMeters()) {
    // Rings are made on first use, so a source whose meters are never shown does not pay for them.
    // The flag is raised after each meter has its ring; if one fails, the method returns with
    // metering still off. Switching off keeps the rings, and switching on again then allocates
    // nothing.
    XLockGuard g(*this);
    for (auto& m : meter_)
      if (m->GetRingLength() == 0 && m->Initialize(kMeterRate, 150) != 0) return;
  }
  useVMeters_.store(use, std::memory_order_relaxed);
}

OSStatus XAudioGenerator::allocateChannelObjects(uint32_t n) {
  // The same count is not enough to skip the work: after freeChannelObjects the count still stands
  // while the gains are gone.
  if (n == numOfChannels() && chGain_) return 0;
  try {
    XLockGuard g(*this);
    freeChannelObjects();
    ThrowIf(n == 0, kCXErrParam);
    // New objects are collected in locals and moved into the members once each has been
    // initialised, so a failure halfway never leaves a mixture. The former ones are already freed
    // at that point, and a failed call therefore leaves the source with no channel objects.
    std::vector<std::unique_ptr<CAmplifier>> amps(n);
    std::vector<std::unique_ptr<CMeter>> meters(n);
    auto gains = std::make_unique<std::atomic<float>[]>(n);
    auto phases = std::make_unique<std::atomic<float>[]>(n);
    for (uint32_t i = 0; i < n; ++i) {
      meters[i] = std::make_unique<CMeter>();
      // With metering off the ring is left out, and setUseVMeters supplies it later.
      if (useVMeters()) {
        OSStatus err = meters[i]->Initialize(kMeterRate, 150);
        ThrowIf(err != 0, err);
      }
      amps[i] = std::make_unique<CAmplifier>();
      OSStatus err = amps[i]->Initialize(0.01f, CAmplifier::kLinearInterpolation);
      ThrowIf(err != 0, err);
      // Unity gain and normal phase; the phase is kept as a float where any value other than 0
      // means inverted.
      gains[i].store(1.0f);
      phases[i].store(0.0f);
    }
    amplifier_ = std::move(amps);
    meter_ = std::move(meters);
    chGain_ = std::move(gains);
    chPhase_ = std::move(phases);
    noteGainsChanged();
    numOfChannels_.store(n);
    // The lock is still held here and allocateAudioBuffers takes it again, so the source's lock
    // must allow the same thread to enter more than once.
    OSStatus err = allocateAudioBuffers(n, kDefaultAudioBufferSize);
    ThrowIf(err != 0, err);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioGenerator allocateChannelObjects", e.GetCode());
    return e.GetCode();
  } catch (const std::bad_alloc&) {
    ReportError("XAudioGenerator allocateChannelObjects", kCXErrMemFull);
    return kCXErrMemFull;
  }
}

// Puts the buffers in one block, with input and output side by side for each channel and the
// envelope scratch at the end. Two channels of 512 frames need (2 * 2 + 1) * 512 = 2560 floats:
// input 0 at 0, output 0 at 512, input 1 at 1024, output 1 at 1536, scratch at 2048. With inputs
// alone it is 1024 floats and the output list stays empty.
OSStatus XAudioGenerator::allocateAudioBuffers(uint32_t n, uint32_t size) {
  try {
    XLockGuard g(*this);
    freeBuffers();
    ThrowIf(n == 0 || size == 0, kCXErrParam);
    // Dividing instead of multiplying finds a product that would wrap around before it is formed.
    // The byte size is checked by new itself, whose exception is caught below as a bad_alloc.
    ThrowIf(size_t(n) * 2 + 1 > SIZE_MAX / size, kCXErrParam);
    // Noted before the deferred return, because makeSourceStorage later allocates from these two
    // numbers.
    wantedBuffers_ = n;
    wantedBufferSize_ = size;
    // Success without memory: numOfAudioBuffers_ and audioBufferSize_ remain 0 until
    // makeSourceStorage runs.
    if (storageWhenPlayed_) return 0;
    // Zeroed here, so its pages are in before the audio thread writes them.
    const bool inputsOnly = outputsWhenPlayed_;
    bufferBlock_.reset(new float[inputsOnly ? size_t(n) * size : (size_t(n) * 2 + 1) * size]());
    float* next = bufferBlock_.get();
    for (uint32_t i = 0; i < n; ++i, next += (inputsOnly ? 1 : 2) * size_t(size)) {
      inputBuffers_.push_back(next);
      if (!inputsOnly) outputBuffers_.push_back(next + size);
    }
    // After the loop next points just past the last output buffer, where the extra row of the full
    // layout begins.
    envelopeScratch_ = inputsOnly ? nullptr : next;
    // A fresh block is all zeros, so cleanProcessorHistory has no need to ask for a clear until
    // something is written.
    buffersMayHoldData_.store(false, std::memory_order_relaxed);
    numOfAudioBuffers_ = n;
    audioBufferSize_ = size;
    return 0;
  } catch (const CXException& e) {
    freeBuffers();
    ReportError("XAudioGenerator allocateAudioBuffers", e.GetCode());
    return e.GetCode();
  } catch (const std::bad_alloc&) {
    freeBuffers();
    ReportError("XAudioGenerator allocateAudioBuffers", kCXErrMemFull);
    return kCXErrMemFull;
  }
}

void XAudioGenerator::deallocateAudioBuffers() {
  XLockGuard g(*this);
  freeBuffers();
}

void XAudioGenerator::deallocateChannelObjects() {
  XLockGuard g(*this);
  freeChannelObjects();
}

// A channel outside the range, or gains already freed, reads as 0.0, that is silence rather than
// unity.
float XAudioGenerator::channelGain(int32_t channel) const {
  if (!chGain_ || channel < 0 || static_cast<uint32_t>(channel) >= numOfChannels()) return 0.0f;
  return chGain_[channel].load(std::memory_order_relaxed);
}

// A negative channel addresses them all; an index at or above the channel count is reported and
// returned as kCXErrParam with no gain changed. The gain is stored as given, without limits.
OSStatus XAudioGenerator::setChannelGain(int32_t channel, float gain) {
  try {
    uint32_t n = numOfChannels();
    ThrowIf(channel >= 0 && static_cast<uint32_t>(channel) >= n, kCXErrParam);
    ThrowIfNil(chGain_.get());
    if (channel < 0) {
      for (uint32_t i = 0; i < n; ++i) chGain_[i].store(gain, std::memory_order_relaxed);
    } else {
      chGain_[channel].store(gain, std::memory_order_relaxed);
    }
    // Comes after the stores, because applyGain skips its work for as long as the change counter
    // stands still. Raised before them, it could let the old gains be judged and the new ones be
    // missed.
    noteGainsChanged();
    broadcast(kXAudioGeneratorChannelGainChanged);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioGenerator setChannelGain", e.GetCode());
    return e.GetCode();
  }
}

bool XAudioGenerator::channelPhaseInverted(int32_t channel) const {
  if (!chPhase_ || channel < 0 || static_cast<uint32_t>(channel) >= numOfChannels()) return false;
  return chPhase_[channel].load(std::memory_order_relaxed) != 0.0f;
}

// Takes the same channel convention as setChannelGain. The samples are not touched here: applyGain
// reads the flag and turns the sign of the channel's gain.
OSStatus XAudioGenerator::setChannelPhaseInverted(int32_t channel, bool inverted) {
  try {
    uint32_t n = numOfChannels();
    ThrowIf(channel >= 0 && static_cast<uint32_t>(channel) >= n, kCXErrParam);
    ThrowIfNil(chPhase_.get());
    float v = inverted ? 1.0f : 0.0f;
    if (channel < 0) {
      for (uint32_t i = 0; i < n; ++i) chPhase_[i].store(v, std::memory_order_relaxed);
    } else {
      chPhase_[channel].store(v, std::memory_order_relaxed);
    }
    noteGainsChanged();
    broadcast(kXAudioGeneratorChannelPhaseChanged);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioGenerator setChannelPhaseInverted", e.GetCode());
    return e.GetCode();
  }
}

void XAudioGenerator::setGain(float g) {
  uint32_t n = numOfChannels();
  if (n != 2) {
    setChannelGain(-1, g);
  } else {
    // Panning lowers the side away from the pan and leaves the other at full gain. With g = 0.8, a
    // pan of 0.5 gives left 0.4 and right 0.8, and a pan of -0.25 gives left 0.8 and right 0.6.
    float p = panpot_;
    float left = g, right = g;
    if (p > 0.0f)
      left = (1.0f - p) * g;
    else if (p < 0.0f)
      right = (1.0f + p) * g;
    setChannelGain(0, left);
    setChannelGain(1, right);
  }
  broadcast(kXAudioGeneratorChannelGainChanged);
}

float XAudioGenerator::gain() const {
  uint32_t n = numOfChannels();
  // The louder side carries the unpanned gain, so the maximum recovers what setGain was given: 0.4
  // and 0.8 give 0.8. Other counts than one or two have no single answer here, and are reported
  // and answered with 1.0.
  if (n == 2) return std::max(channelGain(0), channelGain(1));
  if (n == 1) return channelGain(0);
  ReportError("[XAudioGenerator gain]", kCXErrIErr);
  return 1.0f;
}

void XAudioGenerator::setPanpot(float pan) {
  panpot_ = std::clamp(pan, -1.0f, 1.0f);
  // The overall gain is read from the channels before setGain spreads it again with the new pan.
  // Even at full pan one side keeps it, so a non-negative gain survives any movement of the pan.
  if (numOfChannels() == 2) setGain(std::max(channelGain(0), channelGain(1)));
}

void XAudioGenerator::reset() {
  // The gains are set before the history is cleaned, since cleanProcessorHistory hands the current
  // channel gains to the amplifiers.
  setChannelGain(-1, 1.0f);
  cleanProcessorHistory();
}

// Scales c by the ratio of a to b and limits the result to 0..1: a = 0.6, b = 0.3, c = 0.4 gives
// 0.8. With b = 0 there is no ratio, so c is raised by the share a instead, where a = 0.5 and c =
// 0.4 give 0.6; if c is 0 too, the result is a.
double XAudioGenerator::slaveSliderValue(double a, double b, double c) {
  double r;
  if (b != 0.0)
    r = ((a - b) / b + 1.0) * c;
  else if (c == 0.0)
    r = a;
  else
    r = (a + 1.0) * c;
  return std::clamp(r, 0.0, 1.0);
}

// ---------------------------------------------------------------------------
// Switches

void XAudioGenerator::setIsON(bool on) {
  // The flag drops first so that a new fill finds the source off. cleanProcessorHistory then waits
  // for the lock, and with it for a fill that still holds it.
  isON_.store(on, std::memory_order_relaxed);
  if (!on) {
    cleanProcessorHistory();
    resetVMeterLevels();
  }
  broadcast(kXAudioGeneratorTurnedON_OFF);
}

void XAudioGenerator::setMuted(bool m) {
  muted_.store(m, std::memory_order_relaxed);
  broadcast(kXAudioGeneratorMuteChanged);
}

void XAudioGenerator::setSoloMode(bool solo) {
  soloMode_.store(solo, std::memory_order_relaxed);
  broadcast(kXAudioGeneratorTurnedSoloOnOff);
  // Solo also concerns objects that are not receivers of this source, hence the notification. It
  // obeys the same switch as the broadcasts, so a restore that has turned them off stays quiet
  // here too.
  if (allowBroadcast()) NotificationCenter::defaultCenter().post(kXAudioGeneratorTurnedSoloOnOff, CfRef::retain(this));
}

// ---------------------------------------------------------------------------
// Output buses

bool XAudioGenerator::mustPlayOnAudioBusID(uint32_t busID) const noexcept {
  // Readable without the lock. An unknown bus answers false, as does every bus once dispose has
  // released the flags.
  if (busID >= numOfBusIDs_ || !playOnBusID_) return false;
  return playOnBusID_[busID].load(std::memory_order_relaxed) != 0;
}

bool XAudioGenerator::mustPlayOnAudioBusID(CfObject*, uint32_t busID) const { return mustPlayOnAudioBusID(busID); }

OSStatus XAudioGenerator::doSetPlayOnAudioBusID(uint32_t busID, bool flag) {
  try {
    ThrowIf(busID >= numOfBusIDs_ || !playOnBusID_, kCXErrAsrt);
    // Setting a bus to the state it already has succeeds without a message.
    if (mustPlayOnAudioBusID(busID) == flag) return 0;
    {
      XLockGuard g(*this);
      playOnBusID_[busID].store(flag ? 1 : 0, std::memory_order_relaxed);
    }
    // Sent after the lock's scope has ended. Receivers may do slow work or call back into the
    // source, and holding the lock meanwhile would make fills fail.
    broadcast(kXAudioPlayOnAudioBusID);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioGenerator doSetPlayOnAudioBusID", e.GetCode());
    return e.GetCode();
  }
}

// Switches every bus off, including bus 0, which is on by default. The message goes out even if
// nothing was on.
OSStatus XAudioGenerator::doResetPlayOnAudioBusID() {
  {
    XLockGuard g(*this);
    for (uint32_t b = 0; b < numOfBusIDs_ && playOnBusID_; ++b) playOnBusID_[b].store(0, std::memory_order_relaxed);
  }
  broadcast(kXAudioPlayOnAudioBusID);
  return 0;
}

OSStatus XAudioGenerator::doSetExclusivePlayOnAudioBusID(uint32_t busID) {
  try {
    ThrowIf(busID >= numOfBusIDs_ || !playOnBusID_, kCXErrAsrt);
    bool was = setAllowBroadcast(false);
    {
      XLockGuard g(*this);
      // Sets the whole row in one pass: bus 2 of four gives 0, 0, 1, 0. Receivers get one message
      // for the lot instead of one for each bus.
      for (uint32_t b = 0; b < numOfBusIDs_; ++b) playOnBusID_[b].store(b == busID ? 1 : 0, std::memory_order_relaxed);
    }
    setAllowBroadcast(was);
    broadcast(kXAudioPlayOnAudioBusID);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioGenerator doSetExclusivePlayOnAudioBusID", e.GetCode());
    return e.GetCode();
  }
}

bool XAudioGenerator::isThereOtherAudioBusIDThanThisON(uint32_t busID) const noexcept {
  for (uint32_t b = 0; b < numOfBusIDs_; ++b)
    if (b != busID && mustPlayOnAudioBusID(b)) return true;
  return false;
}

// Links both sides: the host is told about the source, and the source keeps a weak reference to
// the bus, so the two do not hold each other alive. A null or already listed bus is ignored, and a
// bus that is no XAudioGeneratorHost is still listed.
void XAudioGenerator::addAudioOutputManager(const Ref<XAudioGenerator>& bus) {
  if (!bus || hasAudioOutputManager(bus.get())) return;
  if (auto* host = dynamic_cast<XAudioGeneratorHost*>(bus.get())) host->addAudioGenerator(this);
  audioOutputManagerList_.emplace_back(bus);
}

void XAudioGenerator::removeAudioOutputManager(const Ref<XAudioGenerator>& bus) {
  int64_t i = audioOutputManagerIndex(bus.get());
  if (i < 0) return;
  if (auto* host = dynamic_cast<XAudioGeneratorHost*>(bus.get())) host->removeAudioGenerator(this);
  audioOutputManagerList_.erase(audioOutputManagerList_.begin() + i);
}

void XAudioGenerator::removeAllAudioOutputManagers() {
  // Works from the back until the list is empty. An entry whose bus has gone cannot be locked and
  // is simply dropped, where removal by bus would not find it.
  while (!audioOutputManagerList_.empty()) {
    Ref<XAudioGenerator> bus = audioOutputManagerList_.back().lock();
    if (bus) {
      if (auto* host = dynamic_cast<XAudioGeneratorHost*>(bus.get())) host->removeAudioGenerator(this);
    }
    audioOutputManagerList_.pop_back();
  }
}

bool XAudioGenerator::hasAudioOutputManager(const XAudioGenerator* bus) const {
  return audioOutputManagerIndex(bus) >= 0;
}

// Matches by identity or by isEqual. Entries whose bus has gone are passed over but keep their
// place, so the index stays right for erase and numOfAudioOutputManagers counts them as well.
int64_t XAudioGenerator::audioOutputManagerIndex(const XAudioGenerator* bus) const {
  if (!bus) return -1;
  for (size_t i = 0; i < audioOutputManagerList_.size(); ++i) {
    Ref<XAudioGenerator> b = audioOutputManagerList_[i].lock();
    if (b && (b.get() == bus || b->isEqual(bus))) return static_cast<int64_t>(i);
  }
  return -1;
}

size_t XAudioGenerator::numOfAudioOutputManagers() const { return audioOutputManagerList_.size(); }

void XAudioGenerator::connectToAllOutputManagers() {
  XAudioDriverLink* driver = XAudioDriverLink::current();
  if (!driver) return;
  // Buses that are already connected are skipped by addAudioOutputManager, so this can be repeated
  // when the driver's list grows.
  for (const CfRef& b : driver->audioOutputManagers()) addAudioOutputManager(refCast<XAudioGenerator>(b));
}

// ---------------------------------------------------------------------------
// Rate, tempo, units

void XAudioGenerator::setSampleRate(double rate) {
  // The source and its chain both have the new rate before the message goes out, so a receiver
  // that asks either of them gets the same answer.
  sampleRate_.store(rate, std::memory_order_relaxed);
  if (Ref<XAudioSourceChain> chain = sourceChain()) chain->setSampleRate(rate);
  broadcast(kXAudioGeneratorSampleRateChanged, floatNumber(static_cast<float>(rate)));
}

// A living delegate decides the rate, and the source's own value is the fallback. The local
// reference keeps the delegate's object alive until the call returns.
float XAudioGenerator::currentSampleRate() {
  Ref<CfObject> keep;
  if (XCurrentSampleRateDelegate* d = currentSampleRateDelegate(keep)) return d->currentSampleRate();
  return static_cast<float>(sampleRate());
}

// The interface pointer alone would not show when the delegate goes away, so a weak reference to
// its CfObject is kept beside it. A delegate that is not a CfObject cannot be watched this way and
// is stored as null.
void XAudioGenerator::setCurrentSampleRateDelegate(XCurrentSampleRateDelegate* delegate) {
  auto* obj = dynamic_cast<CfObject*>(delegate);
  currentSampleRateDelegateObject_ = WeakRef<CfObject>(obj);
  currentSampleRateDelegate_ = obj ? delegate : nullptr;
}

XCurrentSampleRateDelegate* XAudioGenerator::currentSampleRateDelegate(Ref<CfObject>& keepAlive) const {
  keepAlive = currentSampleRateDelegateObject_.lock();
  return keepAlive ? currentSampleRateDelegate_ : nullptr;
}

void XAudioGenerator::outSampleRateDidChange(const CfRef&) {}

void XAudioGenerator::setBpmTempo(float bpm) {
  bpmTempo_ = bpm;
  broadcast(kXAudioGeneratorBPMChanged, floatNumber(bpm));
}

int32_t XAudioGenerator::xAxisUnit() const {
  // A negative unit means that none was chosen for this source, and the application's default
  // applies; without a settings manager that is unit 0.
  if (xAxisUnit_ >= 0) return xAxisUnit_;
  Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
  return fm ? static_cast<int32_t>(fm->xAxisDefaultUnitID()) : 0;
}

void XAudioGenerator::xAxisUnitNotification() { broadcast(kXAudioGeneratorUpdateAfterUndoCmd); }

double XAudioGenerator::framesToMSecs(int64_t frames) const {
  double rate = sampleRate();
  return rate > 0.0 ? static_cast<double>(frames) * 1000.0 / rate : 0.0;
}

int64_t XAudioGenerator::msecsToFrames(double msecs) const {
  // The fraction of a frame is cut off, not rounded: 10.01 ms at 44100 is 441.441 frames and gives
  // 441.
  return static_cast<int64_t>(msecs * sampleRate() / 1000.0);
}

std::string XAudioGenerator::framesToTime(int64_t frames) const { return framesToTime(frames, xAxisUnit()); }

std::string XAudioGenerator::framesToTime(int64_t frames, int64_t unit) const {
  return XUtilities::framesToTime(frames, static_cast<float>(sampleRate()), unit);
}

// ---------------------------------------------------------------------------
// Position and title

uint64_t XAudioGenerator::playbackPosition() const { return playbackMarker_ ? playbackMarker_->position() : 0; }

void XAudioGenerator::setPlaybackPosition(uint64_t position) {
  if (!playbackMarker_) return;
  // The marker takes the limited position, and the reading position is then set from the marker
  // rather than from the argument. Because the two agree afterwards, the next doTimePoll sees no
  // change and sends no second message, unless playback has moved on.
  playbackMarker_->setPosition(maxPlaybackPosition(position));
  setCurrentPosition(playbackMarker_->position());
  if (timePollerBrodcaster_)
    timePollerBrodcaster_->broadcastMessageToReceivers(CfRef::retain(this), kXAudioGeneratorCurrentPositionChanged,
                                                       u64Number(playbackMarker_->position()));
}

// Limits a value to the last existing frame: with 1000 frames, 999 stays 999 and 1000 becomes 999.
// An empty source gives 0, which also keeps n - 1 from wrapping around.
uint64_t XAudioGenerator::checkMaxFrameValue(uint64_t value) const {
  uint64_t n = numOfFrames();
  if (n == 0) return 0;
  return value < n ? value : n - 1;
}

void XAudioGenerator::setTitle(const Ref<CfString>& title) {
  // The source keeps a string of its own, built from the characters it was given; a null title
  // becomes an empty one, so title_ is set after this call.
  title_ = title ? CfString::fromUTF16(title->utf16()) : CfString::fromUTF8("");
  if (Ref<XAudioSourceChain> chain = sourceChain()) chain->setTitle(title_);
}

bool XAudioGenerator::rename(const Ref<CfString>& newName) {
  // The document list may refuse the name, and in that case title, edited flag and receivers are
  // left alone. The locked reference keeps the list alive while its plain pointer is used; a
  // source without a list is renamed unasked.
  if (Ref<CfObject> held = docsList_.lock()) {
    XAudioSourceList* list = sourceList_.load(std::memory_order_acquire);
    if (list && !list->renameItemByAudioGenerator(this, newName)) return false;
  }
  setTitle(newName);
  setEdited(true);
  broadcast(kXAudioGeneratorRenamed, CfRef::retain(this));
  return true;
}

// ---------------------------------------------------------------------------
// Time polling

void XAudioGenerator::addToTimePoller() {
  // A receiver already held means the source is enrolled, so a second call changes nothing.
  if (timePollReceiver_) return;
  try {
    timePollReceiver_ = makeRef<XTimePollReceiver>(this);
  } catch (const CXException& e) {
    ReportError("XAudioGenerator addToTimePoller", e.GetCode());
  }
}

void XAudioGenerator::removeFromTimePoller() { timePollReceiver_ = {}; }

// Carries the reading position over from the fill path, which sends no messages itself. The marker
// moves and the receivers hear of it only when the position differs from the last one seen, so a
// stopped source stays silent.
OSStatus XAudioGenerator::doTimePoll(uint64_t) {
  reportRealTimeFaults();
  uint64_t pos = currentPosition();
  if (playbackMarker_ && pos != playbackMarker_->position()) {
    playbackMarker_->setPosition(pos);
    if (timePollerBrodcaster_)
      timePollerBrodcaster_->broadcastMessageToReceivers(CfRef::retain(this), kXAudioGeneratorCurrentPositionChanged,
                                                         u64Number(pos));
  }
  return 0;
}

void XAudioGenerator::reportRealTimeFaults() {
  // The exchange takes the bits and clears them in one step, so a fault noted meanwhile is kept
  // for the next poll. A fault that occurred many times between two polls is reported once, and
  // the reporting stays out of the fill path.
  uint32_t f = rtFaults_.exchange(0, std::memory_order_relaxed);
  if (f & kFaultFillAudioBuffers) ReportError("XAudioGenerator fillAudioBuffers", kCXErrParam);
  if (f & kFaultApplyGain) ReportError("XAudioGenerator applyGain", kCXErrParam);
  if (f & kFaultMeters) ReportError("XAudioGenerator setLastVMeterLevels", kCXErrNilP);
}

// ---------------------------------------------------------------------------
// Insert chain

void XAudioGenerator::initAudioSendsManager(uint32_t numOfSlots) {
  Ref<XAudioSourceChain> chain = allocAudioSendManager(numOfSlots);
  if (!chain) return;
  // The chain is connected before setAudioSendsManager makes it visible to the fill path, which
  // would otherwise pull through a chain with no source behind it.
  chain->connectAudioEffectControlsChain(this);
  setAudioSendsManager(chain);
}

// An asynchronous caller gets one attempt and, if the lock is busy, leaves a count of zero frames
// behind. Other callers wait. When the result is true the caller owns the lock and has to release
// it.
bool XAudioGenerator::lockForGive(bool async) {
  if (!async) {
    lock();
    return true;
  }
  if (tryLock()) return true;
  setXSampleGiverLastNumOfFramesIGot(0);
  return false;
}

// Asks for available frames but answers with at most frames: with 512 available, 300 wanted and
// 512 delivered, the result is 300. The buffers must therefore have room for available frames, not
// just for the number wanted.
uint32_t XAudioGenerator::giveThroughChain(float* const* out, uint32_t channels, uint32_t available, uint32_t frames) {
  Ref<XAudioSourceChain> chain = sourceChain();
  const uint32_t got = (chain && chain->isON()) ? chain->XSampleGiverGive(this, out, channels, available, 0, true)
                                                : XSampleGiverGive(this, out, channels, available, 0, true);
  return std::min(got, frames);
}

Ref<XAudioSourceChain> XAudioGenerator::allocAudioSendManager(uint32_t numOfSlots) {
  Ref<XAudioSourceChain> chain = XAudioSourceChain::make(numOfChannels(), numOfSlots);
  if (!chain) return chain;
  // The chain takes its undo handling, sample rate and document list from this source. It is not
  // yet in use here; setAudioSendsManager installs it.
  chain->setUndoRedoClientDelegate(this);
  chain->setCurrentSampleRateDelegate(this);
  chain->followDocsListOf(*this);
  return chain;
}

Ref<XAudioSourceChain> XAudioGenerator::sourceChain() const { return audioSendsManagerRef_; }

// Changes the owning reference and the pointer read by the fill path together under the lock, so a
// fill that holds the lock sees a matching pair. The former chain is held in a local and released
// after the lock, so that tearing it down does not block a fill.
void XAudioGenerator::setAudioSendsManager(const Ref<XAudioSourceChain>& chain) {
  Ref<XAudioSourceChain> old;
  {
    XLockGuard g(*this);
    old = audioSendsManagerRef_;
    audioSendsManagerRef_ = chain;
    audioSendsManager_.store(chain.get(), std::memory_order_release);
  }
}

bool XAudioGenerator::isFxSendOn() const {
  // With no chain the effects count as off, whatever was asked of setIsFxSendOn.
  Ref<XAudioSourceChain> chain = sourceChain();
  return chain && chain->isON();
}

void XAudioGenerator::setIsFxSendOn(bool on) {
  if (Ref<XAudioSourceChain> chain = sourceChain()) chain->setIsON(on);
}

OSStatus XAudioGenerator::doTurnFxOn(bool on) {
  setIsFxSendOn(on);
  broadcast(kXAudioGeneratorTurnedFxON_OFF);
  return 0;
}

uint32_t XAudioGenerator::numOfInsertEffects() const {
  Ref<XAudioSourceChain> chain = sourceChain();
  return chain ? chain->numOfInsertEffects() : 0;
}

CfRef XAudioGenerator::audioEffectControl(uint32_t index) const {
  Ref<XAudioSourceChain> chain = sourceChain();
  return chain ? chain->audioEffectControl(index) : CfRef();
}

void XAudioGenerator::restoreAllPlugInEditorWindowsState() {
  if (Ref<XAudioSourceChain> chain = sourceChain()) chain->restoreAllPlugInEditorWindowsState();
}

void XAudioGenerator::hideAllPlugInEditorWindows(bool hide) {
  if (Ref<XAudioSourceChain> chain = sourceChain()) chain->hideAllPlugInEditorWindows(hide);
}

void XAudioGenerator::reorderInsertEffects(const std::vector<uint32_t>& indexes, uint32_t to) {
  // The chain sets up the undo point with its owner.
  if (Ref<XAudioSourceChain> chain = sourceChain()) chain->reorderInsertEffects(indexes, to);
}

void XAudioGenerator::copyInsertEffectsFromArray(const std::vector<CfRef>& controls, uint32_t from) {
  if (Ref<XAudioSourceChain> chain = sourceChain()) chain->copyInsertEffects(controls, from);
}

bool XAudioGenerator::canRenderOffLine() const {
  Ref<XAudioSourceChain> chain = sourceChain();
  // A source without inserts has nothing that could rule out offline rendering.
  return chain ? chain->canRenderOffLine() : true;
}

bool XAudioGenerator::checkIfCanRenderOffLine() {
  if (canRenderOffLine()) return true;
  showAlert(localized("Sorry, there is one or more FXs or plug-ins which does not support offline rendering."), 0,
            localized("If applicable, use the output recorder to record the output into a new audio filew while "
                      "playing in real time."),
            nullptr);
  return false;
}

OSStatus XAudioGenerator::doClearAllSendsEffects() {
  if (Ref<XAudioSourceChain> chain = sourceChain()) chain->resetAllEffects();
  return 0;
}

Ref<CfObject> XAudioGenerator::docsListObject() const { return docsList_.lock(); }

Ref<CfObject> XAudioGenerator::audioProjectObject() const { return audioProject_.lock(); }

Ref<XAudioFileFactory> XAudioGenerator::audioFileFactory() const {
  Ref<CfObject> project = audioProjectObject();
  // The project is held weakly and under its general type. If it has gone or is not an
  // XAudioSourceProject, the result is an empty reference, which callers have to expect.
  auto* owner = dynamic_cast<const XAudioSourceProject*>(project.get());
  return owner ? owner->audioFileFactory() : Ref<XAudioFileFactory>();
}

void XAudioGenerator::setAudioProjectObject(const CfObject* project) { audioProject_ = WeakRef<CfObject>(project); }

void XAudioGenerator::setDocsListController(const Ref<XAudioDocsListController>& list) {
  XAudioSourceList* source = XAudioSourceList::of(list.get());
  setSourceList(dynamic_cast<const CfObject*>(source), source);
}

// Takes over the list of another source, as a chain does from its owner. The plain pointer is
// copied only if the weak reference could be locked, so a list that has gone becomes null instead
// of a dangling address.
void XAudioGenerator::followDocsListOf(const XAudioGenerator& owner) {
  Ref<CfObject> list = owner.docsList_.lock();
  setSourceList(list.get(), list ? owner.sourceList_.load(std::memory_order_acquire) : nullptr);
}

void XAudioGenerator::setSourceList(const CfObject* list, XAudioSourceList* source) {
  {
    XLockGuard g(*this);
    // Weak reference and plain pointer describe the same list and must change as a pair: the fill
    // path locks the first to keep the object alive and calls through the second.
    docsList_ = WeakRef<CfObject>(list);
    sourceList_.store(source, std::memory_order_release);
  }
  // The chain is told after the lock is released, so that its own work does not prolong the time a
  // fill is shut out.
  if (Ref<XAudioSourceChain> chain = sourceChain()) chain->followDocsListOf(*this);
}

// ---------------------------------------------------------------------------
// Envelope

void XAudioGenerator::setAmpEnvelopeOn(bool on) {
  ampEnvelopeOn_.store(on, std::memory_order_relaxed);
  // The first switch-on creates an envelope, so that one is present when the envelope is on.
  // Switching off keeps it, and its shape returns with the next switch-on.
  if (on && !ampEnvelopeRef_) setAmpEnvelope(makeRef<XEnvelope>());
}

void XAudioGenerator::setAmpEnvelope(const Ref<XEnvelope>& envelope) {
  Ref<XEnvelope> old;
  {
    XLockGuard g(*this);
    // The former envelope outlives the locked section in this local, so its destruction happens
    // outside the lock.
    old = ampEnvelopeRef_;
    ampEnvelopeRef_ = envelope;
    ampEnvelope_.store(envelope.get(), std::memory_order_release);
  }
  if (envelope) envelope->setDelegate(this);
}

Ref<XEnvelope> XAudioGenerator::ampEnvelope() const { return ampEnvelopeRef_; }

uint64_t XAudioGenerator::envelopeTotLengthMaxValue(XEnvelope&) { return numOfFrames(); }

uint64_t XAudioGenerator::envelopeWantsToSetFadeLength(XEnvelope&, int64_t, uint64_t fadeLength, bool) {
  // A fade cannot be longer than the source: asking for 5000 frames on a source of 3000 gives
  // 3000.
  return std::min(fadeLength, numOfFrames());
}

void XAudioGenerator::envelopeChanged(XEnvelope&, int64_t stageID) {
  broadcast(kXAudioGeneratorAmpEnvChanged, CfNumber::fromInt64(stageID));
}

// ---------------------------------------------------------------------------
// Keys and actions

bool XAudioGenerator::validateAction(std::string_view) const { return false; }

// The check runs on the calling thread, the action on the main thread, and the call returns when
// the action has finished. A refused action returns false without switching threads. The action
// receives this source as its argument, unlike in the variant below.
bool XAudioGenerator::doKeyAction(std::string_view action) {
  if (!validateAction(action)) return false;
  std::string name(action);
  performOnMainThreadAndWait([this, name]() { performAction(name, CfRef::retain(this)); });
  return true;
}

bool XAudioGenerator::doKeyActionWithoutArguments(std::string_view action) {
  if (!validateAction(action)) return false;
  std::string name(action);
  performOnMainThreadAndWait([this, name]() { performAction(name, CfRef()); });
  return true;
}

void XAudioGenerator::performAction(std::string_view, const CfRef&) {}
bool XAudioGenerator::keyDown(const CfRef&, const XKeyEvent&) { return false; }
bool XAudioGenerator::keyUp(const CfRef&, const XKeyEvent&) { return false; }
OSStatus XAudioGenerator::listenToMessageFromController(const CfRef&, std::string_view, const CfRef&) { return 0; }
OSStatus XAudioGenerator::doStartMoveGainCntrl(int32_t) { return 0; }
OSStatus XAudioGenerator::doEndMoveGainCntrl(int32_t) { return 0; }
void XAudioGenerator::inputNumOfChannelsWillChange(uint32_t) {}
void XAudioGenerator::outputNumOfChannelsWillChange(uint32_t) {}

bool XAudioGenerator::isOnMainThread() const {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

// On the main thread the function is called directly, because a blocking queued call to one's own
// thread would wait for ever. From another thread the caller waits for completion, so it must not
// hold a lock that the main thread may want. Without a QCoreApplication the current thread does
// the work.
void XAudioGenerator::performOnMainThreadAndWait(const std::function<void()>& fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

// ---------------------------------------------------------------------------
// Commands and messages

void XAudioGenerator::broadcast(std::string_view message, const CfRef& prms) {
  broadcastMessageToReceivers(CfRef::retain(this), message, prms);
}

// Turns message names into calls on this source and passes unknown ones to XController. A thrown
// CXException becomes the returned status.
OSStatus XAudioGenerator::doCommandSelf(const CfRef& sender, std::string_view message, const CfRef& prms) {
  try {
    if (message == kXAudioGeneratorTurnON_OFFMsg) {
      // The switch value may arrive as a number, where anything but 0 means on, or as a boolean.
      // Other parameter types fall through to the base class.
      if (auto* n = dynamic_cast<CfNumber*>(prms.get())) {
        setIsON(n->int64Value() != 0);
        return 0;
      }
      if (auto* b = dynamic_cast<CfBoolean*>(prms.get())) {
        setIsON(b->value());
        return 0;
      }
    }
    if (message == kXAudioGeneratorTurnON) {
      setIsON(true);
      return 0;
    }
    if (message == kXAudioGeneratorTurnOFF) {
      setIsON(false);
      return 0;
    }
    if (message == kXAudioGeneratorResetToDefaultsCmd) {
      reset();
      return 0;
    }
    if (message == kXAudioGeneratorClearAllSendsEffectsCmd) return doClearAllSendsEffects();
    if (message == kXAudioGeneratorDischargeVMeters) return doDischargeVMeters();
    if (message == kXAudioGeneratorEnableVMeters) {
      setUseVMeters(true);
      return 0;
    }
    if (message == kXAudioGeneratorDisableVMeters) {
      setUseVMeters(false);
      return 0;
    }
    return XController::doCommandSelf(sender, message, prms);
  } catch (const CXException& e) {
    ReportError("doCommandSelf", e.GetCode());
    return e.GetCode();
  }
}

// ---------------------------------------------------------------------------
// Real-time fill path

uint32_t XAudioGenerator::fillOutputAudioBuffers(CfObject*, uint64_t pos, uint32_t frames, float rate) {
  // A source on several buses (a live input routed twice) is asked once per
  // bus in the same cycle: produce once, answer the held count after that.
  if (outputCycleValid_.load(std::memory_order_relaxed) &&
      lastOutputCurrentFramePosition_.load(std::memory_order_relaxed) == pos)
    return numOfFramesIntoOutputBuffers_.load(std::memory_order_relaxed);
  // A load first: the exchange is a locked operation, on every fill.
  if (pendingBufferClear_.load(std::memory_order_relaxed) &&
      pendingBufferClear_.exchange(false, std::memory_order_acquire)) {
    // cleanProcessorHistory only asks for this clear; doing it here keeps the zeroing of the
    // buffers in the fill path. Sources without output buffers have a count of 0 and clear
    // nothing.
    const uint32_t ch = std::min<uint32_t>(numOfChannels(), static_cast<uint32_t>(outputBuffers_.size()));
    for (uint32_t c = 0; c < ch; ++c) {
      std::memset(inputBuffers_[c], 0, sizeof(float) * audioBufferSize_);
      std::memset(outputBuffers_[c], 0, sizeof(float) * audioBufferSize_);
    }
  }
  // Produces the frames for this position. If two buses ask for position 4096 and 512 frames are
  // made for the first, the second gets the answer 512 without reading again; position 4608 starts
  // a new fill.
  uint32_t n = fillOutputAudioBuffers(pos, frames, rate);
  lastOutputCurrentFramePosition_.store(pos, std::memory_order_relaxed);
  // Position 0 is a real position and also the value that cleanProcessorHistory leaves behind.
  // This flag tells the two apart; without it the first fill at 0 after a reset would be answered
  // with the held count and produce nothing.
  outputCycleValid_.store(true, std::memory_order_relaxed);
  return n;
}

// The plain source has nothing to play: it records an empty cycle for the position.
uint32_t XAudioGenerator::fillOutputAudioBuffers(uint64_t pos, uint32_t, float) {
  numOfFramesIntoOutputBuffers_.store(0, std::memory_order_relaxed);
  lastOutputCurrentFramePosition_.store(pos, std::memory_order_relaxed);
  return 0;
}

uint32_t XAudioGenerator::fillOutputAudioBuffersFromGiver(uint64_t pos, uint32_t frames, float) {
  // The count is cleared before the early returns below, so a cycle that is skipped leaves 0 and
  // fillAudioBuffers does not hand out the previous cycle's frames.
  numOfFramesIntoOutputBuffers_.store(0, std::memory_order_relaxed);
  lastOutputCurrentFramePosition_.store(pos, std::memory_order_relaxed);
  if (!isON()) {
    resetVMeterLevels();
    return 0;
  }
  RtTryLock lock(*this);
  // A busy lock means the structure is being changed, and a cycle without frames is preferred to
  // waiting. An empty output list is the normal state of a source whose storage is still deferred.
  if (!lock.held() || outputBuffers_.empty()) return 0;
  frames = std::min(frames, audioBufferSize_);
  uint32_t ch = numOfChannels();
  float* const* out = outputBuffers_.data();
  // Set before anything is written, so that a later cleanProcessorHistory knows the buffers need
  // clearing.
  buffersMayHoldData_.store(true, std::memory_order_relaxed);
  // Read once and used for the pull, the envelope and the advance, so the three agree even if the
  // position is moved meanwhile.
  uint64_t position = currentPosition();

  XAudioSourceChain* chain = audioSendsManager_.load(std::memory_order_acquire);
  bool viaChain = chain && chain->isON();
  // With the chain on, the chain is asked and is given this source to pull from; otherwise the
  // source gives directly.
  uint32_t got = viaChain ? chain->XSampleGiverGive(this, out, ch, frames, position, true)
                          : XSampleGiverGive(this, out, ch, frames, position, true);
  if (got > frames) got = frames;
  // Without an active chain the envelope is applied here in any case. With one, it is applied here
  // only when it is meant to follow the effects.
  if (ampEnvelopeOn() && (!viaChain || ampEnvelopePostFxSend_)) applyAmpEnvelope(out, ch, got, position);

  // The order matters. Gain comes before the mono fold-down, so pan and phase shape the sum, and
  // the meters read the result of both. Muting comes last, so a muted source still shows its
  // level.
  applyGain(out, ch, got);
  if (monoMode()) applyMono(out, ch, got);
  setLastVMeterLevels(out, ch, got);
  if (muted())
    for (uint32_t c = 0; c < ch; ++c) std::memset(out[c], 0, sizeof(float) * got);

  // Moves on by the frames delivered, not by those asked for: 300 out of 512 advances the position
  // by 300.
  advanceCurrentPosition(position, got);
  numOfFramesIntoOutputBuffers_.store(got, std::memory_order_relaxed);
  return got;
}

bool XAudioGenerator::hasFramesIntoOutputBuffers(CfObject*) const { return hasFramesIntoOutputBuffers(); }

bool XAudioGenerator::hasFramesIntoOutputBuffers() const {
  return numOfFramesIntoOutputBuffers_.load(std::memory_order_relaxed) != 0;
}

uint32_t XAudioGenerator::fillAudioBuffers(CfObject*, float* const* buffers, uint32_t ch, uint32_t frames, bool acc) {
  return fillAudioBuffers(buffers, ch, frames, acc);
}

uint32_t XAudioGenerator::fillAudioBuffers(float* const* buffers, uint32_t ch, uint32_t frames, bool acc) {
  if (!isON() || isUndoing()) return 0;
  if (!buffers) {
    noteRealTimeFault(kFaultFillAudioBuffers);
    return 0;
  }
  ch = std::min(ch, numOfChannels());
  // Never hands out more than the last fill produced: 512 asked with 300 held gives 300. With
  // nothing held the method returns before it tries the lock.
  frames = std::min(frames, numOfFramesIntoOutputBuffers_.load(std::memory_order_relaxed));
  if (frames == 0) return 0;
  RtTryLock lock(*this);
  // A storage change between the two steps shows up here as too few output buffers, and the bus
  // gets nothing for this cycle.
  if (!lock.held() || outputBuffers_.size() < ch) return 0;
  // The list and its pointer change together under the lock held here; the
  // weak reference keeps a list going away on the main thread alive.
  if (XAudioSourceList* list = sourceList_.load(std::memory_order_acquire)) {
    Ref<CfObject> held = docsList_.lock();
    // When some strip is soloed and this one is not, the bus gets no frames. The fill has still
    // been done, so position and meters of the source keep moving.
    if (held && list->hasAStripSoloON() && !soloMode()) return 0;
  }
  for (uint32_t c = 0; c < ch; ++c) XNumericalUtilities::copyBuffer(outputBuffers_[c], buffers[c], frames, acc);
  return frames;
}

uint32_t XAudioGenerator::fillAudioBuffers(uint64_t pos, float* const* buffers, uint32_t ch, uint32_t frames,
                                           float rate, bool acc) {
  // Does both steps in one call for a caller that does not separate them. The count from the fill
  // limits the copy.
  uint32_t n = fillOutputAudioBuffers(nullptr, pos, frames, rate);
  return fillAudioBuffers(buffers, ch, n, acc);
}

OSStatus XAudioGenerator::applyGain(float* const* buffers, uint32_t ch, uint32_t frames) {
  if (!buffers || ch == 0) {
    noteRealTimeFault(kFaultApplyGain);
    return kCXErrParam;
  }
  // Every channel held at unity since the last change of a gain or phase:
  // nothing to do, not even the lock.
  const uint32_t changes = gainsChanged_.load(std::memory_order_acquire);
  if (unityAtChange_.load(std::memory_order_relaxed) == changes) return 0;
  RtTryLock lock(*this);
  if (!lock.held()) return 0;
  ch = std::min(ch, numOfChannels());
  if (!chGain_ || amplifier_.size() < ch) return 0;
  // The shortcut may be claimed only if this call covers every channel; a call for the first of
  // two says nothing about the second.
  bool unity = ch == numOfChannels();
  for (uint32_t c = 0; c < ch; ++c) {
    float g = chGain_[c].load(std::memory_order_relaxed);
    // Phase inversion is a change of sign, so a gain of 0.8 becomes -0.8 and one multiplication
    // does both.
    if (chPhase_[c].load(std::memory_order_relaxed) != 0.0f) g = -g;
    // Unity held at unity leaves the samples as they are.
    if (g == 1.0f && amplifier_[c]->GetGain() == 1.0f) continue;
    amplifier_[c]->ProcessInPlace(buffers[c], frames, &g);
    // A target of 1 is not enough, as the amplifier's own gain may still differ from it. The
    // channel counts as settled when both are at unity.
    unity = unity && g == 1.0f && amplifier_[c]->GetGain() == 1.0f;
  }
  // Stores the counter value read at the start, not the current one. A gain changed during this
  // pass has raised the counter since, so the two differ and the next call looks at the gains
  // again.
  if (unity) unityAtChange_.store(changes, std::memory_order_relaxed);
  return 0;
}

// Sums the channels into the first, scales the sum and copies it to the others. Samples 0.6 and
// 0.2 with no gain set give (0.6 + 0.2) * 0.5 = 0.4 on both; a gain of 0.7 gives 0.56. Fewer than
// two channels are left as they are.
void XAudioGenerator::applyMono(float* const* buffers, uint32_t ch, uint32_t frames) {
  if (ch < 2) return;
  float g = gMonoGain.load(std::memory_order_relaxed);
  float* first = buffers[0];
  for (uint32_t c = 1; c < ch; ++c)
    for (uint32_t i = 0; i < frames; ++i) first[i] += buffers[c][i];
  float k = g > 0.0f ? g : 1.0f / static_cast<float>(ch);
  for (uint32_t i = 0; i < frames; ++i) first[i] *= k;
  for (uint32_t c = 1; c < ch; ++c) std::memcpy(buffers[c], first, sizeof(float) * frames);
}

OSStatus XAudioGenerator::setLastVMeterLevels(float* const* buffers, uint32_t ch, uint32_t frames) {
  if (!useVMeters()) return 0;
  RtTryLock lock(*this);
  if (!lock.held()) return 0;
  if (meter_.empty()) {
    // ReportError is left to the time poll; the fill path merely sets a bit for it.
    noteRealTimeFault(kFaultMeters);
    return kCXErrNilP;
  }
  if (!buffers || frames == 0) {
    // A cycle without samples drops the levels, so the meters do not freeze at the last value.
    resetVMeterLevels();
    return 0;
  }
  ch = std::min<uint32_t>(ch, static_cast<uint32_t>(meter_.size()));
  for (uint32_t c = 0; c < ch; ++c) {
    OSStatus err = meter_[c]->Process(buffers[c], frames);
    if (err != 0) {
      noteRealTimeFault(kFaultMeters);
      return err;
    }
  }
  return 0;
}

void XAudioGenerator::resetVMeterLevels() {
  // May run inside a fill that already holds the lock, which the same thread can enter again. If
  // another thread has it, the levels simply stay until the next reset.
  RtTryLock lock(*this);
  if (!lock.held()) return;
  for (auto& m : meter_) {
    // A meter busy with a query is left for the next reset rather than waited for.
    CDSPTryLocker ml(*m);
    if (ml.held()) m->ResetLevels();
  }
  if (XAudioSourceChain* chain = audioSendsManager_.load(std::memory_order_acquire)) chain->resetVMeterLevels();
}

double XAudioGenerator::meterPeakValue(uint32_t channel) { return meterPeakValue(channel, 1.0f, nullptr); }

double XAudioGenerator::meterPeakValue(uint32_t channel, float threshold, uint32_t* count) {
  // Switched-off meters may have no ring, so the flag is checked before a meter is asked, and 0.0
  // stands for no level.
  if (!useVMeters() || channel >= numOfChannels() || channel >= meter_.size()) return 0.0;
  return meter_[channel]->GetPeakValue(threshold, count);
}

double XAudioGenerator::meterRMSValue(uint32_t channel) {
  if (!useVMeters() || channel >= numOfChannels() || channel >= meter_.size()) return 0.0;
  return meter_[channel]->GetRMSValue();
}

uint64_t XAudioGenerator::ampEnvelopeArray(uint64_t offset, float* buffer, uint64_t length, float stripe) {
  return ampEnvelopeArray(ampEnvelope_.load(std::memory_order_acquire), offset, buffer, length, stripe);
}

uint64_t XAudioGenerator::ampEnvelopeArrayFast(uint64_t offset, float* buffer, uint64_t length, float stripe) {
  return ampEnvelopeArrayFast(ampEnvelope_.load(std::memory_order_acquire), offset, buffer, length, stripe);
}

uint64_t XAudioGenerator::ampEnvelopeArray(XEnvelope* env, uint64_t offset, float* buffer, uint64_t length,
                                           float stripe) {
  if (length == 0) return 0;
  if (!buffer) {
    noteRealTimeFault(kFaultFillAudioBuffers);
    return 0;
  }
  if (!env) {
    // No envelope means unity, so callers can multiply by the result without treating that case
    // apart.
    std::fill(buffer, buffer + length, 1.0f);
    return length;
  }
  return env->envelopeValue(offset, buffer, length, stripe);
}

// Asks the envelope for two values and draws a straight line between them, where ampEnvelopeArray
// has the envelope fill the array. For length 4 with 0.2 at the start and 1.0 at the end, the step
// is 0.2 and the buffer holds 0.2, 0.4, 0.6, 0.8. The end value itself is left out, because the
// next block begins with it; bends inside a block are flattened.
uint64_t XAudioGenerator::ampEnvelopeArrayFast(XEnvelope* env, uint64_t offset, float* buffer, uint64_t length,
                                               float stripe) {
  if (length == 0) return 0;
  if (!buffer) {
    noteRealTimeFault(kFaultFillAudioBuffers);
    return 0;
  }
  if (!env) {
    std::fill(buffer, buffer + length, 1.0f);
    return length;
  }
  float a = env->envelopeValue(offset);
  auto endFrame = static_cast<uint64_t>(static_cast<float>(offset) + static_cast<float>(length) * stripe);
  float z = env->envelopeValue(endFrame);
  float step = (z - a) / static_cast<float>(length);
  for (uint64_t k = 0; k < length; ++k) buffer[k] = a + static_cast<float>(k) * step;
  return length;
}

void XAudioGenerator::applyAmpEnvelope(float* const* buffers, uint32_t ch, uint32_t frames, uint64_t position) {
  XEnvelope* env = ampEnvelope_.load(std::memory_order_acquire);
  // The scratch is part of the full buffer layout, so a source with deferred outputs has none and
  // the samples pass unchanged.
  if (!env || !envelopeScratch_ || frames == 0) return;
  frames = std::min(frames, audioBufferSize_);
  // The curve is worked out once and used for each affected channel, which keeps the channels in
  // step.
  ampEnvelopeArrayFast(env, position, envelopeScratch_, frames, 1.0f);
  const float* e = envelopeScratch_;
  int32_t code = ampEnvelopeChannelCode_;
  for (uint32_t c = 0; c < ch; ++c) {
    // A negative code applies the envelope to every channel; otherwise code 1, for example,
    // changes channel 1 and leaves the others alone.
    if (code >= 0 && static_cast<uint32_t>(code) != c) continue;
    for (uint32_t i = 0; i < frames; ++i) buffers[c][i] *= e[i];
  }
}

// Makes the source forget what it has played, so that the next fill starts clean. It waits for the
// lock, unlike the fill path, and passes the request on to the chain.
OSStatus XAudioGenerator::cleanProcessorHistory() {
  XLockGuard g(*this);
  if (audioBufferHelper_) audioBufferHelper_->cleanAllAudioBuffers();
  // A clear is asked for only if something was written since the last one, which keeps repeated
  // resets cheap. The next fill does the zeroing.
  if (buffersMayHoldData_.exchange(false, std::memory_order_relaxed))
    pendingBufferClear_.store(true, std::memory_order_release);
  if (resampler_) resampler_->ClearHistory();
  if (XAudioSourceChain* chain = audioSendsManager_.load(std::memory_order_acquire)) chain->cleanProcessorHistory();
  lastOffset_.store(kXSampleGiverNoOffset, std::memory_order_relaxed);
  for (auto& m : meter_) m->ResetLevels();
  numOfFramesIntoOutputBuffers_.store(0, std::memory_order_relaxed);
  lastOutputCurrentFramePosition_.store(0, std::memory_order_relaxed);
  // Declares the held cycle void; otherwise the next fill at position 0 would look like a repeat
  // of a cycle already produced.
  outputCycleValid_.store(false, std::memory_order_relaxed);
  // Hands each amplifier its channel's gain directly, so that no gain from before the reset is
  // carried into the next block.
  for (size_t c = 0; c < amplifier_.size() && chGain_; ++c) amplifier_[c]->SetGain(chGain_[c].load());
  // The amplifiers were changed outside applyGain, so its remembered unity state must not be
  // relied on.
  noteGainsChanged();
  return 0;
}

void XAudioGenerator::prefillAtPlayback() {
  // A counter instead of a flag, so that overlapping prefills keep it above zero until the last
  // one ends. It is raised before waiting for the lock and lowered after releasing it.
  preFilling_.fetch_add(1, std::memory_order_relaxed);
  {
    XLockGuard g(*this);
    Ref<XAudioSourceChain> chain = sourceChain();
    if (chain)
      chain->XSampleGiverPreFill(this, currentPosition());
    else
      XSampleGiverPreFill(this, currentPosition());
  }
  preFilling_.fetch_sub(1, std::memory_order_relaxed);
}

Ref<XAudioMarker> XAudioGenerator::playbackMarker() const { return playbackMarker_; }
Ref<XAudioBufferUser> XAudioGenerator::audioBufferHelper() const { return audioBufferHelper_; }
void XAudioGenerator::setAudioBufferHelper(const Ref<XAudioBufferUser>& helper) {
  // cleanProcessorHistory uses the helper under the same lock, so it cannot be exchanged in the
  // middle of that work.
  XLockGuard g(*this);
  audioBufferHelper_ = helper;
}
Ref<XController> XAudioGenerator::timePollerBrodcaster() const { return timePollerBrodcaster_; }
void XAudioGenerator::setTimePollerBrodcaster(const Ref<XController>& b) { timePollerBrodcaster_ = b; }

// ---------------------------------------------------------------------------
// Pull interface

void XAudioGenerator::XSampleGiverPreFill(XSampleGiver*, uint64_t position) {
  uint32_t n = XSampleGiverNumOfRequiredFrames(this);
  Ref<CfObject> feederObj = XSampleGiverFeeder();
  XSampleGiver* feeder = asSampleGiver(feederObj);
  if (n == 0) {
    // A source that needs no frames in advance passes the request on to its feeder with the
    // position unchanged.
    if (feeder) feeder->XSampleGiverPreFill(this, position);
  } else {
    XLockGuard g(*this);
    uint32_t ch = std::max<uint32_t>(numOfChannels(), 1);
    // Reads the required frames from the feeder into a temporary buffer that is dropped at the
    // end. The buffer has room for all n frames, and at[] moves along it as they arrive.
    Ref<XAudioBufferUser> scratch = makeRef<XAudioBufferUser>(1, ch, n);
    float** bufs = scratch->audioBuffersByID(0);
    if (feeder && bufs) {
      std::vector<float*> at(ch);
      uint32_t remaining = n, written = 0;
      // Works in blocks of the usual size, or of the default size if no buffers are allocated. For
      // n = 1200 and 512 frames a block, the requests are 512, 512 and 176.
      uint32_t chunk = std::min(audioBufferSize_ ? audioBufferSize_ : kDefaultAudioBufferSize, n);
      uint64_t pos = position;
      while (remaining > 0 && chunk > 0) {
        for (uint32_t c = 0; c < ch; ++c) at[c] = bufs[c] + written;
        uint32_t got = feeder->XSampleGiverGive(this, at.data(), ch, chunk, pos, false);
        // A feeder at its end gives 0, and without this exit the loop would never finish.
        if (got == 0) break;
        // A feeder that claims more than it was asked for would make the unsigned remaining count
        // wrap around.
        got = std::min(got, chunk);
        pos += got;
        written += got;
        remaining -= got;
        chunk = std::min(chunk, remaining);
      }
    }
  }
  lastOffset_.store(position, std::memory_order_relaxed);
}

// The plain source gives silence and reports the full number of frames, so a chain behind it keeps
// running. Channels without a buffer are skipped.
uint32_t XAudioGenerator::XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames,
                                           uint64_t, bool) {
  if (buffers)
    for (uint32_t c = 0; c < channels; ++c)
      if (buffers[c]) std::memset(buffers[c], 0, sizeof(float) * frames);
  lastFramesGot_.store(frames, std::memory_order_relaxed);
  return frames;
}

uint32_t XAudioGenerator::XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels,
                                               uint32_t frames, uint64_t position, bool async) {
  // Named with its class so that an override of the ordinary give is not called: the tail is
  // silence from this base version.
  return XAudioGenerator::XSampleGiverGive(asker, buffers, channels, frames, position, async);
}

uint32_t XAudioGenerator::XSampleGiverNumOfRequiredFrames(XSampleGiver*) { return 0; }

// Adds this source's need to what came before: 256 so far plus 100 here gives 356.
uint32_t XAudioGenerator::XSampleGiverTotNumOfRequiredFrames(XSampleGiver* asker, uint32_t prevFrames) {
  return prevFrames + XSampleGiverNumOfRequiredFrames(asker);
}

Ref<CfObject> XAudioGenerator::XSampleGiverFeeder() { return {}; }

uint64_t XAudioGenerator::XSampleGiverCurrentReadingPosition(XSampleGiver*) { return currentPosition(); }

// ---------------------------------------------------------------------------
// Undo

Ref<UndoManager> XAudioGenerator::undoManager() { return undoManager_; }
void XAudioGenerator::setUndoManager(const Ref<UndoManager>& m) { undoManager_ = m; }
Ref<XUndoRedoClient> XAudioGenerator::undoRedoClient() const { return undoRedoClient_; }

namespace {
std::atomic<bool> gUndoRedoSwitchedOn{true};
}  // namespace

// Undo needs both the source's own flag, which is dropped while states are prepared or restored,
// and the switch shared by all sources.
bool XAudioGenerator::undoRedoEnabled() const { return undoRedoEnabled_ && undoRedoSwitchedOn(); }

bool XAudioGenerator::undoRedoSwitchedOn() noexcept { return gUndoRedoSwitchedOn.load(std::memory_order_relaxed); }

void XAudioGenerator::setUndoRedoSwitchedOn(bool on) noexcept {
  gUndoRedoSwitchedOn.store(on, std::memory_order_relaxed);
}

void XAudioGenerator::setupUndo(std::string_view actionName, const CfDictionary* userData) {
  setupUndo(actionName, false, userData);
}

void XAudioGenerator::setupUndo(std::string_view actionName, bool discardable, const CfDictionary* userData) {
  if (!undoRedoEnabled() || !undoRedoClient_) return;
  // Closed while the state is collected, so that setupUndo called along the way returns early
  // instead of registering an undo step inside this one.
  undoRedoEnabled_ = false;
  undoRedoClient_->prepareUndoState(actionName, discardable, nullptr, userData);
  undoRedoEnabled_ = true;
}

// Collects the same state without registering it; registerUndo can take the result later. On
// failure the dictionary is empty as a reference, not a dictionary without entries.
Ref<CfDictionary> XAudioGenerator::setupUndoDictionary(const CfDictionary* userData) {
  Ref<CfDictionary> d = CfDictionary::make();
  if (!prepareUndoState(*d, nullptr, userData)) {
    ReportError("setupUndoDictionary", kCXErrIErr);
    return {};
  }
  return d;
}

bool XAudioGenerator::registerUndo(const Ref<CfDictionary>& state, std::string_view actionName, bool discardable,
                                   const CfDictionary* userData) {
  return undoRedoClient_ && undoRedoClient_->registerUndoState(state, actionName, discardable, userData);
}

bool XAudioGenerator::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  OSStatus code = 0;
  try {
    Ref<CfDictionary> mine = CfDictionary::make();
    if (prepareCommonRestore(*mine, error, userData)) {
      // The state goes under this class's own name, so other contributors can add theirs to the
      // same dictionary without a clash of keys.
      state.setObject(kClassName, mine);
      // An undo point is taken ahead of a change, so preparing one already marks the source as
      // edited. prepareProjectRestore collects the same values but leaves the mark alone.
      setEdited(true);
      return true;
    }
  } catch (const CXException& e) {
    code = e.GetCode();
    ReportError("XAudioGenerator prepareUndoState - 1", code);
  }
  xundostate::fail(error, code, xundostate::kUnknownError);
  return false;
}

// Redo is a snapshot of the present state in the same form, taken before an undo replaces it.
bool XAudioGenerator::prepareRedoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  return prepareUndoState(state, error, userData);
}

bool XAudioGenerator::doUndoState(const CfDictionary& state, const CfDictionary* userData) {
  // While this is set, fillAudioBuffers gives no frames, so a half-restored state is not heard. It
  // is cleared after the history has been cleaned.
  isUndoing_.store(true, std::memory_order_relaxed);
  // The setters used by the restore would each send a message and might open undo points of their
  // own. Both are off meanwhile, and receivers get a single update afterwards.
  bool was = setAllowBroadcast(false);
  undoRedoEnabled_ = false;
  bool ok = doUndoState(state, nullptr, userData);
  undoRedoEnabled_ = true;
  if (was) setAllowBroadcast(true);
  broadcast(kXAudioGeneratorUpdateAfterUndoCmd,
            userData ? CfRef::retain(const_cast<CfDictionary*>(userData)) : CfRef());
  cleanProcessorHistory();
  isUndoing_.store(false, std::memory_order_relaxed);
  return ok;
}

bool XAudioGenerator::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    const CfDictionary* mine = xundostate::entry(state, kClassName);
    ThrowIf(!mine, kCXErrIErr);
    uint64_t id = xundostate::uinteger64(*mine, kUniqueIDKey);
    uint64_t position = xundostate::uinteger64(*mine, kPositionKey);
    bool ok = doCommonRestore(*mine, error, userData);
    // A state without an identifier leaves the present one in place, since a missing key would
    // otherwise read as a value of its own.
    if (mine->objectForKey(kUniqueIDKey)) uniqueID_ = id;
    // Comes after the restore, so that the limit in setPlaybackPosition is taken from the restored
    // source.
    setPlaybackPosition(position);
    return ok;
  } catch (const CXException& e) {
    ReportError("XAudioGenerator doUndoState - 1", e.GetCode());
    return false;
  }
}

void XAudioGenerator::cleanUndoRedoHistory() {
  // With no steps left to undo, the present state becomes the new starting point and counts as
  // unedited.
  if (undoManager_) undoManager_->removeAllActions();
  setEdited(false);
}

bool XAudioGenerator::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  OSStatus code = 0;
  try {
    Ref<CfDictionary> mine = CfDictionary::make();
    if (prepareCommonRestore(*mine, error, nullptr)) {
      dict.setObject(kClassName, mine);
      return true;
    }
  } catch (const CXException& e) {
    code = e.GetCode();
  }
  ReportError("XAudioGenerator prepareProjectRestore - 1", code ? code : kCXErrIErr);
  xundostate::fail(error, code, xundostate::kUnknownError);
  return false;
}

bool XAudioGenerator::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  bool was = setAllowBroadcast(false);
  bool ok = false;
  try {
    const CfDictionary* mine = xundostate::entry(dict, kClassName);
    if (!mine) {
      ReportError("XAudioGenerator projectRestore", kCXErrIErr);
      if (was) setAllowBroadcast(true);
      xundostate::fail(error, kCXErrIErr, xundostate::kUnknownError);
      return false;
    }
    uint64_t position = xundostate::uinteger64(*mine, kPositionKey);
    // Keeps the restore itself from becoming an undo step. It is switched on again below, after
    // the catch, so a thrown error does not leave undo disabled.
    undoRedoEnabled_ = false;
    ok = doCommonRestore(*mine, error, nullptr);
    Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager();
    // The stored solo state is applied first and then withdrawn unless the settings ask for it;
    // plug-in windows are treated the same way. Without a settings manager solo goes off and the
    // windows are hidden.
    if (!fm || !fm->restoreSoloOnOff()) setSoloMode(false);
    if (!fm || !fm->restorePluginWindows()) hideAllPlugInEditorWindows(true);
    setPlaybackPosition(position);
  } catch (const CXException& e) {
    ReportError("XAudioGenerator projectRestore", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    ok = false;
  }
  undoRedoEnabled_ = true;
  if (was) setAllowBroadcast(true);
  if (ok) {
    // Broadcasting is back on at this point, or the final message would be lost. The chain
    // finishes first, so receivers of this source's message find it ready.
    if (Ref<XAudioSourceChain> chain = sourceChain()) chain->projectRestored();
    projectRestored();
  }
  return ok;
}

void XAudioGenerator::projectRestored() { broadcast(kXAudioGeneratorProjectRestored); }

// Collects the values shared by undo and project states. It changes nothing in the source, and a
// nested envelope or chain that fails makes the whole collection fail rather than leave a gap.
bool XAudioGenerator::prepareCommonRestore(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    state.setObject(kUniqueIDKey, u64Number(uniqueID_));
    state.setObject(kIsOnKey, boolNumber(isON()));
    state.setObject(kFxOnKey, boolNumber(isFxSendOn()));
    state.setObject(kMutedKey, boolNumber(muted()));
    state.setObject(kMonoKey, boolNumber(monoMode()));
    state.setObject(kPanKey, floatNumber(panpot_));
    state.setObject(kSoloKey, boolNumber(soloMode()));
    state.setObject(kPositionKey, u64Number(playbackPosition()));
    uint32_t n = numOfChannels();
    for (uint32_t c = 0; c < n; ++c) {
      state.setObject(indexedKey("ChannelGain", c), floatNumber(channelGain(static_cast<int32_t>(c))));
      state.setObject(indexedKey("ChannelPhase", c), boolNumber(channelPhaseInverted(static_cast<int32_t>(c))));
    }
    for (uint32_t b = 0; b < numOfBusIDs_; ++b)
      state.setObject(indexedKey("PlayOnBusID", b), boolNumber(mustPlayOnAudioBusID(b)));
    Ref<XEnvelope> env = ampEnvelopeRef_;
    // The flag is written in either case, the envelope's state only when there is one, so a reader
    // can tell a missing envelope from a missing entry. The chain below follows the same pattern.
    state.setObject(kEnvKey, boolNumber(static_cast<bool>(env)));
    if (env) {
      Ref<CfDictionary> envState = CfDictionary::make();
      ThrowIf(!env->prepareUndoState(*envState, nullptr, userData), kCXErrAsrt);
      state.setObject(kEnvDataKey, envState);
    }
    state.setObject(kEnvCodeKey, CfNumber::fromInt64(ampEnvelopeChannelCode_, CfNumberType::SInt32));
    Ref<XAudioSourceChain> chain = sourceChain();
    state.setObject(kSendsKey, boolNumber(static_cast<bool>(chain)));
    if (chain) {
      Ref<CfDictionary> chainState = CfDictionary::make();
      ThrowIf(!chain->prepareUndoState(*chainState, nullptr, userData), kCXErrAsrt);
      state.setObject(kSendsDataKey, chainState);
    }
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioGenerator prepareCommonRestore - 1", e.GetCode());
    xundostate::fail(error, e.GetCode(), "Sorry, an internal error happened");
    return false;
  }
}

bool XAudioGenerator::doCommonRestore(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    // Everything is read and checked before anything is applied, so a
    // damaged value leaves the source as it was.
    uint32_t n = numOfChannels();
    bool on = xundostate::boolean(state, kIsOnKey);
    bool fxOn = xundostate::boolean(state, kFxOnKey);
    bool mute = xundostate::boolean(state, kMutedKey);
    bool mono = xundostate::boolean(state, kMonoKey);
    bool solo = xundostate::boolean(state, kSoloKey);
    // Presence is noted apart from the value, because an absent key reads as a number too. Pan,
    // gains, phases and bus flags missing from the state thus keep their present setting.
    bool hasPan = state.objectForKey(kPanKey) != nullptr;
    double pan = xundostate::real(state, kPanKey);
    std::vector<float> gains(n), phases(n);
    std::vector<bool> hasGain(n), hasPhase(n);
    for (uint32_t c = 0; c < n; ++c) {
      std::string gk = indexedKey("ChannelGain", c), pk = indexedKey("ChannelPhase", c);
      hasGain[c] = state.objectForKey(gk) != nullptr;
      hasPhase[c] = state.objectForKey(pk) != nullptr;
      gains[c] = static_cast<float>(xundostate::real(state, gk));
      phases[c] = xundostate::boolean(state, pk) ? 1.0f : 0.0f;
    }
    // The value -1 stands for a bus the state does not mention, next to 0 for off and 1 for on. A
    // state with two buses leaves a third as it is.
    std::vector<int> buses(numOfBusIDs_, -1);
    for (uint32_t b = 0; b < numOfBusIDs_; ++b) {
      std::string k = indexedKey("PlayOnBusID", b);
      if (state.objectForKey(k)) buses[b] = xundostate::boolean(state, k) ? 1 : 0;
    }
    bool hasEnv = xundostate::boolean(state, kEnvKey);
    const CfDictionary* envState = xundostate::entry(state, kEnvDataKey);
    bool hasEnvCode = state.objectForKey(kEnvCodeKey) != nullptr;
    auto envCode = static_cast<int32_t>(xundostate::integer(state, kEnvCodeKey, INT32_MIN, INT32_MAX));
    bool hasChain = xundostate::boolean(state, kSendsKey);
    const CfDictionary* chainState = xundostate::entry(state, kSendsDataKey);

    setIsON(on);
    setMuted(mute);
    setMonoMode(mono);
    setSoloMode(solo);
    // Pan comes before the gains because setPanpot recomputes both gains of a stereo source. The
    // stored gains, which already contain the pan, then overwrite them: 0.4 and 0.8 with pan 0.5
    // come back exactly so.
    if (hasPan) setPanpot(static_cast<float>(pan));
    for (uint32_t c = 0; c < n && chGain_ && chPhase_; ++c) {
      if (hasGain[c]) chGain_[c].store(gains[c], std::memory_order_relaxed);
      if (hasPhase[c]) chPhase_[c].store(phases[c], std::memory_order_relaxed);
    }
    // One signal covers the direct stores above, which go around setChannelGain and its message
    // for each channel.
    noteGainsChanged();
    {
      XLockGuard g(*this);
      for (uint32_t b = 0; b < numOfBusIDs_ && playOnBusID_; ++b)
        if (buses[b] >= 0) playOnBusID_[b].store(static_cast<uint8_t>(buses[b]), std::memory_order_relaxed);
    }
    Ref<XEnvelope> env = ampEnvelopeRef_;
    // The state is put into the existing envelope and none is created for it. A failure here is
    // thrown after the simple values have been applied.
    if (env && hasEnv && envState) ThrowIf(!env->doUndoState(*envState, nullptr, userData), kCXErrAsrt);
    if (hasEnvCode) setAmpEnvelopeChannelCode(envCode);
    Ref<XAudioSourceChain> chain = sourceChain();
    if (hasChain && chain && chainState) ThrowIf(!chain->doUndoState(*chainState, nullptr, userData), kCXErrAsrt);
    // Set after the chain's own restore, so this flag decides whether the chain is on.
    setIsFxSendOn(fxOn);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioGenerator doCommonRestore - 1", e.GetCode());
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

// ---------------------------------------------------------------------------
// Save and close, alerts

int XAudioGenerator::askSaveChanges() {
  // With nothing to save the answer is the same as the Discard button, which canClose takes as
  // permission to close without saving.
  if (!edited()) return kAlertThirdButtonReturn;
  std::string t = title_ ? title_->toUTF8() : std::string();
  std::string message = localized("Save changes to ") + t + " ?";
  // The order of the buttons gives the return values their meaning: first saves, second cancels,
  // third discards. canClose depends on it.
  std::vector<std::string> buttons{localized("Save"), localized("Cancel"), localized("Discard")};
  if (XAlertPresenter* p = XAlertPresenter::Installed()) return p->runAlert(message, "", buttons);
  // With nobody to ask, the answer is to save, so changes are not dropped silently.
  return kAlertFirstButtonReturn;
}

bool XAudioGenerator::canClose(Ref<XError>* error) {
  int r = askSaveChanges();
  // Closing after Save depends on saveChanges: if that fails, the source stays open.
  if (r == kAlertFirstButtonReturn) return saveChanges(error);
  if (r == kAlertSecondButtonReturn) return false;
  return true;
}

bool XAudioGenerator::saveChanges(Ref<XError>*) { return true; }
bool XAudioGenerator::revert() { return true; }

int XAudioGenerator::showAppAlert(std::string_view message, OSStatus code) { return showAppAlert(message, code, ""); }

// Shows a message with a single OK button. Without a presenter it answers as if OK had been
// pressed, so callers need no case of their own.
int XAudioGenerator::showAppAlert(std::string_view message, OSStatus code, std::string_view explanation) {
  std::vector<std::string> buttons{XAlertPresenter::DefaultOKTitle()};
  if (XAlertPresenter* p = XAlertPresenter::Installed())
    return p->runAlert(message, XAlertPresenter::InformativeText(explanation, code), buttons);
  return kAlertFirstButtonReturn;
}

int XAudioGenerator::showUserCancelledAlert() { return showAlert(localized("Operation aborted."), 0, nullptr); }

int XAudioGenerator::showAlert(std::string_view message, OSStatus code, bool* suppressed) {
  return showAlert(message, code, "", suppressed);
}

int XAudioGenerator::showAlert(std::string_view message, OSStatus code, std::string_view explanation,
                               bool* suppressed) {
  return showAlert(message, code, explanation, suppressed, "", "", "", {}, {}, {}, {}, {}, {});
}

// Takes text, code and reason from the error, so its caller need not unpack them.
int XAudioGenerator::showAlert(const XError& error, bool* suppressed) {
  return showAlert(error.localizedDescription(), error.code(), error.localizedFailureReason(), suppressed);
}

int XAudioGenerator::showAlert(std::string_view message, OSStatus code, std::string_view explanation, bool* suppressed,
                               std::string_view okString, std::string_view cancelString, const Action& okAction,
                               const CfRef& okObject) {
  return showAlert(message, code, explanation, suppressed, okString, cancelString, "", okAction, okObject, {}, {}, {},
                   {});
}

int XAudioGenerator::showAlert(std::string_view message, OSStatus code, std::string_view explanation, bool* suppressed,
                               std::string_view okString, std::string_view cancelString, const Action& okAction,
                               const CfRef& okObject, const Action& cancelAction, const CfRef& cancelObject) {
  return showAlert(message, code, explanation, suppressed, okString, cancelString, "", okAction, okObject, cancelAction,
                   cancelObject, {}, {});
}

// The shorter forms end here. It shows the alert, waits for the answer and runs the action that
// belongs to the chosen button on the main thread before returning.
int XAudioGenerator::showAlert(std::string_view message, OSStatus code, std::string_view explanation, bool* suppressed,
                               std::string_view okString, std::string_view cancelString, std::string_view otherString,
                               const Action& okAction, const CfRef& okObject, const Action& cancelAction,
                               const CfRef& cancelObject, const Action& otherAction, const CfRef& otherObject) {
  // An alert the user has switched off counts as answered with OK: its action still runs, so the
  // program takes the same path as with the dialog.
  if (suppressed && *suppressed) {
    // Capturing by reference is sound because the call does not return until the action has run.
    if (okAction) performOnMainThreadAndWait([&]() { okAction(okObject); });
    return kAlertFirstButtonReturn;
  }
  Ref<XError> err = XError::make(code, message);
  std::string description = err->localizedDescription();
  std::vector<std::string> buttons;
  buttons.emplace_back(okString.empty() ? XAlertPresenter::DefaultOKTitle() : std::string(okString));
  // When there is a third button but no cancel text, an empty entry fills the second place.
  // Without it the third button would move up and be reported as a cancel.
  if (!cancelString.empty() || !otherString.empty()) buttons.emplace_back(cancelString);
  if (!otherString.empty()) buttons.emplace_back(otherString);
  std::string informative = XAlertPresenter::InformativeText(explanation, code);
  int r = kAlertFirstButtonReturn;
  bool ticked = false;
  // The tick box is offered only if the caller supplied somewhere to keep the choice. Without a
  // presenter the result stays at the first button, so the OK action runs.
  if (XAlertPresenter* p = XAlertPresenter::Installed())
    r = p->runAlert(description, informative, buttons, suppressed != nullptr, &ticked);
  if (r == kAlertFirstButtonReturn && okAction)
    performOnMainThreadAndWait([&]() { okAction(okObject); });
  else if (r == kAlertSecondButtonReturn && cancelAction)
    performOnMainThreadAndWait([&]() { cancelAction(cancelObject); });
  else if (r == kAlertThirdButtonReturn && otherAction)
    performOnMainThreadAndWait([&]() { otherAction(otherObject); });
  // Sets the caller's flag and never clears it; an unticked box leaves it as it was.
  if (suppressed && ticked) *suppressed = true;
  return r;
}

// ---------------------------------------------------------------------------
// Archive

void XAudioGenerator::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeFloat(kVersionKey, version_);
  uint32_t n = numOfChannels();
  // The channel and bus counts are written as well as the values, since decoding needs them to
  // know how many numbered keys to read.
  coder.encodeInt32(kNumOfChannelsKey, static_cast<int32_t>(n));
  for (uint32_t c = 0; c < n; ++c) {
    coder.encodeFloat(indexedKey("ChannelGain", c), channelGain(static_cast<int32_t>(c)));
    coder.encodeBool(indexedKey("ChannelPhase", c), channelPhaseInverted(static_cast<int32_t>(c)));
  }
  coder.encodeInt32(kNumOfBusIDsKey, static_cast<int32_t>(numOfBusIDs_));
  for (uint32_t b = 0; b < numOfBusIDs_; ++b) coder.encodeBool(indexedKey("PlayOnBusID", b), mustPlayOnAudioBusID(b));
  Ref<XAudioSourceChain> chain = audioSendsManagerRef_;
  // This flag tells decoding whether a chain object follows, so a source saved without one is not
  // taken for a damaged archive.
  coder.encodeBool(kUseSendsKey, static_cast<bool>(chain));
  if (chain) coder.encodeObject(kSendsKey, chain);
  coder.encodeBool(kMutedKey, muted());
  coder.encodeBool(kMonoKey, monoMode());
  coder.encodeBool(kSoloKey, soloMode());
  coder.encodeBool(kIsOnKey, isON());
  coder.encodeInt64(kPositionKey, static_cast<int64_t>(playbackPosition()));
}

// Reads and checks the gains, phases, counts and chain first, then sets the source up with
// defaults and lays the archived values over them. On failure the coder is marked as failed too,
// so the surrounding decode learns of it.
bool XAudioGenerator::decodeWithCoder(KeyedUnarchiver& coder) {
  try {
    int32_t n = coder.decodeInt32ForKey(kNumOfChannelsKey, 0);
    // A damaged archive must not size the real-time buffers.
    ThrowIf(n <= 0 || static_cast<uint32_t>(n) > kMaxNumOfChannels, kCXErrIErr);
    std::vector<float> gains(n);
    std::vector<bool> phases(n);
    for (int32_t c = 0; c < n; ++c) {
      gains[c] = coder.decodeFloatForKey(indexedKey("ChannelGain", c), 1.0f);
      // An infinite gain or one that is not a number would spread through every mix it enters, so
      // the archive is refused.
      ThrowIf(!std::isfinite(gains[c]), kCXErrIErr);
      phases[c] = coder.decodeBoolForKey(indexedKey("ChannelPhase", c), false);
    }
    int32_t archivedBuses = coder.decodeInt32ForKey(kNumOfBusIDsKey, 0);
    ThrowIf(archivedBuses < 0, kCXErrIErr);
    Ref<XAudioSourceChain> chain;
    if (coder.decodeBoolForKey(kUseSendsKey, false)) {
      chain = refCast<XAudioSourceChain>(coder.decodeObject(kSendsKey, {XAudioSourceChain::kChainClassName}));
      ThrowIf(!chain || coder.failed(), kCXErrIErr);
    }
    // This call creates the gain, phase and bus arrays and sets them to their defaults. The stores
    // below need the arrays and would be overwritten if they came before it.
    ThrowIf(!audioGeneratorCommonInit(static_cast<uint32_t>(n)), kCXErrIErr);
    for (int32_t c = 0; c < n; ++c) {
      chGain_[c].store(gains[c]);
      chPhase_[c].store(phases[c] ? 1.0f : 0.0f);
    }
    noteGainsChanged();
    // Reads as many bus flags as both sides know. An archive of eight buses on a setup of four
    // gives four; an archive of two leaves buses 2 and 3 at their initial off.
    uint32_t nb = std::min<uint32_t>(static_cast<uint32_t>(archivedBuses), numOfBusIDs_);
    {
      XLockGuard g(*this);
      for (uint32_t b = 0; b < nb; ++b)
        playOnBusID_[b].store(coder.decodeBoolForKey(indexedKey("PlayOnBusID", b), false) ? 1 : 0);
    }
    if (chain) {
      // A decoded chain did not pass through allocAudioSendManager, so its links to this source
      // are made here, again before it is installed.
      chain->setUndoRedoClientDelegate(this);
      chain->setCurrentSampleRateDelegate(this);
      chain->connectAudioEffectControlsChain(this);
      setAudioSendsManager(chain);
    }
    setMuted(coder.decodeBoolForKey(kMutedKey, false));
    setMonoMode(coder.decodeBoolForKey(kMonoKey, false));
    setSoloMode(coder.decodeBoolForKey(kSoloKey, false));
    // The source is switched on after its mute, mono and solo states are in place. An archive
    // without the key leaves it off.
    setIsON(coder.decodeBoolForKey(kIsOnKey, false));
    setPlaybackPosition(static_cast<uint64_t>(coder.decodeInt64ForKey(kPositionKey, 0)));
    setCanProcessAudio(true);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioGenerator initWithCoder", e.GetCode());
    coder.failWithError("XAudioGenerator: unusable archived values");
    return false;
  }
}

Ref<XAudioGenerator> XAudioGenerator::initWithCoder(KeyedUnarchiver& coder) {
  // The reference takes over the new object as it is. If decoding fails, it goes out of scope and
  // the unfinished source is destroyed, while the caller gets an empty reference.
  Ref<XAudioGenerator> g = Ref<XAudioGenerator>::adopt(new XAudioGenerator(DecodeTag{}));
  if (!g->decodeWithCoder(coder)) return {};
  return g;
}

// Ties the class name to its decoder, so it has to run before an archive containing such a source
// is opened.
void XAudioGenerator::registerArchiveClass() {
  ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
}

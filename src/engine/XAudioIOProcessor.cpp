/*
 * Forms one link of a pull chain in which processors ask a feeder for audio. The plain version
 * passes the caller's buffers through when no feeder is set and gives 0 frames when one is. Gains,
 * balance, bypass and the busy flag are atomics, while the amplifier and delay arrays are replaced
 * under the object's lock. The feeder is held weakly beside a ready-cast pointer, both changed
 * under a small spin lock. Settings travel through an archive or an undo dictionary, and text
 * commands lead to the same setters and history calls that code can use directly.
 */
#include "engine/XAudioIOProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XReceiver.h"
#include "dsp/CAmplifier.h"
#include "dsp/CDigitalDelay.h"
#include "engine/XSetGainMsg.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr const char kEfxBalanceKey[] = "efxBalance";
constexpr const char kEfxBypassKey[] = "efxBypass";
constexpr const char kMidiChannelKey[] = "midiChannel";

void throwIfError(OSStatus s) {
  if (s != 0) ThrowCX(s);
}

// Channel 2 with the stem "inputGain" gives the key "inputGain2". Archive and undo use different
// stems, so their keys are not interchangeable.
std::string indexedKey(const char* stem, uint32_t i) { return std::string(stem) + std::to_string(i); }

// A BOOL or number parameter; false when the parameter is neither.
bool numberParameter(const CfRef& prms, double& value) {
  if (auto* n = dynamic_cast<const CfNumber*>(prms.get())) {
    value = n->doubleValue();
    return true;
  }
  if (auto* b = dynamic_cast<const CfBoolean*>(prms.get())) {
    value = b->value() ? 1.0 : 0.0;
    return true;
  }
  // `value` keeps what the caller put there.
  return false;
}

// Holds an atomic flag for the length of a scope. It waits by spinning, so guarded code must stay
// very short, and it must not be nested on the same flag, or the thread would wait for itself
// forever. The acquire and release pair makes writes of one holder visible to the next.
class SpinGuard {
public:
  explicit SpinGuard(std::atomic_flag& f) : f_(f) {
    while (f_.test_and_set(std::memory_order_acquire)) {}
  }
  ~SpinGuard() { f_.clear(std::memory_order_release); }

private:
  std::atomic_flag& f_;
};

// One set of callbacks serves all processors in the process. Any of them may be empty, so each is
// tested before it is called.
XAudioIOProcessor::MIDIInputHooks gMIDIHooks;

int32_t midiChannelOf(const XController& port) {
  return gMIDIHooks.channel ? gMIDIHooks.channel(port) : XAudioIOProcessor::kAllMidiChannels;
}

}  // namespace

XAudioIOProcessor::XAudioIOProcessor(uint32_t numOfChannels) : XAudioGenerator(numOfChannels) {
  audioIOProcessorCommonInit();
}

// Sets up no gains or amplifiers: decodeProcessorWithCoder runs the common init once the base part
// has been decoded.
XAudioIOProcessor::XAudioIOProcessor(DecodeTag tag) : XAudioGenerator(tag) {}

XAudioIOProcessor::XAudioIOProcessor(uint32_t numOfChannels, Storage storage)
    : XAudioGenerator(numOfChannels, storage) {
  audioIOProcessorCommonInit();
}

XAudioIOProcessor::~XAudioIOProcessor() = default;

// Builds one amplifier and one unity gain per channel in local arrays, then moves them into place
// under the lock. If an amplifier fails to initialise, the members keep their earlier contents and
// the result is false.
bool XAudioIOProcessor::audioIOProcessorCommonInit() {
  try {
    mustCompensateLatency_ = true;
    const uint32_t n = numOfChannels();
    std::vector<std::unique_ptr<CAmplifier>> amps;
    amps.reserve(n);
    for (uint32_t c = 0; c < n; ++c) {
      auto amp = std::make_unique<CAmplifier>();
      throwIfError(amp->Initialize(0.01f, 1));
      amps.push_back(std::move(amp));
    }
    auto gains = std::make_unique<std::atomic<float>[]>(n);
    for (uint32_t c = 0; c < n; ++c) gains[c].store(1.0f);
    {
      XLockGuard g(*this);
      inputAmplifier_ = std::move(amps);
      inputGain_ = std::move(gains);
      // The count changes together with the array it bounds; the loops over inputGain_ rely on the
      // two agreeing.
      numOfInputGains_ = n;
    }
    busy_.store(false);
    efxBalance_.store(1.0f);
    efxBypass_.store(false);
    defaultMidiChannel_ = kAllMidiChannels;
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioIOProcessor commonInit", e.GetCode());
    return false;
  }
}

// ---------------------------------------------------------------------------
// Archive

Ref<XAudioIOProcessor> XAudioIOProcessor::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XAudioIOProcessor> p = Ref<XAudioIOProcessor>::adopt(new XAudioIOProcessor(DecodeTag{}));
  if (!p->decodeProcessorWithCoder(coder)) return {};
  return p;
}

void XAudioIOProcessor::registerArchiveClass() {
  ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
}

bool XAudioIOProcessor::decodeProcessorWithCoder(KeyedUnarchiver& coder) {
  if (!decodeWithCoder(coder)) return false;
  if (!audioIOProcessorCommonInit()) return false;
  try {
    std::vector<float> gains(numOfInputGains_);
    for (uint32_t c = 0; c < numOfInputGains_; ++c) {
      gains[c] = coder.decodeFloatForKey(indexedKey("inputChannelGain", c), 1.0f);
      ThrowIf(!std::isfinite(gains[c]), kCXErrIErr);
    }
    const float balance = coder.decodeFloatForKey(kEfxBalanceKey, 1.0f);
    ThrowIf(!std::isfinite(balance), kCXErrIErr);
    // Stored only after every gain and the balance proved finite, so a NaN or infinity in the
    // archive leaves the gains from the common init in place.
    for (uint32_t c = 0; c < numOfInputGains_; ++c) inputGain_[c].store(gains[c]);
    efxBalance_.store(balance);
    defaultMidiChannel_ = coder.decodeInt32ForKey(kMidiChannelKey, kAllMidiChannels);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioIOProcessor initWithCoder", e.GetCode());
    coder.failWithError("XAudioIOProcessor: unusable archived values");
    return false;
  }
}

void XAudioIOProcessor::encodeWithCoder(KeyedArchiver& coder) const {
  // Bypass is not among the values written, so a decoded processor starts with it off, as the
  // common init sets it.
  XAudioGenerator::encodeWithCoder(coder);
  for (uint32_t c = 0; c < numOfInputGains_; ++c)
    coder.encodeFloat(indexedKey("inputChannelGain", c), inputGain_[c].load());
  coder.encodeFloat(kEfxBalanceKey, efxBalance());
  coder.encodeInt32(kMidiChannelKey, midiInPort_ ? midiChannelOf(*midiInPort_) : kAllMidiChannels);
}

// ---------------------------------------------------------------------------
// Undo

bool XAudioIOProcessor::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  if (!XAudioGenerator::prepareUndoState(state, error, userData)) return false;
  try {
    Ref<CfDictionary> mine = CfDictionary::make();
    ThrowIfNil(mine.get());
    mine->setObject(kEfxBalanceKey, CfNumber::fromDouble(efxBalance(), CfNumberType::Float32));
    mine->setObject(kEfxBypassKey, CfBoolean::from(efxBypass()));
    for (uint32_t c = 0; c < numOfInputGains_; ++c)
      mine->setObject(indexedKey("inputGain", c), CfNumber::fromDouble(inputGain_[c].load(), CfNumberType::Float32));
    mine->setObject(
        kMidiChannelKey,
        CfNumber::fromInt64(midiInPort_ ? midiChannelOf(*midiInPort_) : defaultMidiChannel_, CfNumberType::SInt32));
    // The values sit in a dictionary of their own under the class name, which keeps their keys
    // apart from those the base class puts in `state`.
    state.setObject(kClassName, mine);
    return true;
  } catch (const CXException&) {
    ReportError("XAudioIOProcessor prepareUndoStateSelf", kCXErrIErr);
    xundostate::fail(error, kCXErrIErr, xundostate::kUnknownError);
    return false;
  }
}

bool XAudioIOProcessor::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  if (!XAudioGenerator::doUndoState(state, error, userData)) return false;
  try {
    const CfDictionary* mine = xundostate::entry(state, kClassName);
    // A state without an entry for this class is accepted: the base part is already restored and
    // the values here stay as they are.
    if (!mine) return true;
    // Read everything first: a damaged entry changes nothing.
    std::vector<std::pair<uint32_t, float>> gains;
    for (uint32_t c = 0; c < numOfInputGains_; ++c) {
      const std::string key = indexedKey("inputGain", c);
      // Only channels present in the entry are collected, so a state saved with 2 channels leaves
      // channels 2 and up of a larger processor untouched.
      if (mine->objectForKey(key)) gains.emplace_back(c, static_cast<float>(xundostate::real(*mine, key)));
    }
    const bool hasBalance = mine->objectForKey(kEfxBalanceKey) != nullptr;
    const float balance = static_cast<float>(xundostate::real(*mine, kEfxBalanceKey));
    const bool bypass = xundostate::boolean(*mine, kEfxBypassKey);
    const bool hasChannel = mine->objectForKey(kMidiChannelKey) != nullptr;
    const int64_t channel = xundostate::integer(*mine, kMidiChannelKey, INT32_MIN, INT32_MAX);
    if (hasBalance) setEfxBalance(balance);
    setEfxBypass(bypass);
    for (const auto& [c, g] : gains) inputGain_[c].store(g);
    // The channel belongs to the port, so it is restored only while one is open.
    if (midiInPort_ && hasChannel && gMIDIHooks.setChannel)
      gMIDIHooks.setChannel(*midiInPort_, static_cast<int32_t>(channel));
    return true;
  } catch (const CXException&) {
    ReportError("XAudioIOProcessor doUndoState", kCXErrIErr);
    xundostate::fail(error, kCXErrIErr, xundostate::kUnknownError);
    return false;
  }
}

// ---------------------------------------------------------------------------
// Gains, balance, bypass

void XAudioIOProcessor::dispose() {
  // Signs out before the base is disposed, because the MIDI receiver has this object as its
  // delegate.
  if (isItSignedToMIDIIn()) unsignToMIDIIn();
  XAudioGenerator::dispose();
}

float XAudioIOProcessor::inputChannelGain(int32_t channel) const {
  // An unknown channel reads as silence, 0, and not as unity gain. The sign is tested before the
  // cast to unsigned.
  if (!inputGain_ || channel < 0 || static_cast<uint32_t>(channel) >= numOfInputGains_) return 0.0f;
  return inputGain_[channel].load(std::memory_order_relaxed);
}

OSStatus XAudioIOProcessor::doSetInputChannelGain(const XSetGainMsg* msg) {
  if (!msg || !inputGain_) return kCXErrNilP;
  const int32_t channel = msg->channelID();
  const float gain = msg->channelGain();
  // A negative channel means all of them: with 2 channels, -1 and gain 0.5 set both to 0.5,
  // channel 1 sets the second alone, and channel 2 returns kCXErrParam.
  if (channel < 0) {
    for (uint32_t c = 0; c < numOfInputGains_; ++c) inputGain_[c].store(gain, std::memory_order_relaxed);
    return 0;
  }
  if (static_cast<uint32_t>(channel) >= numOfInputGains_) return kCXErrParam;
  inputGain_[channel].store(gain, std::memory_order_relaxed);
  return 0;
}

// Stores the value as given; the limits of 0 to 1 are applied in doSetExfBalance, which the
// balance command uses.
void XAudioIOProcessor::setEfxBalance(float balance) { efxBalance_.store(balance, std::memory_order_relaxed); }

OSStatus XAudioIOProcessor::doSetExfBalance(float balance) {
  // NaN would pass a plain clamp and reach the audio thread.
  if (std::isnan(balance)) balance = 0.0f;
  // So 1.7 becomes 1, -0.2 becomes 0, and NaN, replaced above, ends as 0.
  setEfxBalance(std::clamp(balance, 0.0f, 1.0f));
  return 0;
}

bool XAudioIOProcessor::willProcessAudioBuffers() const { return isON() && !efxBypass(); }

// Measured on a block of 512 frames: an answer of 1024 gives 2.0, and an answer of 512 gives 1.0.
double XAudioIOProcessor::IORatio() const { return static_cast<double>(numOfFramesToGive(512)) / 512.0; }

OSStatus XAudioIOProcessor::renderWholeRange(uint64_t, const RangeReader&, const RangeWriter&) {
  // Only processors that answer rendersWholeRange are asked.
  return kCXErrIErr;
}

// ---------------------------------------------------------------------------
// Pull interface

CfRef XAudioIOProcessor::sampleGiver() const {
  // The guard keeps setSampleGiver from swapping the weak reference while it is being locked. The
  // result is a strong reference, empty once the feeder is gone.
  SpinGuard g(giverGuard_);
  return sampleGiver_.lock();
}

XSampleGiver* XAudioIOProcessor::sampleGiver(CfRef& keep) const {
  SpinGuard g(giverGuard_);
  keep = sampleGiver_.lock();
  // The returned pointer owns nothing; the caller must hold `keep` for as long as it uses it. When
  // the feeder has died the cached pointer is stale, which is why a failed lock yields null.
  return keep ? sampleGiverCast_.load(std::memory_order_relaxed) : nullptr;
}

XSampleGiver* XAudioIOProcessor::sampleGiver(CfRef& keep, XSampleGiver* asker) const {
  // A feeder asking about itself is alive during its own call, so it gets its pointer back without
  // the spin lock or a new reference. `keep` is then left untouched.
  if (asker && asker == sampleGiverCast_.load(std::memory_order_acquire)) return asker;
  return sampleGiver(keep);
}

void XAudioIOProcessor::setSampleGiver(const CfRef& giver) {
  XSampleGiver* cast = asSampleGiver(giver);
  // Built before the guard and declared outside its scope: after the swap it holds the old
  // reference, which is thus released once the spin lock is free. An object that is no sample
  // giver clears the feeder.
  WeakRef<CfObject> next(cast ? giver.get() : nullptr);
  {
    SpinGuard g(giverGuard_);
    std::swap(sampleGiver_, next);
    sampleGiverCast_.store(cast, std::memory_order_release);
    // Tells that a feeder was set, not that it still lives; XSampleGiverGive reads it without
    // taking the guard.
    hasSampleGiver_.store(static_cast<bool>(asSampleGiver(giver)), std::memory_order_release);
  }
}

Ref<CfObject> XAudioIOProcessor::XSampleGiverFeeder() { return sampleGiver(); }

uint32_t XAudioIOProcessor::XSampleGiverNumOfRequiredFrames(XSampleGiver*) {
  // Converts the latency by the I/O ratio and drops the fraction: a latency of 256 at ratio 2.0
  // needs 512 frames. Zero latency returns early, without asking for the ratio.
  const uint32_t latency = IOLatency();
  return latency == 0 ? 0 : static_cast<uint32_t>(static_cast<double>(latency) * IORatio());
}

// Adds this link's need to the running total and passes it up to the feeder: 100 frames so far and
// 512 here send 612 on. Without a living feeder the answer is 0, whatever the total was.
uint32_t XAudioIOProcessor::XSampleGiverTotNumOfRequiredFrames(XSampleGiver*, uint32_t prevFrames) {
  CfRef giver = sampleGiver();
  XSampleGiver* g = asSampleGiver(giver);
  if (!g) return 0;
  return g->XSampleGiverTotNumOfRequiredFrames(this, prevFrames + XSampleGiverNumOfRequiredFrames(this));
}

uint32_t XAudioIOProcessor::XSampleGiverGive(XSampleGiver*, float* const*, uint32_t, uint32_t frames, uint64_t, bool) {
  // A plain processor has nothing of its own: without a feeder the audio
  // already in the buffers passes unchanged.
  const uint32_t got = hasSampleGiver_.load(std::memory_order_acquire) ? 0 : frames;
  setXSampleGiverLastNumOfFramesIGot(got);
  return got;
}

uint32_t XAudioIOProcessor::XSampleGiverGiveTail(XSampleGiver*, float* const*, uint32_t, uint32_t, uint64_t, bool) {
  setXSampleGiverLastNumOfFramesIGot(0);
  return 0;
}

void XAudioIOProcessor::XSampleGiverPreFill(XSampleGiver*, uint64_t position) {
  // Only a link that needs no extra frames passes the pre-fill on to its feeder. The position is
  // recorded in both cases.
  if (XSampleGiverNumOfRequiredFrames(this) == 0) {
    CfRef giver = sampleGiver();
    if (XSampleGiver* g = asSampleGiver(giver)) g->XSampleGiverPreFill(this, position);
  }
  setXSampleGiverLastOffsetValue(position);
}

// ---------------------------------------------------------------------------
// Processing entry points

uint32_t XAudioIOProcessor::processAudioBuffers(uint64_t position, float* const* inBufferArray,
                                                float* const* outBufferArray, uint32_t numOfChannels,
                                                uint32_t numOfFrames, bool accumulate, bool asyncAccess) {
  if (!inBufferArray || !outBufferArray) return 0;
  // The giver works in the input buffers themselves and may return fewer frames than asked; only
  // that many are copied or mixed below, and the rest of each output stays as it was.
  const uint32_t got = XSampleGiverGive(this, inBufferArray, numOfChannels, numOfFrames, position, asyncAccess);
  for (uint32_t c = 0; c < numOfChannels; ++c) {
    const float* in = inBufferArray[c];
    float* out = outBufferArray[c];
    // A missing channel buffer skips that channel alone; the frame count returned does not change.
    if (!in || !out) continue;
    if (accumulate) {
      for (uint32_t i = 0; i < got; ++i) out[i] += in[i];
    } else if (in != out) {
      // When input and output are the same buffer the audio is already in place. Buffers that
      // differ must not overlap, since memcpy does not allow it.
      std::memcpy(out, in, sizeof(float) * got);
    }
  }
  return got;
}

uint32_t XAudioIOProcessor::processAudioBuffersSync(float* const* inBufferArray, float* const* outBufferArray,
                                                    uint32_t numOfChannels, uint32_t numOfFrames, bool accumulate) {
  // One start position serves both the processing and the advance, and the advance gets the frames
  // delivered: with 512 asked and 300 given, it is told 300.
  const uint64_t from = currentPosition();
  const uint32_t got =
      processAudioBuffers(from, inBufferArray, outBufferArray, numOfChannels, numOfFrames, accumulate, false);
  advanceCurrentPosition(from, got);
  return got;
}

uint32_t XAudioIOProcessor::processAudioBuffersASync(float* const* inBufferArray, float* const* outBufferArray,
                                                     uint32_t numOfChannels, uint32_t numOfFrames, bool accumulate) {
  const uint64_t from = currentPosition();
  const uint32_t got =
      processAudioBuffers(from, inBufferArray, outBufferArray, numOfChannels, numOfFrames, accumulate, true);
  // Same steps as the synchronous version; just the asynchronous flag passed down differs.
  advanceCurrentPosition(from, got);
  return got;
}

// ---------------------------------------------------------------------------
// Latency delay lines

OSStatus XAudioIOProcessor::allocateIOLatencyDelay(uint32_t numOfFrames) {
  try {
    // The old lines go first, before the new length is checked, so a failed call, even one with 0
    // frames, leaves no delay at all.
    deallocateIOLatencyDelay();
    ThrowIf(numOfFrames == 0, kCXErrParam);
    XLockGuard g(*this);
    const uint32_t n = numOfChannels();
    ThrowIf(n == 0, kCXErrAsrt);
    std::vector<std::unique_ptr<CDigitalDelay>> lines;
    lines.reserve(n);
    for (uint32_t c = 0; c < n; ++c) {
      auto line = std::make_unique<CDigitalDelay>();
      throwIfError(line->Initialize(static_cast<double>(numOfFrames), numOfFrames, 0.0, 0.5));
      lines.push_back(std::move(line));
    }
    // Installed only when every channel's line has initialised, so delay_ holds either a full set
    // or none.
    delay_ = std::move(lines);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioIOProcessor allocateIOLatencyDelay", e.GetCode());
    return e.GetCode();
  }
}

void XAudioIOProcessor::deallocateIOLatencyDelay() {
  XLockGuard g(*this);
  delay_.clear();
}

bool XAudioIOProcessor::hasIOLatencyDelay() const {
  // The lock guard needs a non-const object, though the query changes no delay data.
  auto* self = const_cast<XAudioIOProcessor*>(this);
  XLockGuard g(*self);
  return !delay_.empty();
}

OSStatus XAudioIOProcessor::processIOLatencyDelay(float* const*, float* const*, uint32_t, uint32_t) { return 0; }

// ---------------------------------------------------------------------------
// Offline processing and history

OSStatus XAudioIOProcessor::cleanProcessorHistory() {
  // History is not cleared while an offline run holds the busy flag.
  if (busyDuringOfflineProcessing()) return kXAudioIOProcessorBusyErr;
  const OSStatus status = XAudioGenerator::cleanProcessorHistory();
  // The lines and amplifiers are cleared even if the base reported an error; its status is what
  // the caller gets.
  XLockGuard g(*this);
  for (auto& line : delay_) line->ClearHistory();
  for (auto& amp : inputAmplifier_) amp->ClearHistory();
  return status;
}

OSStatus XAudioIOProcessor::doStartOfflineProcessing() {
  bool expected = false;
  // Test and set happen in one atomic step, so of two simultaneous starts one gets 0 and the other
  // the busy error.
  if (!busy_.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return kXAudioIOProcessorBusyErr;
  return 0;
}

OSStatus XAudioIOProcessor::doEndOfflineProcessing() {
  // Frees the flag without checking for a start, so an extra end also returns 0.
  busy_.store(false, std::memory_order_release);
  return 0;
}

void XAudioIOProcessor::savePresetToDictionary(CfDictionary&) {
  SystemLog("WARNING savePresetToDictionary NOT implemented.");
}

bool XAudioIOProcessor::loadPresetFromDictionary(const CfDictionary&) {
  SystemLog("WARNING loadPresetFromDictionary NOT implemented.");
  return true;
}

// ---------------------------------------------------------------------------
// MIDI input

void XAudioIOProcessor::InstallMIDIInputHooks(const MIDIInputHooks& hooks) { gMIDIHooks = hooks; }

OSStatus XAudioIOProcessor::signToMIDIIn() {
  try {
    // Signing in again first drops the old port, so two calls do not leave two receivers. If the
    // old port will not close, the error is returned and the old connection stays.
    OSStatus s = unsignToMIDIIn();
    throwIfError(s);
    // Having no open hook, or no port from it, counts as success: the result is 0 and midiInPort_
    // stays empty.
    if (!gMIDIHooks.open) return 0;
    Ref<XController> port = gMIDIHooks.open();
    if (!port) return 0;
    Ref<XReceiver> receiver = makeRef<XReceiver>();
    ThrowIfNil(receiver.get());
    receiver->setDelegate(static_cast<XReceiverDelegate*>(this));
    throwIfError(port->addReceiver(receiver));
    // Members are set last, so a failed addReceiver leaves the processor signed out.
    midiInPort_ = port;
    midiReceiver_ = receiver;
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioIOProcessor signToMIDIIn", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioIOProcessor::unsignToMIDIIn() {
  if (!midiInPort_) return 0;
  if (gMIDIHooks.close) {
    // A close error returns before anything is released, so port and receiver remain set and the
    // call can be repeated.
    const OSStatus s = gMIDIHooks.close(*midiInPort_);
    if (s != 0) return s;
  }
  if (midiReceiver_) midiInPort_->removeReceiver(midiReceiver_);
  midiReceiver_ = Ref<XReceiver>();
  midiInPort_ = Ref<XController>();
  return 0;
}

int32_t XAudioIOProcessor::midiInChannel() const {
  return midiInPort_ ? midiChannelOf(*midiInPort_) : kAllMidiChannels;
}

void XAudioIOProcessor::setMidiInChannel(int32_t channel) {
  // Without an open port the channel is dropped, not remembered for a later sign-in.
  if (midiInPort_ && gMIDIHooks.setChannel) gMIDIHooks.setChannel(*midiInPort_, channel);
}

int32_t XAudioIOProcessor::midiDeviceIndex() const {
  // With no port or no hook the answer is 0, the same value an index of 0 would give.
  return midiInPort_ && gMIDIHooks.deviceIndex ? gMIDIHooks.deviceIndex(*midiInPort_) : 0;
}

void XAudioIOProcessor::setMidiDeviceIndex(int32_t index) {
  if (midiInPort_ && gMIDIHooks.setDeviceIndex) gMIDIHooks.setDeviceIndex(*midiInPort_, index);
}

OSStatus XAudioIOProcessor::listenToMessageFromController(const CfRef&, std::string_view, const CfRef&) { return 0; }

// ---------------------------------------------------------------------------
// Commands

OSStatus XAudioIOProcessor::doCommandSelf(const CfRef& sender, std::string_view message, const CfRef& prms) {
  try {
    if (message == kXAudioIOProcessorSetInputGainCmd) {
      // A parameter of another type is no error here: the message matches none of the later tests
      // and goes on to the base class. The balance and bypass commands treat unsuitable parameters
      // the same way.
      if (auto* msg = dynamic_cast<const XSetGainMsg*>(prms.get())) {
        throwIfError(doSetInputChannelGain(msg));
        return 0;
      }
    }
    if (message == kXAudioIOProcessorClearProcessorHistoryCmd) {
      throwIfError(cleanProcessorHistory());
      return 0;
    }
    double value = 0;
    if (message == kXAudioIOProcessorSetExfBalanceCmd && numberParameter(prms, value)) {
      return doSetExfBalance(static_cast<float>(value));
    }
    if (message == kXAudioIOProcessorSetEffectBypassCmd && numberParameter(prms, value)) {
      setEfxBypass(value != 0.0);
      // Switching bypass on clears the history, so old audio in the delay lines does not sound
      // when the effect returns. The command's result is ignored: bypass takes effect even if
      // clearing is refused as busy.
      if (efxBypass()) doCommand(kXAudioIOProcessorClearProcessorHistoryCmd);
      return 0;
    }
    if (message == kXAudioIOProcessorResetBeforeOffLineCmd) {
      throwIfError(doResetBeforeOffLine());
      return 0;
    }
    if (message == kXAudioIOProcessorStartOfflineCmd) {
      throwIfError(doStartOfflineProcessing());
      return 0;
    }
    if (message == kXAudioIOProcessorEndOfflineCmd) return doEndOfflineProcessing();
  } catch (const CXException& e) {
    ReportError("XAudioIOProcessor doCommandSelf", e.GetCode());
    return e.GetCode();
  }
  return XAudioGenerator::doCommandSelf(sender, message, prms);
}

// ---------------------------------------------------------------------------
// Channel modes

int32_t XAudioIOProcessor::mixMode(uint32_t numOfChannels, uint32_t numOfOutputChannels, int32_t channelCode) {
  // Sources with fewer than 2 channels ignore the channel code: one output gives 4, two give 5,
  // any other count gives 6.
  if (numOfChannels < 2) {
    if (numOfOutputChannels == 1) return 4;
    if (numOfOutputChannels == 2) return 5;
    return 6;
  }
  // The code picks one channel of the source. Code 0 gives mode 0 for one output and 1 for two;
  // code 1 gives 2 and 3.
  if (channelCode == 0 || channelCode == 1) {
    if (numOfOutputChannels == 1) return channelCode == 0 ? 0 : 2;
    if (numOfOutputChannels == 2) return channelCode == 0 ? 1 : 3;
    return 6;
  }
  // Any other code keeps both channels: mode 7 marks that they go to a single output, and 6 asks
  // for no special handling.
  return numOfOutputChannels == 1 ? 7 : 6;
}

OSStatus XAudioIOProcessor::processInputBufferByMixMode(float* const* bufferArray, uint32_t numOfChannels,
                                                        uint32_t numOfFrames, int32_t mixMode) {
  try {
    ThrowIfNil(bufferArray);
    // Modes 6 and 7 keep the two channels as they are, and a mono buffer has no second channel to
    // fill.
    if (numOfChannels < 2 || mixMode > 5 || mixMode < 0) return 0;
    ThrowIfNil(bufferArray[0]);
    ThrowIfNil(bufferArray[1]);
    switch (mixMode) {
      // These modes copy channel 0 over channel 1; the default, reached by 2 and 3 alone, copies
      // the other way. Both channels then carry the chosen one.
      case 0:
      case 1:
      case 4:
      case 5: std::memmove(bufferArray[1], bufferArray[0], sizeof(float) * numOfFrames); break;
      default: std::memmove(bufferArray[0], bufferArray[1], sizeof(float) * numOfFrames); break;
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioIOProcessor processInputBufferByMixMode", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioIOProcessor::processOutputBufferByMixMode(float* const* bufferArray, uint32_t numOfChannels,
                                                         uint32_t numOfFrames, int32_t mixMode) {
  try {
    ThrowIfNil(bufferArray);
    if (numOfChannels < 2) return 0;
    // These four are the modes that mixMode gives for a single output; in any other mode the
    // buffers stay unchanged.
    if (mixMode != 0 && mixMode != 2 && mixMode != 4 && mixMode != 7) return 0;
    ThrowIfNil(bufferArray[0]);
    ThrowIfNil(bufferArray[1]);
    float* l = bufferArray[0];
    const float* r = bufferArray[1];
    // The mean goes to channel 0 and channel 1 is left alone: 0.8 and 0.2 give 0.5. Halving keeps
    // two full-scale channels within full scale, and two equal channels, as after the input step,
    // keep their level.
    for (uint32_t i = 0; i < numOfFrames; ++i) l[i] = (l[i] + r[i]) * 0.5f;
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioIOProcessor processOutputBufferByMixMode", e.GetCode());
    return e.GetCode();
  }
}

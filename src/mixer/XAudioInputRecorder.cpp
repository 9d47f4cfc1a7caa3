/*
 * Turns a live device input into a recorded take and a monitor signal. In each cycle
 * fillOutputAudioBuffers pulls frames from the XAudioInput, sends them through the insert chain,
 * then applies mono mode, gain, metering, file writing and muting in that order. The XSampleGiver
 * methods serve the same input to pull clients without the chain. Both paths work under the
 * object's lock, as does a sample-rate change. Decoding restores the base recorder first, then the
 * input, then the insert chain, and leaves the input turned on as the constructor does.
 */
#include "mixer/XAudioInputRecorder.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/XNumericalUtilities.h"
#include "effects/XAudioSendsManager.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioInput.h"
#include "editing/XMasterTransport.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

constexpr const char kAudioInputKey[] = "audioInput";
// One process-wide setting, read while a recorder is being decoded. Changing it affects later
// restores, not recorders that already exist.
std::atomic<bool> gMutedOnProjectRestore{true};

}  // namespace

bool XAudioInputRecorder::audioInputRecoderMutedOnProjectRestore() { return gMutedOnProjectRestore.load(); }
void XAudioInputRecorder::setAudioInputRecoderMutedOnProjectRestore(bool muted) { gMutedOnProjectRestore.store(muted); }

XAudioInputRecorder::XAudioInputRecorder(uint32_t numOfChannels, uint32_t numOfSendEfx)
    : XAudioFileRecorder(numOfChannels) {
  setTitle(CfString::fromUTF8("InputRec"));
  audioInput_ = makeRef<XAudioInput>(numOfChannels, 0);
  audioInput_->doCommand(kXAudioGeneratorTurnON);
  if (numOfSendEfx != 0) {
    initAudioSendsManager(numOfSendEfx);
    setUpInsertChain();
  }
  setSampleRate(XAudioDriver::currentOutputSampleRate());
  setSyncMode(1);
}

XAudioInputRecorder::~XAudioInputRecorder() = default;

Ref<XAudioInput> XAudioInputRecorder::audioInput() const { return audioInput_; }

// Returns early when there is no sends manager, so the decoder can call it whether or not the
// archive brought one.
void XAudioInputRecorder::setUpInsertChain() {
  Ref<XAudioSendsManager> chain = audioSendsManager();
  if (!chain) return;
  chain->connectAudioEffectControlsChain(this);
  chain->setAllowRealTimeFXs(true);
  chain->setMustCompensateLatency(false);
  chain->doCommand(kXAudioGeneratorTurnON);
}

void XAudioInputRecorder::dispose() {
  // Switched off first, so a cycle starting after this leaves fillOutputAudioBuffers at its isON
  // test.
  setIsON(false);
  if (audioInput_) audioInput_->dispose();
  XAudioFileRecorder::dispose();
}

bool XAudioInputRecorder::isValidMasterTransport(const XAudioTransportUser* sender) const {
  return sender && sender == XMasterTransport::masterTransport().get();
}

void XAudioInputRecorder::outSampleRateDidChange(const CfRef& sender) {
  XAudioFileRecorder::outSampleRateDidChange(sender);
  const double rate = XAudioDriver::currentOutputSampleRate();
  if (rate > 0 && rate != sampleRate()) {
    // Held so the rate cannot change in the middle of a cycle; a cycle that meets the lock gives
    // no frames instead of waiting.
    XLockGuard g(*this);
    setSampleRate(rate);
  }
}

// ---------------------------------------------------------------------------
// The pipeline

uint32_t XAudioInputRecorder::fillOutputAudioBuffers(uint64_t position, uint32_t frames, float rate) {
  setNumOfFramesIntoOutputBuffers(0);
  if (!isON()) {
    resetVMeterLevels();
    return 0;
  }
  // Never wait on the audio thread: a recorder busy elsewhere gives nothing this cycle.
  if (!tryLock()) return 0;
  uint32_t got = 0;
  XAudioInput* input = audioInput_.get();
  float* const* out = outputAudioBuffers();
  const uint32_t ch = numOfChannels();
  if (input && out && numOfAudioBuffers() >= ch) {
    // Asking 1024 frames of 512-frame buffers processes at most 512; the caller learns the real
    // number from the return value.
    frames = std::min(frames, audioBufferSize());
    const uint32_t read = input->fillOutputAudioBuffers(position, frames, rate);
    numOfFramesIntoInputBuffers_.store(read, std::memory_order_relaxed);
    // From here on the chain's answer counts, not the input's: mono, gain, meters and file all
    // cover got frames, and zero skips them.
    got = giveThroughChain(out, ch, read, frames);
    if (got != 0) {
      if (monoMode()) XNumericalUtilities::applyMonoMode(out, ch, got, monoGain());
      // Gain comes before the meters and the file, so both carry the level after gain.
      applyGain(out, ch, got);
      setLastVMeterLevels(out, ch, got);
      writeToAudioFile(out, ch, got);
      // The monitor is silent while muted; the take above is not.
      if (muted())
        for (uint32_t c = 0; c < ch; ++c) std::memset(out[c], 0, sizeof(float) * got);
    }
    setNumOfFramesIntoOutputBuffers(got);
  }
  unlock();
  return got;
}

void XAudioInputRecorder::XSampleGiverPreFill(XSampleGiver*, uint64_t) {}

uint32_t XAudioInputRecorder::XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames,
                                               uint64_t, bool async) {
  if (!lockForGive(async)) return 0;
  if (buffers) {
    const uint32_t ch = std::min(channels, numOfChannels());
    const uint32_t got = audioInput_ ? audioInput_->fillAudioBuffers(buffers, ch, frames, false) : 0;
    // With 512 frames asked and 300 got, samples 300 to 511 are cleared; with no input, got is 0
    // and the whole buffer becomes silence.
    for (uint32_t c = 0; c < ch; ++c)
      if (buffers[c] && got < frames) std::memset(buffers[c] + got, 0, sizeof(float) * (frames - got));
  }
  unlock();
  setXSampleGiverLastNumOfFramesIGot(frames);
  return frames;
}

uint32_t XAudioInputRecorder::XSampleGiverGiveTail(XSampleGiver*, float* const* buffers, uint32_t channels,
                                                   uint32_t frames, uint64_t, bool) {
  if (buffers) XNumericalUtilities::zeroBufferArray(buffers, channels, frames);
  return frames;
}

uint32_t XAudioInputRecorder::XSampleGiverNumOfRequiredFrames(XSampleGiver*) { return 0; }
uint32_t XAudioInputRecorder::XSampleGiverTotNumOfRequiredFrames(XSampleGiver*, uint32_t prev) { return prev; }
Ref<CfObject> XAudioInputRecorder::XSampleGiverFeeder() { return {}; }

// ---------------------------------------------------------------------------
// Archive

void XAudioInputRecorder::encodeWithCoder(KeyedArchiver& coder) const {
  XAudioFileRecorder::encodeWithCoder(coder);
  coder.encodeObject(kAudioInputKey, audioInput_);
}

bool XAudioInputRecorder::decodeInputRecorderWithCoder(KeyedUnarchiver& coder) {
  if (!decodeRecorderWithCoder(coder)) return false;
  numOfFramesIntoInputBuffers_.store(0);
  // Runs after the base decode, so it overrides a restored unmuted state; with the setting off,
  // the mute state stays as decoded.
  if (audioInputRecoderMutedOnProjectRestore()) setMuted(true);
  setSampleRate(XAudioDriver::currentOutputSampleRate());
  CfRef input = coder.containsObjectForKey(kAudioInputKey)
                    ? coder.decodeObject(kAudioInputKey, {XAudioInput::kClassName})
                    : CfRef();
  // A missing key or an object of another class gives null here, and a fresh input takes its place
  // below.
  audioInput_ = Ref<XAudioInput>::retain(dynamic_cast<XAudioInput*>(input.get()));
  if (!audioInput_) audioInput_ = makeRef<XAudioInput>(numOfChannels(), 0);
  audioInput_->setMuted(false);
  audioInput_->doCommand(kXAudioGeneratorTurnON);
  setUpInsertChain();
  setSyncMode(1);
  // The fresh input does not hide a decoding error: a failed coder still makes initWithCoder
  // return null.
  return !coder.failed();
}

Ref<XAudioInputRecorder> XAudioInputRecorder::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XAudioInputRecorder> r = Ref<XAudioInputRecorder>::adopt(new XAudioInputRecorder(DecodeTag{}));
  if (!r->decodeInputRecorderWithCoder(coder)) return {};
  return r;
}

void XAudioInputRecorder::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    XAudioTransportUser::registerArchiveClass();
    XAudioInput::registerArchiveClass();
    XAudioSendsManager::registerArchiveClass();
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}

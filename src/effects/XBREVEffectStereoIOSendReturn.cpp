/*
 * Sends the slot's signal out to external gear and puts the live input's signal in its place.
 * processAudioBuffersSelf copies the incoming buffers to the send block, then overwrites them with
 * what the private input delivers; the private output bus calls fillOutputAudioBuffers, which
 * plays that block. newBufferReady_ links the two: storing a block sets it and playing the block
 * clears it. Both only try sendLock_, so neither waits in the device callback, while dispose and
 * the accessors take it outright.
 */
#include "effects/XBREVEffectStereoIOSendReturn.h"

#include <algorithm>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAudioBufferUser.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "core/XNumericalUtilities.h"
#include "engine/XAudioInput.h"
#include "engine/XAudioInputManager.h"
#include "engine/XAudioOutputManager.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"

namespace {
constexpr const char kInputSettingsKey[] = "inputSettings";
constexpr const char kOutputSettingsKey[] = "outputSettings";
constexpr const char kChannelGainLKey[] = "channelGainL";
constexpr const char kChannelGainRKey[] = "channelGainR";
constexpr const char kMuteInputKey[] = "muteInput";
constexpr const char kMuteOutputKey[] = "muteOutput";
constexpr const char kRestoreFailed[] =
    "Sorry, it was not possible to restore the External Audio Send&Return settings.";

// One suppression for the input's and the output's restore alerts, for the run.
std::atomic<bool> gRestoreAlertsSuppressed{false};

// A missing key and a value of another type both give the fallback.
double numberOr(const CfDictionary& d, const char* key, double otherwise) {
  auto* n = dynamic_cast<CfNumber*>(d.objectForKey(key));
  return n ? n->doubleValue() : otherwise;
}

// Accepts a boolean or a number, where nonzero is true; anything else reads as false.
bool flagOf(const CfDictionary& d, const char* key) {
  if (auto* b = dynamic_cast<CfBoolean*>(d.objectForKey(key))) return b->value();
  return numberOr(d, key, 0.0) != 0.0;
}
}  // namespace

bool XBREVEffectStereoIOSendReturn::restoreAlertsSuppressed() { return gRestoreAlertsSuppressed.load(); }
void XBREVEffectStereoIOSendReturn::setRestoreAlertsSuppressed(bool s) { gRestoreAlertsSuppressed.store(s); }

XBREVEffectStereoIOSendReturn::XBREVEffectStereoIOSendReturn(uint32_t numOfChannels) : XBREVEffect(numOfChannels) {
  try {
    // The send block, preallocated so the device callback never allocates.
    sendChannels_ = std::max<uint32_t>(this->numOfChannels(), 2);
    auto helper = makeRef<XAudioBufferUser>(1, sendChannels_, kSendFrames);
    // A raw pointer into the helper's buffers: it is valid only as long as they are, and nothing
    // here frees it.
    sendBlock_ = helper->audioBuffersByID(0);
    ThrowIf(!sendBlock_, kCXErrMemFull);
    setAudioBufferHelper(helper);

    audioInput_ = makeRef<XAudioInput>(numOfChannels, 0);
    audioInput_->doCommand(kXAudioGeneratorTurnON);
    // The input runs from the start but is silent until setMuteInput(false).
    audioInput_->setMuted(true);

    audioOutputManager_ = makeRef<XAudioOutputManager>(numOfChannels);
    ThrowIf(!audioOutputManager_->isUsable(), kCXErrMemFull);
    // From here on the bus can call fillOutputAudioBuffers; dispose takes the effect off again.
    audioOutputManager_->addAudioGenerator(this);
    // Without a driver the bus stays out of the device cycle; that is told, not fatal.
    if (const OSStatus status = audioOutputManager_->signInAudioDriver(); status != 0)
      ReportError("[XBREVEffectStereoIOSendReturn::Initialize]", status);
  } catch (const CXException& e) {
    // Construction still completes. If the send block or the input could not be made, the
    // processing finds a null pointer and returns 0 frames.
    ReportError("[XBREVEffectStereoIOSendReturn::Initialize]", e.GetCode());
  }
  setEffectID(kClassName);
}

XBREVEffectStereoIOSendReturn::~XBREVEffectStereoIOSendReturn() = default;

// Returns its own reference, taken under the lock, so the caller's object stays alive even if
// dispose lets go of the member meanwhile. The cast is needed because sendLock_ is not mutable.
Ref<XAudioOutputManager> XBREVEffectStereoIOSendReturn::audioOutputManager() const {
  std::lock_guard<std::mutex> g(const_cast<std::mutex&>(sendLock_));
  return audioOutputManager_;
}

Ref<XAudioInput> XBREVEffectStereoIOSendReturn::audioInput() const {
  std::lock_guard<std::mutex> g(const_cast<std::mutex&>(sendLock_));
  return audioInput_;
}

void XBREVEffectStereoIOSendReturn::setMuteInput(bool mute) {
  if (Ref<XAudioInput> input = audioInput()) input->setMuted(mute);
}

bool XBREVEffectStereoIOSendReturn::muteInput() const {
  Ref<XAudioInput> input = audioInput();
  // Without an input, as after dispose, the return counts as muted.
  return input ? input->muted() : true;
}

uint32_t XBREVEffectStereoIOSendReturn::processAudioBuffersSelf(float* const* buffers, uint32_t channels,
                                                                uint32_t framesIn, uint32_t framesOut, uint32_t) {
  if (framesIn != framesOut) return 0;
  std::unique_lock<std::mutex> g(sendLock_, std::try_to_lock);
  // Returns 0 frames when the lock is busy or setup failed; no send is stored for this cycle.
  if (!g.owns_lock() || !audioInput_ || !sendBlock_) return 0;
  const uint32_t ch = std::min(numOfChannels(), channels);
  const uint32_t n = std::min(framesOut, kSendFrames);
  // The send must be copied first, because the input is then read into the same buffers. One call
  // handles at most kSendFrames: 10000 frames asked for become 8192.
  XNumericalUtilities::copyBufferArray(buffers, sendBlock_, std::min(ch, sendChannels_), n, false);
  const uint32_t got = std::min(
      n, audioInput_->fillAudioBuffers(currentPosition(), buffers, ch, n, static_cast<float>(sampleRate()), false));
  // What the input did not deliver is silence, never the send left in place.
  if (got < n) XNumericalUtilities::zeroBufferArray(buffers, ch, n - got, got);
  // Set even when the input delivered nothing, since the send is complete either way. The return
  // value counts the input's frames: with 512 asked for and 500 delivered, frames 500 ... 511 are
  // zeroed and 500 is returned.
  newBufferReady_.store(true, std::memory_order_release);
  return got;
}

uint32_t XBREVEffectStereoIOSendReturn::fillOutputAudioBuffers(uint64_t, uint32_t frames, float) {
  // Reset first, so each early return leaves an output count of 0.
  setNumOfFramesIntoOutputBuffers(0);
  if (!isON() || !newBufferReady()) {
    resetVMeterLevels();
    return 0;
  }
  std::unique_lock<std::mutex> g(sendLock_, std::try_to_lock);
  // The ready flag stays set here, so a later cycle can still play the block.
  if (!g.owns_lock()) return 0;
  const uint32_t n = std::min({frames, audioBufferSize(), kSendFrames});
  const uint32_t ch = std::min(numOfChannels(), sendChannels_);
  float* const* out = outputAudioBuffers();
  XNumericalUtilities::copyBufferArray(sendBlock_, out, ch, n, false);
  // Cleared under the lock, so a stored block is played at most once and a newer one cannot be
  // marked as played by mistake.
  newBufferReady_.store(false, std::memory_order_release);
  setNumOfFramesIntoOutputBuffers(n);
  // Gain and mono mode work on the output copy; the send block keeps the signal as it was stored.
  applyGain(out, ch, n);
  if (monoMode()) {
    Ref<XFrameworkManager> fw = XFrameworkManager::defaultXFrameworkManager();
    XNumericalUtilities::applyMonoMode(out, ch, n, fw ? fw->multiToMonoAudioBufferChGain() : 0.0f);
  }
  // Metered before the mute is applied, so the meters go on showing the send while the output is
  // silent.
  setLastVMeterLevels(out, ch, n);
  if (muteOutput()) XNumericalUtilities::zeroBufferArray(out, ch, n);
  return numOfFramesIntoOutputBuffers();
}

void XBREVEffectStereoIOSendReturn::currentEffectPresetSelf(CfDictionary& preset) {
  Ref<XAudioInput> input = audioInput();
  Ref<XAudioOutputManager> bus = audioOutputManager();
  Ref<CfDictionary> scratch = CfDictionary::make();
  if (input && input->audioInputManager()) input->audioInputManager()->saveCurrentSettings(*scratch);
  // The key is written even without an input, then with an empty dictionary.
  preset.setObject(kInputSettingsKey, scratch->mutableCopy());
  scratch = CfDictionary::make();
  if (bus) bus->saveCurrentSettings(*scratch);
  preset.setObject(kOutputSettingsKey, scratch->mutableCopy());
  preset.setObject(kChannelGainLKey, CfNumber::fromDouble(channelGain(0)));
  preset.setObject(kChannelGainRKey, CfNumber::fromDouble(channelGain(1)));
  preset.setObject(kMuteInputKey, CfBoolean::from(muteInput()));
  preset.setObject(kMuteOutputKey, CfBoolean::from(muteOutput()));
}

// The alert gets a plain bool it can set, and the result is stored for the process. If the user
// suppresses the input's alert, a failure of the output right after it shows none.
void XBREVEffectStereoIOSendReturn::showRestoreFailure(const Ref<XError>& error) {
  bool suppressed = gRestoreAlertsSuppressed.load();
  if (suppressed) return;
  if (error)
    showAlert(*error, &suppressed);
  else
    showAlert(kRestoreFailed, kCXErrIErr, &suppressed);
  gRestoreAlertsSuppressed.store(suppressed);
}

OSStatus XBREVEffectStereoIOSendReturn::setCurrentEffectPresetSelf(const CfDictionary& preset) {
  Ref<XAudioInput> input = audioInput();
  Ref<XAudioOutputManager> bus = audioOutputManager();
  // Input and output are restored independently: a missing or failing part does not stop the rest,
  // and the method returns 0 in either case.
  if (auto* settings = dynamic_cast<CfDictionary*>(preset.objectForKey(kInputSettingsKey));
      settings && input && input->audioInputManager()) {
    Ref<XError> error;
    if (!input->audioInputManager()->restoreCurrentSettings(*settings, &error)) showRestoreFailure(error);
  }
  if (auto* settings = dynamic_cast<CfDictionary*>(preset.objectForKey(kOutputSettingsKey)); settings && bus) {
    Ref<XError> error;
    if (!bus->restoreCurrentSettings(*settings, &error)) showRestoreFailure(error);
  }
  // Gains the preset lacks become 0.0, not the present ones.
  setChannelGain(0, float(numberOr(preset, kChannelGainLKey, 0.0)));
  setChannelGain(1, float(numberOr(preset, kChannelGainRKey, 0.0)));
  setMuteOutput(flagOf(preset, kMuteOutputKey));
  // The return's mute stays as it is: a preset never opens the input.
  notifyBREVEffectParameterChanged();
  return 0;
}

void XBREVEffectStereoIOSendReturn::dispose() {
  XBREVEffect::dispose();
  Ref<XAudioInput> input;
  Ref<XAudioOutputManager> bus;
  {
    // The lock is held only while the references are moved out. The disposal below then runs
    // without it, so the device callback is not shut out for that time.
    std::lock_guard<std::mutex> g(sendLock_);
    input = std::move(audioInput_);
    bus = std::move(audioOutputManager_);
  }
  if (input) input->dispose();
  if (bus) {
    // Taken off the bus before the bus is disposed, so it no longer calls into this effect.
    bus->removeAudioGenerator(this);
    bus->dispose();
  }
}

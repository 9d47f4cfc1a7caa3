/*
 * Mixes a list of audio generators into one bus and delivers the result to the output device's
 * channels. In each cycle the sources render, are gathered in the mix buffers, pass through the
 * source chain if it has work, and then get gain, optional mono and clipping before the channel
 * map sends them to device buffers. Other methods change the source list, the map and the buffers
 * under the bus lock, which the audio side only tries to take. The map is saved together with the
 * device's model UID and is restored when that model is found. dispose takes the bus out of
 * service before it frees anything.
 */
#include "engine/XAudioOutputManager.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerKeys.h"
#include "core/XNumericalUtilities.h"
#include "engine/XAudioSourceChain.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr const char kOutputModelUIDKey[] = "outputModelUID";
constexpr const char kOutputDeviceNameKey[] = "outputDeviceName";
constexpr const char kNumOfOutputChannelsKey[] = "numOfOutputChannels";
constexpr const char kChRedirectionKey[] = "chRedirection";
constexpr const char kRestoreFailedText[] = "Sorry, it is not possible to restore the saved output device settings.";
constexpr OSStatus kRestoreFailedCode = FourCharCode("AOMi");

}  // namespace

// ---------------------------------------------------------------------------
// Construction and end of life

XAudioOutputManager::XAudioOutputManager(uint32_t numOfChannels, uint32_t numOfSendEfx, int32_t busID)
    : XAudioIOManager(numOfChannels) {
  try {
    if (numOfChannels == 0) SystemLog("WARNING: [XAudioOutputManager init] calling init with numOfChannels = 0");
    busID_ = busID;
    audioGeneratorList_.clear();
    // This step fails for a bus with no channels. The throw then skips the sends, the observer and
    // the switch to on, and the error is reported without leaving the constructor.
    OSStatus err = allocateOtherBuffers();
    ThrowIf(err != 0, err);
    if (numOfSendEfx != 0) {
      initAudioSendsManager(numOfSendEfx);
      if (Ref<XAudioSourceChain> chain = sourceChain()) {
        // The bus pushes its mix into the chain, so the chain feeds itself.
        chain->connectAudioEffectControlsChain(chain.get());
        chain->setMustCompensateLatency(false);
        chain->setAllowRealTimeFXs(true);
        chain->doCommand(kXAudioGeneratorTurnON);
      }
    }
    refreshMonoGain();
    // The callback holds a weak reference, so the registration does not keep the bus alive, and a
    // notification that comes after its end does nothing.
    NotificationCenter::defaultCenter().addObserver(this, kMultiToMonoAudioBufferChGainKey, nullptr,
                                                    [self = WeakRef<XAudioOutputManager>(this)](const Notification&) {
                                                      if (Ref<XAudioOutputManager> s = self.lock())
                                                        s->refreshMonoGain();
                                                    });
    setIsON(true);
  } catch (const CXException& e) {
    ReportError("XAudioOutputManager init", e.GetCode());
  } catch (const std::bad_alloc&) {
    ReportError("XAudioOutputManager init", kCXErrMemFull);
  }
}

Ref<XAudioOutputManager> XAudioOutputManager::create(uint32_t numOfChannels, uint32_t numOfSendEfx, int32_t busID) {
  Ref<XAudioOutputManager> bus = makeRef<XAudioOutputManager>(numOfChannels, numOfSendEfx, busID);
  // The constructor reports its errors instead of throwing them, so a half-built bus has to be
  // caught here. Callers get an empty reference and must check for it.
  if (!bus->isUsable()) return {};
  return bus;
}

XAudioOutputManager::~XAudioOutputManager() {
  // Observers are removed before the buffers go, so that no further gain notification is addressed
  // to a bus being taken apart.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  XLockGuard g(*this);
  outAudioChannelID_.reset();
  redirectionBufferArray_.reset();
  dummyBuffer_.reset();
}

// The gain is cached in an atomic so that the mix can read it without a lock or a call to the
// framework manager. If there is no manager, the previous value stays.
void XAudioOutputManager::refreshMonoGain() {
  if (Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager())
    monoGain_.store(fm->multiToMonoAudioBufferChGain(), std::memory_order_relaxed);
}

OSStatus XAudioOutputManager::allocateOtherBuffers() {
  deallocateOtherBuffers();
  try {
    {
      XLockGuard g(*this);
      const uint32_t ch = numOfChannels();
      const uint32_t size = audioBufferSize();
      ThrowIf(ch == 0 || size == 0, kCXErrAsrt);
      // All three blocks are made before a member is assigned. If one allocation fails, the bus
      // keeps the empty state left by deallocateOtherBuffers rather than a partial set.
      auto dummy = std::make_unique<float[]>(size);
      auto redirection = std::make_unique<float*[]>(ch);
      auto map = std::make_unique<int32_t[]>(ch);
      for (uint32_t i = 0; i < ch; ++i) {
        // Until a cycle sets real targets, each channel points at the dummy buffer and is mapped
        // to -1, meaning no output.
        redirection[i] = dummy.get();
        map[i] = -1;
      }
      dummyBuffer_ = std::move(dummy);
      redirectionBufferArray_ = std::move(redirection);
      outAudioChannelID_ = std::move(map);
      dummySize_ = size;
      mapSize_ = ch;
    }
    // This runs after the lock's scope has ended, because it announces the change. It replaces the
    // -1 entries with the default map.
    resetIORedirection();
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioOutputManager allocateBuffers", e.GetCode());
    return e.GetCode();
  } catch (const std::bad_alloc&) {
    ReportError("XAudioOutputManager allocateBuffers", kCXErrMemFull);
    return kCXErrMemFull;
  }
}

OSStatus XAudioOutputManager::deallocateOtherBuffers() {
  XLockGuard g(*this);
  outAudioChannelID_.reset();
  redirectionBufferArray_.reset();
  dummyBuffer_.reset();
  // The sizes drop to 0 with the buffers, since the mix, redirectOutputTo and outputRedirection
  // check them before they touch the arrays.
  mapSize_ = 0;
  dummySize_ = 0;
  return 0;
}

void XAudioOutputManager::dispose() {
  // The order matters: the bus goes silent and leaves the driver first, then gives up its sources,
  // and its buffers go after that, so that a running cycle does not lose them early.
  setIsON(false);
  signOutAudioDriver();
  // The sources are swapped into a local list and released after the lock is dropped, so that
  // their destructors do not run while the bus is locked.
  std::vector<Ref<XAudioGenerator>> dropped;
  {
    XLockGuard g(*this);
    dropped.swap(audioGeneratorList_);
  }
  dropped.clear();
  deallocateOtherBuffers();
  XAudioGenerator::dispose();
}

// ---------------------------------------------------------------------------
// Driver

OSStatus XAudioOutputManager::signInAudioDriver() {
  if (signedToAudioDriver()) return 0;
  try {
    Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
    ThrowIf(!driver, kCXErrNilP);
    OSStatus err = driver->addAudioOutputManager(Ref<XAudioOutputManager>::retain(this));
    // A refusal throws before the bus is marked as signed in, so a later call tries again instead
    // of returning early.
    ThrowIf(err != 0, err);
    setSignedToAudioDriver(true);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioOutputManager signInAudioDriver", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioOutputManager::signOutAudioDriver() {
  if (!signedToAudioDriver()) return 0;
  try {
    if (Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver()) {
      driver->removeAudioOutputManager(Ref<XAudioOutputManager>::retain(this));
      setSignedToAudioDriver(false);
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioOutputManager signOutAudioDriver", e.GetCode());
    return e.GetCode();
  }
}

uint32_t XAudioOutputManager::outputLatency() const {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  return driver ? driver->outputLatency() : 0;
}

void XAudioOutputManager::outSampleRateDidChange(const CfRef& sender) {
  // The chain follows only the current driver's rate. The base class is told in either case,
  // whoever the sender is.
  if (isCurrentDriver(sender)) {
    if (Ref<XAudioSourceChain> chain = sourceChain()) {
      const double rate = XAudioDriver::currentOutputSampleRate();
      XLockGuard g(*this);
      chain->setSampleRate(rate);
    }
  }
  XAudioIOManager::outSampleRateDidChange(sender);
}

void XAudioOutputManager::audioDriverSwitchToDevice(const CfRef& sender) {
  // The new device may have fewer channels, which would leave map entries pointing past its end,
  // so the map is rebuilt from its channel count.
  if (isCurrentDriver(sender)) resetIORedirection();
}

// ---------------------------------------------------------------------------
// Sources

OSStatus XAudioOutputManager::addAudioGenerator(XAudioGenerator* source) {
  if (!source) return 0;
  try {
    // A slot that comes to play as a source: its buffers are made first.
    source->makeSourceStorage();
    XLockGuard g(*this);
    // Duplicates are not filtered. A source added twice has two entries and is visited twice in
    // each pass of the mix, while removeAudioGenerator takes out both.
    audioGeneratorList_.push_back(Ref<XAudioGenerator>::retain(source));
    return 0;
  } catch (const std::bad_alloc&) {
    ReportError("XAudioOutputManager addAudioGenerator", kCXErrMemFull);
    return kCXErrMemFull;
  }
}

OSStatus XAudioOutputManager::removeAudioGenerator(XAudioGenerator* source) {
  if (!source) {
    ReportError("XAudioOutputManager removeAudioGenerator", kCXErrParam);
    return kCXErrParam;
  }
  std::vector<Ref<XAudioGenerator>> dropped;
  {
    XLockGuard g(*this);
    // A stable partition keeps the remaining sources in order and gathers the matching entries at
    // the end. Removing B from A, B, C, B leaves A, C. A source that is not in the list changes
    // nothing, and the call still returns 0.
    auto it = std::stable_partition(audioGeneratorList_.begin(), audioGeneratorList_.end(),
                                    [source](const Ref<XAudioGenerator>& s) { return s.get() != source; });
    dropped.assign(std::make_move_iterator(it), std::make_move_iterator(audioGeneratorList_.end()));
    audioGeneratorList_.erase(it, audioGeneratorList_.end());
  }
  // A source whose last reference this was goes away outside the bus lock.
  dropped.clear();
  return 0;
}

// Returns a copy whose references keep the sources alive, so a caller can walk it without the lock
// while the bus's own list changes.
std::vector<Ref<XAudioGenerator>> XAudioOutputManager::audioGeneratorList() const {
  XLockGuard g(const_cast<XAudioOutputManager&>(*this));
  return audioGeneratorList_;
}

// ---------------------------------------------------------------------------
// Channel map

OSStatus XAudioOutputManager::redirectOutputTo(uint32_t busChannel, int32_t newOutputID) {
  OSStatus status = 0;
  try {
    XLockGuard g(*this);
    ThrowIf(!outAudioChannelID_, kCXErrNilP);
    ThrowIf(busChannel >= numOfChannels() || busChannel >= mapSize_, kCXErrParam);
    // An ID that is too large is lowered to the last device channel instead of being refused: with
    // two channels, 5 becomes 1. Negative IDs pass through and mean no output, and with no
    // channels the result is -1 or lower.
    outAudioChannelID_[busChannel] = std::min(newOutputID, driverChannelCount(false) - 1);
  } catch (const CXException& e) {
    ReportError("XAudioOutputManager redirectOutputTo", e.GetCode());
    status = e.GetCode();
  }
  announceChange(kXRedirectIOCmd, true);
  return status;
}

OSStatus XAudioOutputManager::resetIORedirection() {
  const int32_t n = driverChannelCount(false);
  uint32_t ch = 0;
  {
    XLockGuard g(*this);
    ch = outAudioChannelID_ ? mapSize_ : 0;
    // Bus channels beyond the device's last one share it. Four bus channels on a stereo device
    // become 0, 1, 1, 1.
    for (uint32_t i = 0; i < ch; ++i) outAudioChannelID_[i] = n == 0 ? 0 : std::min(static_cast<int32_t>(i), n - 1);
  }
  // The assigned outputs override the first two entries. redirectOutputTo takes the lock itself
  // and announces each change, so it is called after the block above has released the lock.
  if (ch != 0 && XAudioDriver::useDefaultAssignedOutputs()) {
    redirectOutputTo(0, XAudioDriver::defaultAssignedOutputL());
    if (ch != 1) redirectOutputTo(1, XAudioDriver::defaultAssignedOutputR());
  }
  announceChange(kXResetIOManagerCmd, false);
  return 0;
}

int32_t XAudioOutputManager::outputRedirection(uint32_t busChannel) const {
  XLockGuard g(const_cast<XAudioOutputManager&>(*this));
  if (!outAudioChannelID_ || busChannel >= numOfChannels() || busChannel >= mapSize_) return -1;
  return outAudioChannelID_[busChannel];
}

// ---------------------------------------------------------------------------
// Saved settings and project restore

void XAudioOutputManager::saveCurrentSettings(CfDictionary& dict) {
  Ref<CfDictionary> mine = CfDictionary::make();
  if (Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver()) {
    // When no output device is open, the settings describe the system's default device instead.
    const AudioObjectID id =
        driver->outputAudioDevice() ? driver->outputAudioDeviceID() : driver->defaultOutputAudioDeviceID();
    const std::string uid = driver->modelUIDByAudioDeviceID(id);
    if (!uid.empty()) mine->setObject(kOutputModelUIDKey, CfString::fromUTF8(uid));
    if (Ref<XAudioDevice> device = driver->audioDeviceByID(id))
      mine->setObject(kOutputDeviceNameKey, CfString::fromUTF8(device->deviceName()));
  }
  const uint32_t ch = numOfChannels();
  mine->setObject(kNumOfOutputChannelsKey, CfNumber::fromInt64(ch));
  Ref<CfArray> map = CfArray::make();
  // Each entry is read through outputRedirection, which locks for that one read and yields -1
  // where the map has no entry.
  for (uint32_t i = 0; i < ch; ++i) map->appendObject(CfNumber::fromInt64(outputRedirection(i)));
  mine->setObject(kChRedirectionKey, map);
  dict.setObject(kClassName, mine);
}

bool XAudioOutputManager::restoreCurrentSettings(const CfDictionary& dict, Ref<XError>* error) {
  std::string savedName;
  try {
    const CfDictionary* mine = xundostate::entry(dict, kClassName);
    // If the dictionary has no entry for this class, the method ends here, with the map and the
    // error left as they were.
    if (!mine) return false;
    Ref<CfString> uid = xundostate::text(*mine, kOutputModelUIDKey);
    if (Ref<CfString> name = xundostate::text(*mine, kOutputDeviceNameKey)) savedName = name->toUTF8();
    std::vector<int32_t> saved;
    if (CfObject* o = mine->objectForKey(kChRedirectionKey)) {
      auto* array = dynamic_cast<CfArray*>(o);
      ThrowIf(!array, kCXErrIErr);
      for (size_t k = 0; k < array->count(); ++k) saved.push_back(channelMapValue(array->objectAt(k)));
    }
    Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
    const std::string uidText = uid ? uid->toUTF8() : std::string();
    // The model UID decides whether the settings apply. The saved name serves the error text
    // alone.
    if (driver && uid && driver->audioDeviceByModelUID(false, &uidText)) {
      // Channels the device lacks are set to -1 before the call, because redirectOutputTo would
      // otherwise lower them to the last channel. On a stereo device a saved 5 would end up on
      // channel 1, on top of what plays there.
      const int32_t last = driverChannelCount(false) - 1;
      for (size_t k = 0; k < saved.size(); ++k)
        redirectOutputTo(static_cast<uint32_t>(k), saved[k] > last ? -1 : saved[k]);
      return true;
    }
  } catch (const CXException& e) {
    ReportError("XAudioOutputManager restoreCurrentSettings", e.GetCode());
  }
  if (error) *error = XError::make(kRestoreFailedCode, restoreFailureText(kRestoreFailedText, savedName));
  // The saved map could not be applied in full, so the bus returns to the default one for the
  // present device.
  resetIORedirection();
  return false;
}

bool XAudioOutputManager::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  OSStatus code = 0;
  try {
    Ref<CfDictionary> mine = CfDictionary::make();
    // The settings go into the inner dictionary under the class name, and that dictionary is then
    // stored in dict under the same name. projectRestore relies on this nesting: it opens the
    // outer entry, and restoreCurrentSettings opens the inner one.
    saveCurrentSettings(*mine);
    if (XAudioIOManager::prepareProjectRestore(*mine, error)) {
      dict.setObject(kClassName, mine);
      return true;
    }
  } catch (const CXException& e) {
    code = e.GetCode();
    ReportError("XAudioOutputManager prepareProjectRestore", code);
  }
  xundostate::fail(error, code, xundostate::kUnknownError);
  return false;
}

bool XAudioOutputManager::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  const CfDictionary* mine = nullptr;
  try {
    mine = xundostate::entry(dict, kClassName);
  } catch (const CXException&) {
    mine = nullptr;
  }
  if (!mine) {
    ReportError("XAudioOutputManager projectRestore", kCXErrIErr);
    return false;
  }
  // The settings are restored even if the base class fails, so a problem there does not cost the
  // user the channel map. Success needs both.
  const bool baseOK = XAudioIOManager::projectRestore(*mine, error);
  if (Ref<XAudioSourceChain> chain = sourceChain()) chain->setAllowRealTimeFXs(true);
  const bool settingsOK = restoreCurrentSettings(*mine, error);
  return baseOK && settingsOK;
}

// ---------------------------------------------------------------------------
// The mix

uint32_t XAudioOutputManager::fillOutAudioBuffers(uint64_t currentOutputPosition, float* const* bufferArray,
                                                  uint32_t numOfDeviceChannels, uint32_t numOfRequestedFrames,
                                                  float sampleRate) {
  if (!isON()) return 0;
  // The main thread holds the bus lock only for short changes; a cycle that
  // meets one delivers nothing rather than wait on the audio thread.
  if (!tryLock()) return 0;
  uint32_t result = 0;
  bool addedToDevice = false;
  uint32_t frames = numOfRequestedFrames;
  try {
    if (audioBufferSize() < frames) {
      frames = audioBufferSize();
      noteDeferredLog(kLogTooManyFrames);
    }
    // The dummy buffer has its own recorded size, and it is cleared and written for the full frame
    // count, so the count must not exceed that either.
    frames = std::min(frames, dummySize_);
    const uint32_t ch = numOfChannels();
    float* const* mix = inputAudioBuffers();
    float* const* chainOut = outputAudioBuffers();
    if (!dummyBuffer_ || !outAudioChannelID_ || mapSize_ < ch || numOfAudioBuffers() < ch || !mix) {
      unlock();
      return 0;
    }
    const uint32_t bus = static_cast<uint32_t>(busID_);
    CfObject* self = static_cast<XAudioGenerator*>(this);

    // The first pass has each source for this bus render into its own output buffers. Collecting
    // them is left to a second pass, which skips a source that has no frames ready.
    for (const Ref<XAudioGenerator>& s : audioGeneratorList_)
      if (s->mustPlayOnAudioBusID(self, bus))
        s->fillOutputAudioBuffers(self, currentOutputPosition, frames, sampleRate);

    std::memset(dummyBuffer_.get(), 0, sizeof(float) * frames);
    for (uint32_t i = 0; i < ch; ++i) {
      // A channel without a usable target is sent to the dummy buffer, so the copy below needs no
      // special case. With two device channels, the map entries -1 and 2 both end there, as do all
      // channels when bufferArray is null.
      const int32_t t = outAudioChannelID_[i];
      float* target = nullptr;
      if (bufferArray && t >= 0 && static_cast<uint32_t>(t) < numOfDeviceChannels) target = bufferArray[t];
      redirectionBufferArray_[i] = target ? target : dummyBuffer_.get();
    }
    // The mix buffers still hold the previous cycle. Without clearing, a bus with no sounding
    // source would repeat that block.
    for (uint32_t c = 0; c < ch; ++c) std::memset(mix[c], 0, sizeof(float) * frames);

    for (const Ref<XAudioGenerator>& s : audioGeneratorList_)
      if (s->mustPlayOnAudioBusID(self, bus) && s->hasFramesIntoOutputBuffers(self))
        s->fillAudioBuffers(self, mix, ch, frames, true);

    // signal names the buffers holding the current result: the mix itself, or the chain's output
    // once the chain has processed it.
    float* const* signal = mix;
    Ref<XAudioSourceChain> chain = sourceChain();
    if (chain && chain->willProcessAudioBuffers()) {
      chain->processAudioBuffersASync(mix, chainOut, ch, frames, false);
      signal = chainOut;
    }

    // Muting is tested after the sources and the chain have run, so they keep advancing while
    // muted. The device buffers are not touched and the cycle reports 0 frames.
    if (muted()) {
      resetVMeterLevels();
      result = 0;
    } else {
      // Clipping comes after gain and mono, since both can change the levels. The meters are set
      // from the clipped signal, so they show what was sent.
      applyGain(signal, ch, frames);
      if (monoMode()) XNumericalUtilities::applyMonoMode(signal, ch, frames, monoGain_.load(std::memory_order_relaxed));
      XNumericalUtilities::clipSignalArray(signal, ch, frames);
      // Set before the copy, so that an exception in the copy or the meters still reports the
      // frames; the device buffers may already hold part of them.
      addedToDevice = true;
      XNumericalUtilities::copyBufferArray(signal, redirectionBufferArray_.get(), ch, frames, true);
      setLastVMeterLevels(signal, ch, frames);
      result = frames;
    }
  } catch (...) {
    // Catching everything keeps an exception from leaving the cycle with the bus lock held. Only a
    // bit is noted here, and writeDeferredLog turns it into a report.
    noteDeferredLog(kLogMixFailed);
    result = addedToDevice ? frames : 0;
  }
  unlock();
  return result;
}

void XAudioOutputManager::writeDeferredLog(uint32_t bits) {
  if (bits & kLogTooManyFrames) SystemLog("ERROR in [XAudioOutputManager fillOutAudioBuffers]: TOO MANY FRAMES");
  if (bits & kLogMixFailed) ReportError("XAudioOutputManager fillOutAudioBuffers", kCXErrIErr);
}

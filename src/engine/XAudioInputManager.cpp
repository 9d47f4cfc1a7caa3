/*
 * Moves live input samples from the audio driver to a reader through two banks of per-channel
 * buffers. The writer fills the banks in turn and records the newest in currInputBufferToReadID_;
 * the reader copies from that bank, picking a source for each requested channel from the channel
 * map. Signing in sizes the banks to the driver's channel count and registers the manager; signing
 * out turns it off and removes it. Banks, map and sizes are replaced together under the spin
 * guard, while allocation stays outside it. The map can be saved and is put back when the saved
 * device is recognised.
 */
#include "engine/XAudioInputManager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"

namespace {

// These strings are part of the saved format. restoreCurrentSettings looks entries up by the
// constants saveCurrentSettings writes with, so altering one hides that entry in settings already
// saved.
constexpr const char kVersionKey[] = "Version";
constexpr const char kInputAudioDeviceIDKey[] = "inputAudioDeviceID";
constexpr const char kDeviceNameKey[] = "deviceName";
constexpr const char kInputModelUIDKey[] = "inputModelUID";
constexpr const char kChRedirectionKey[] = "chRedirection";
constexpr const char kNumOfInputChannelsKey[] = "numOfInputChannels";
constexpr const char kRestoreFailedText[] = "Sorry, it is not possible to restore the saved input device settings.";
constexpr OSStatus kRestoreFailedCode = FourCharCode("AIMi");

}  // namespace

// The acquire here pairs with the release in the destructor, so a new holder sees what the last
// one wrote. The first 1024 failed tries spin; later ones yield so that a preempted holder can
// run. The guard is not re-entrant: code holding it must not call a getter that takes it, such as
// currentInputPosition().
XAudioInputManager::SpinGuard::SpinGuard(std::atomic_flag& f) noexcept : flag_(f) {
  // The other side holds the guard for one block copy at most.
  for (uint32_t spins = 0; flag_.test_and_set(std::memory_order_acquire); ++spins)
    if (spins >= 1024) std::this_thread::yield();
}

// ---------------------------------------------------------------------------
// Construction and buffers

XAudioInputManager::XAudioInputManager(uint32_t numOfChannels) : XAudioIOManager(numOfChannels) {
  allocateBuffers(kInputBufferFrames);
}

XAudioInputManager::~XAudioInputManager() {
  // A manager still signed in is held by the driver, so it cannot end here;
  // only the buffers are left.
  deallocateBuffers();
}

// The raw pointers in array1 and array2 survive the swap, because they point at heap blocks whose
// owners move along in storage. Setting the read ID to 0 marks both banks as unwritten, so the
// reader delivers nothing until the writer has stored a block.
void XAudioInputManager::installStore(Store& next, uint32_t numOfDeviceChannels, uint32_t frames) {
  SpinGuard g(exclusion_);
  std::swap(store_, next);
  inputNumOfChannels_.store(numOfDeviceChannels, std::memory_order_relaxed);
  inputAudioBufferSize_.store(frames, std::memory_order_relaxed);
  currInputBufferToReadID_ = 0;
}

OSStatus XAudioInputManager::allocateBuffers(uint32_t numOfFrames) {
  // Emptying the store first means a failure further down leaves zero channels and no banks, a
  // state in which the writer and the reader return at once.
  deallocateBuffers();
  int32_t left = 0, right = 1;
  uint32_t n = 0;
  try {
    XLockGuard lock(*this);
    Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
    ThrowIf(!driver, kCXErrNilP);
    n = driver->numOfInputChannels();
    Store next;
    if (n == 0) {
      // Without input channels there are no banks, but the map keeps two entries, both routed to
      // nothing.
      next.map = {-1, -1};
      installStore(next, 0, 0);
    } else {
      ThrowIf(numOfFrames == 0, kCXErrParam);
      next.storage.reserve(2 * n);
      // One list owns both banks, zero-filled by make_unique. With n = 2, blocks 0 and 1 become
      // array1 and blocks 2 and 3 become array2, and the map starts as {0, 1}.
      for (uint32_t k = 0; k < 2 * n; ++k) next.storage.push_back(std::make_unique<float[]>(numOfFrames));
      for (uint32_t c = 0; c < n; ++c) {
        next.array1.push_back(next.storage[c].get());
        next.array2.push_back(next.storage[n + c].get());
        next.map.push_back(static_cast<int32_t>(c));
      }
      installStore(next, n, numOfFrames);
      // The -1 presets let a channel the driver does not supply fall back to the defaults, 0 for
      // left and 1 for right.
      int32_t l = -1, r = -1;
      driver->preferredStereoChannels(driver->inputAudioDeviceID(), true, l, r);
      if (l >= 0) left = l;
      if (r >= 0) right = r;
    }
  } catch (const CXException& e) {
    ReportError("XAudioInputManager allocateBuffers", e.GetCode());
    return e.GetCode();
  } catch (const std::bad_alloc&) {
    ReportError("XAudioInputManager allocateBuffers", kCXErrMemFull);
    return kCXErrMemFull;
  }
  // The redirects announce themselves, so they run once the lock is released.
  if (n > 0 && XAudioDriver::useDefaultAssignedInputs()) {
    redirectInputTo(0, left);
    if (n != 1) redirectInputTo(1, right);
  }
  return 0;
}

OSStatus XAudioInputManager::deallocateBuffers() {
  // The old store is declared outside the lock's scope, so its memory is freed after both the
  // guard and the lock are released.
  Store old;
  {
    XLockGuard lock(*this);
    installStore(old, 0, 0);
  }
  return 0;
}

OSStatus XAudioInputManager::cleanProcessorHistory() {
  {
    // The store only changes under the manager's lock, held here; the guard
    // is taken per buffer so that an audio thread never waits for all of them.
    XLockGuard lock(*this);
    // The read ID is left alone, so a reader that comes before the next write gets a block of
    // zeros rather than no frames.
    const uint32_t frames = inputAudioBufferSize();
    for (std::vector<float*>* array : {&store_.array1, &store_.array2})
      for (float* b : *array) {
        SpinGuard g(exclusion_);
        std::memset(b, 0, sizeof(float) * frames);
      }
  }
  return XAudioIOManager::cleanProcessorHistory();
}

// The ID and the position are plain members that the writer changes under the guard, so reading
// them from another thread needs the guard too.
uint32_t XAudioInputManager::currInputBufferToReadID() const {
  SpinGuard g(exclusion_);
  return currInputBufferToReadID_;
}

uint64_t XAudioInputManager::currentInputPosition() const {
  SpinGuard g(exclusion_);
  return currentInputPosition_;
}

uint32_t XAudioInputManager::numOfChannelMapEntries() const {
  SpinGuard g(exclusion_);
  return static_cast<uint32_t>(store_.map.size());
}

// ---------------------------------------------------------------------------
// Driver

OSStatus XAudioInputManager::signInAudioDriver() {
  if (signedToAudioDriver()) return 0;
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  if (!driver) {
    ReportError("XAudioInputManager signInAudioDriver", kCXErrNilP);
    return kCXErrNilP;
  }
  {
    XLockGuard lock(*this);
    // The banks are remade at each sign-in because the device, and with it the channel count, may
    // have changed. allocateBuffers takes the manager's lock again, so that lock has to be
    // re-entrant.
    allocateBuffers(kInputBufferFrames);
    // A refusal leaves the manager unmarked; the driver reports it itself.
    if (driver->addAudioInputManager(Ref<XAudioInputManager>::retain(this)) == 0) setSignedToAudioDriver(true);
  }
  setIsON(true);
  announceChange(kXResetIOManagerCmd, false);
  return 0;
}

OSStatus XAudioInputManager::signOutAudioDriver() {
  if (!signedToAudioDriver()) return 0;
  // Turned off first, so that audio calls arriving from here on return early while the driver is
  // still letting go of the manager.
  setIsON(false);
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  if (!driver) {
    ReportError("XAudioInputManager signOutAudioDriver", kCXErrNilP);
    return kCXErrNilP;
  }
  {
    XLockGuard lock(*this);
    driver->removeAudioInputManager(Ref<XAudioInputManager>::retain(this));
    setSignedToAudioDriver(false);
  }
  announceChange(kXResetIOManagerCmd, false);
  return 0;
}

void XAudioInputManager::audioDriverSwitchToDevice(const CfRef& sender) {
  if (!isCurrentDriver(sender)) return;
  // Signing out has to come first: signInAudioDriver returns at once for a manager already signed
  // in, and the banks would keep the old device's channel count.
  signOutAudioDriver();
  signInAudioDriver();
}

uint32_t XAudioInputManager::inputLatency() const {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  return driver ? driver->inputLatency() : 0;
}

// ---------------------------------------------------------------------------
// Channel map

int32_t XAudioInputManager::inputRedirection(uint32_t channel) const {
  SpinGuard g(exclusion_);
  // Both limits matter. Without input channels the map still has two entries, and the channel
  // count of 0 is what turns the query away.
  if (channel >= inputNumOfChannels() || channel >= store_.map.size()) return -1;
  return store_.map[channel];
}

OSStatus XAudioInputManager::redirectInputTo(uint32_t channel, int32_t newInputID) {
  OSStatus status = 0;
  {
    XLockGuard lock(*this);
    const uint32_t n = inputNumOfChannels();
    // A negative ID is accepted and silences the channel. With n = 2, the IDs -1, 0 and 1 are
    // stored, while 2 is refused with kCXErrParam.
    if (channel < n && newInputID < static_cast<int32_t>(n)) {
      SpinGuard g(exclusion_);
      if (channel < store_.map.size()) store_.map[channel] = newInputID;
    } else {
      status = kCXErrParam;
    }
  }
  if (status != 0) ReportError("XAudioInputManager redirectInputTo", status);
  announceChange(kXRedirectIOCmd, true);
  return status;
}

OSStatus XAudioInputManager::resetIORedirection() {
  const int32_t n = driverChannelCount(true);
  {
    XLockGuard lock(*this);
    SpinGuard g(exclusion_);
    // Entries beyond the device's last channel share that channel. A map of four on a device with
    // two channels becomes 0, 1, 1, 1; with no channels the entries become 0.
    for (size_t i = 0; i < store_.map.size(); ++i)
      store_.map[i] = n == 0 ? 0 : std::min(static_cast<int32_t>(i), n - 1);
  }
  cleanProcessorHistory();
  announceChange(kXResetIOManagerCmd, true);
  return 0;
}

// ---------------------------------------------------------------------------
// Saved settings

void XAudioInputManager::saveCurrentSettings(CfDictionary& dict) {
  Ref<CfDictionary> mine = CfDictionary::make();
  mine->setObject(kVersionKey, CfNumber::fromInt64(kSettingsVersion));
  if (Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver()) {
    const AudioObjectID id = driver->inputAudioDeviceID();
    mine->setObject(kInputAudioDeviceIDKey, CfNumber::fromInt64(id));
    if (Ref<XAudioDevice> device = driver->inputAudioDevice())
      mine->setObject(kDeviceNameKey, CfString::fromUTF8(device->deviceName()));
    const std::string uid = driver->modelUIDByAudioDeviceID(id);
    if (!uid.empty()) mine->setObject(kInputModelUIDKey, CfString::fromUTF8(uid));
  }
  std::vector<int32_t> map;
  {
    // The map is copied under the guard and turned into objects afterwards, so an audio thread
    // does not wait for those allocations.
    SpinGuard g(exclusion_);
    map = store_.map;
  }
  Ref<CfArray> array = CfArray::make();
  for (int32_t v : map) array->appendObject(CfNumber::fromInt64(v));
  mine->setObject(kChRedirectionKey, array);
  mine->setObject(kNumOfInputChannelsKey, CfNumber::fromInt64(inputNumOfChannels()));
  dict.setObject(kClassName, mine);
}

bool XAudioInputManager::restoreCurrentSettings(const CfDictionary& dict, Ref<XError>* error) {
  std::string savedName;
  try {
    const CfDictionary* mine = xundostate::entry(dict, kClassName);
    if (!mine) return false;
    if (Ref<CfString> name = xundostate::text(*mine, kDeviceNameKey)) savedName = name->toUTF8();
    std::vector<int32_t> saved;
    if (CfObject* o = mine->objectForKey(kChRedirectionKey)) {
      auto* array = dynamic_cast<CfArray*>(o);
      ThrowIf(!array, kCXErrIErr);
      for (size_t k = 0; k < array->count(); ++k) saved.push_back(channelMapValue(array->objectAt(k)));
    }
    Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
    // Settings without a version, or with one up to 508, take the older path, which goes by device
    // ID. The 509 written by saveCurrentSettings takes the path by model UID.
    const bool versioned = mine->objectForKey(kVersionKey) && xundostate::integer(*mine, kVersionKey) > 508;
    if (versioned) {
      Ref<CfString> uid = xundostate::text(*mine, kInputModelUIDKey);
      const std::string uidText = uid ? uid->toUTF8() : std::string();
      if (driver && uid && driver->audioDeviceByModelUID(true, &uidText)) {
        // Saved channels this device lacks are silenced rather than refused. With two channels,
        // last is 1, so a saved map of {0, 3} is restored as {0, -1}.
        const int32_t last = driverChannelCount(true) - 1;
        for (size_t k = 0; k < saved.size(); ++k)
          redirectInputTo(static_cast<uint32_t>(k), saved[k] > last ? -1 : saved[k]);
        return true;
      }
    } else {
      // An older entry applies only if its ID equals that of the device in use now. Otherwise the
      // map goes back to its defaults, and the name is cleared before the error text is built.
      const int64_t savedID = xundostate::integer(*mine, kInputAudioDeviceIDKey);
      if (driver && savedID == static_cast<int64_t>(driver->inputAudioDeviceID())) {
        for (size_t k = 0; k < saved.size(); ++k) redirectInputTo(static_cast<uint32_t>(k), saved[k]);
        return true;
      }
      resetIORedirection();
      savedName.clear();
    }
  } catch (const CXException& e) {
    ReportError("XAudioInputManager restoreCurrentSettings", e.GetCode());
  }
  if (error) *error = XError::make(kRestoreFailedCode, restoreFailureText(kRestoreFailedText, savedName));
  return false;
}

// ---------------------------------------------------------------------------
// Writer and reader (audio I/O threads)

OSStatus XAudioInputManager::fillInAudioBuffers(uint64_t inputPosition, const float* const* bufferArray,
                                                uint32_t numOfChannels, uint32_t numOfFrames) {
  // This test avoids the guard when there is nothing to do. The count is read again under the
  // guard, since installStore may swap the store in between.
  if (inputNumOfChannels() == 0 || !isON()) return 0;
  SpinGuard g(exclusion_);
  const uint32_t n = inputNumOfChannels();
  if (!bufferArray || store_.array1.size() < n || store_.array2.size() < n || n == 0) {
    noteDeferredLog(kLogWriterNilP);
    return kCXErrNilP;
  }
  // The first block after an allocation is always taken, whatever its position.
  if (currInputBufferToReadID_ != 0 && inputPosition == currentInputPosition_) return 0;
  currentInputPosition_ = inputPosition;
  const uint32_t ch = std::min(numOfChannels, n);
  uint32_t frames = numOfFrames;
  if (frames > inputAudioBufferSize()) {
    frames = inputAudioBufferSize();
    noteDeferredLog(kLogTooManyFrames);
  }
  std::vector<float*>* target = nullptr;
  // The bank not being read is filled, then named as the newest. From 0 the IDs run 1, 2, 1, 2, so
  // the blocks land in array1, array2, array1 and so on.
  switch (currInputBufferToReadID_) {
    case 0:
    case 2:
      target = &store_.array1;
      currInputBufferToReadID_ = 1;
      break;
    case 1:
      target = &store_.array2;
      currInputBufferToReadID_ = 2;
      break;
    default: break;
  }
  if (target)
    for (uint32_t c = 0; c < ch; ++c)
      if (bufferArray[c]) std::memcpy((*target)[c], bufferArray[c], sizeof(float) * frames);
  return 0;
}

uint32_t XAudioInputManager::fillOutAudioBuffers(uint64_t, float* const* bufferArray, uint32_t numOfChannels,
                                                 uint32_t numOfRequestedFrames, float) {
  if (inputNumOfChannels() == 0 || !isON()) return 0;
  SpinGuard g(exclusion_);
  const uint32_t n = inputNumOfChannels();
  if (!bufferArray || store_.array1.size() < n || store_.array2.size() < n || n == 0) {
    noteDeferredLog(kLogReaderNilP);
    return 0;
  }
  const uint32_t ch = std::min(numOfChannels, n);
  uint32_t frames = numOfRequestedFrames;
  if (frames > inputAudioBufferSize()) {
    frames = inputAudioBufferSize();
    noteDeferredLog(kLogTooManyFrames);
  }
  const std::vector<float*>* source = nullptr;
  if (currInputBufferToReadID_ == 1)
    source = &store_.array1;
  else if (currInputBufferToReadID_ == 2)
    source = &store_.array2;
  // No block has arrived since the store was installed. The caller's buffers are left untouched,
  // and the 0 tells it so.
  if (!source) return 0;
  for (uint32_t c = 0; c < ch; ++c) {
    float* dst = bufferArray[c];
    if (!dst) continue;
    // The map is indexed by destination and holds the source: {1, 1} sends input channel 1 to both
    // outputs. A missing, negative or too large entry gives silence, so no stale samples stay in
    // the caller's buffer.
    const int32_t t = c < store_.map.size() ? store_.map[c] : -1;
    if (t < 0 || static_cast<uint32_t>(t) >= n)
      std::memset(dst, 0, sizeof(float) * frames);
    else
      std::memcpy(dst, (*source)[static_cast<uint32_t>(t)], sizeof(float) * frames);
  }
  return frames;
}

// The audio paths only note bits; the reports themselves are made here. Several occurrences of one
// condition between two calls merge into a single bit and so a single line.
void XAudioInputManager::writeDeferredLog(uint32_t bits) {
  if (bits & kLogTooManyFrames) SystemLog("ERROR in [XAudioInputManager fillOutAudioBuffers]: TOO MANY FRAMES");
  if (bits & kLogWriterNilP) ReportError("XAudioInputManager fillInAudioBuffers", kCXErrNilP);
  if (bits & kLogReaderNilP) ReportError("XAudioInputManager fillOutAudioBuffers", kCXErrNilP);
}

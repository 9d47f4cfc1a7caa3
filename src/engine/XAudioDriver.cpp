/*
 * Renders the sound for the hardware's I/O cycles and keeps the input managers, output buses and
 * recorders that take part. fillIOAudioBuffers() cuts a cycle into slices; for each one, device
 * input is copied to channel buffers and passed to the input managers, then the buses are mixed,
 * clipped, recorded and written to the device. Lists and buffers are guarded by the object's lock:
 * edits wait for it, while a cycle only tries it and gives up if it is taken. One driver at a time
 * is current, and its link is what sound sources reach it through. The input copy logs nothing
 * itself but sets flags that later calls turn into log lines.
 */
#include "engine/XAudioDriver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

#include "core/ReportError.h"
#include "core/XAudioBufferUser.h"
#include "core/XNumericalUtilities.h"
#include "core/XTimeUtilities.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioInputManager.h"
#include "engine/XAudioOutputManager.h"
#include "engine/XAudioOutputRecorderProtocol.h"
#include "engine/XAudioTransportClock.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr uint32_t kBytesPerSample = sizeof(float);

// A function-local static is built on first use, so it is ready whatever the order in which other
// static objects are initialised.
Ref<XAudioDriver>& currentDriverSlot() {
  static Ref<XAudioDriver> driver;
  return driver;
}

OSStatus codeOf(const std::exception& e) {
  if (const auto* cx = dynamic_cast<const CXException*>(&e)) return cx->GetCode();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return kCXErrMemFull;
  return kCXErrIErr;
}

// A null list counts as empty, and the count is capped at the array's size, so loops over
// `buffers` stay inside it whatever the list claims.
uint32_t bufferCount(const AudioBufferList* list) {
  return list ? std::min(list->numberBuffers, AudioBufferList::kMaxBuffers) : 0;
}

bool usable(const AudioBuffer& b) { return b.numberChannels != 0 && b.data != nullptr; }

// A stereo buffer of 4096 bytes holds 4096 / (4 * 2) = 512 frames. Call it for usable() buffers
// only, as a channel count of 0 would divide by zero.
uint32_t framesOf(const AudioBuffer& b) { return b.dataByteSize / (kBytesPerSample * b.numberChannels); }

// Frames that every usable buffer of the list holds; false when none is usable.
bool listFrames(const AudioBufferList* list, uint32_t& frames) {
  // `any` marks whether a first buffer was seen, so a genuine count of 0 frames is kept as the
  // minimum. Buffers of 512 and 256 frames give 256.
  bool any = false;
  frames = 0;
  for (uint32_t i = 0; i < bufferCount(list); ++i) {
    const AudioBuffer& b = list->buffers[i];
    if (!usable(b)) continue;
    frames = any ? std::min(frames, framesOf(b)) : framesOf(b);
    any = true;
  }
  return any;
}

// `frames` frames of the list from frame `offset` on, as a list of its own.
void sliceList(const AudioBufferList& list, uint32_t offset, uint32_t frames, AudioBufferList& slice) {
  // The slice points into the original memory and copies no samples, so it is valid only as long
  // as the list's data. Writing to it writes to the device's buffer.
  slice.numberBuffers = bufferCount(&list);
  for (uint32_t i = 0; i < slice.numberBuffers; ++i) {
    const AudioBuffer& b = list.buffers[i];
    AudioBuffer& s = slice.buffers[i];
    s.numberChannels = b.numberChannels;
    // Unusable buffers keep their place as empty entries, so buffer indexes agree between list and
    // slice.
    if (!usable(b)) {
      s.dataByteSize = 0;
      s.data = nullptr;
      continue;
    }
    const uint32_t available = framesOf(b);
    // Clamped at both ends: in a buffer of 700 frames, offset 512 with 512 frames wanted gives a
    // start of 512 and 188 frames. An offset past the end gives an empty slice.
    const uint32_t start = std::min(offset, available);
    const uint32_t n = std::min(frames, available - start);
    s.data = static_cast<float*>(b.data) + static_cast<size_t>(start) * b.numberChannels;
    s.dataByteSize = n * kBytesPerSample * b.numberChannels;
  }
}

}  // namespace

// What the sound sources ask of the driver while it is current.
class XAudioDriver::Link final : public XAudioDriverLink {
public:
  // The driver owns its link, so the reference stays valid for the link's lifetime. The driver
  // must uninstall the link before it goes, as its destructor does.
  explicit Link(XAudioDriver& driver) : driver_(driver) {}
  double currentOutputSampleRate() override { return driver_.outputDeviceSampleRate(); }
  std::vector<CfRef> audioOutputManagers() override { return driver_.audioOutputManagers(); }

private:
  XAudioDriver& driver_;
};

// ---------------------------------------------------------------------------
// The single instance

OSStatus XAudioDriver::createXAudioDriverStaticInstance() {
  // The old driver is closed and dropped before the new one is made, so a failure here leaves no
  // current driver at all.
  disposeXAudioDriverStaticInstance();
  try {
    Ref<XAudioDriver> driver = makeRef<XAudioDriver>();
    ThrowIfNil(driver.get());
    setCurrentAudioDriver(driver);
  } catch (const std::exception& e) {
    const OSStatus err = codeOf(e);
    ReportError("XAudioDriver::CreateDriverStaticInstance", err);
    return err;
  }
  return 0;
}

void XAudioDriver::disposeXAudioDriverStaticInstance() {
  // This local reference keeps the driver alive while it is closed and the slot is cleared. If it
  // is the last one, destruction happens on return, when the slot is already empty.
  Ref<XAudioDriver> driver = currentDriverSlot();
  if (!driver) return;
  driver->doCloseDriver();
  setCurrentAudioDriver(nullptr);
}

Ref<XAudioDriver> XAudioDriver::currentAudioDriver() { return currentDriverSlot(); }

void XAudioDriver::setCurrentAudioDriver(const Ref<XAudioDriver>& driver) {
  Ref<XAudioDriver>& slot = currentDriverSlot();
  if (slot.get() == driver.get()) return;
  // Must come before the assignment below, which may destroy the old driver together with its
  // link. The comparison leaves alone a link that someone else has installed since.
  if (slot && XAudioDriverLink::current() == slot->link_.get()) XAudioDriverLink::install(nullptr);
  slot = driver;
  if (slot) XAudioDriverLink::install(slot->link_.get());
}

double XAudioDriver::currentOutputSampleRate() {
  Ref<XAudioDriver> driver = currentAudioDriver();
  return driver ? driver->outputDeviceSampleRate() : 0.0;
}

double XAudioDriver::currentInputSampleRate() {
  Ref<XAudioDriver> driver = currentAudioDriver();
  return driver ? driver->inputDeviceSampleRate() : 0.0;
}

// ---------------------------------------------------------------------------
// Construction and destruction

XAudioDriver::XAudioDriver() : link_(std::make_unique<Link>(*this)) {
  // Failures are reported and not passed on, so the object exists even after one. link_ is already
  // made by then, as the initialiser list runs first.
  try {
    inputAudioDeviceID_ = 0;
    outputAudioDeviceID_ = 0;
    system_ = &AudioHardwareSystem::shared();
    if (OSStatus err = allocateAudioBuffers(2, 2, kInitialBufferFrames, kInitialBufferFrames)) ThrowCX(err);
    setInputIsActive(false);
    setIsRunning(false);
    isOpened_ = false;
    loadDefaultSettings();
    inputActiveFlag_ = true;
  } catch (const std::exception& e) {
    ReportError("XAudioDriver init", codeOf(e));
  }
}

XAudioDriver::~XAudioDriver() {
  // Cycles can only be in flight when devices were opened.
  const bool hadDevices = isOpened_ || isRunning();
  doCloseDriver();
  // Sits between closing and releasing: a cycle still under way gets time to finish before its
  // managers and buffers are taken away.
  if (hadDevices) XTimeUtilities::wait(500);
  removeAllAudioIOManagers();
  system_ = nullptr;
  deallocateAudioBuffers();
  logPendingCycleWarnings();
  if (XAudioDriverLink::current() == link_.get()) XAudioDriverLink::install(nullptr);
}

OSStatus XAudioDriver::doCommandSelf(const CfRef& sender, std::string_view message, const CfRef& prms) {
  if (message == kXAudioDriverOpen) return doOpenDriver();
  if (message == kXAudioDriverClose) return doCloseDriver();
  if (message == kXAudioDriverStart) return doStart();
  if (message == kXAudioDriverStop) return doStop();
  if (message == kUpdateAudioDriverListCmd) return doUpdateAudioDriverList();
  // Messages not matched above are left to the base class.
  return XController::doCommandSelf(sender, message, prms);
}

// With an application, fn is queued and runs after this returns, even for a caller on the main
// thread. Without one it has already run when this returns, so callers can't rely on either order.
void XAudioDriver::performOnMainThread(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// The I/O cycle

OSStatus XAudioDriver::fillIOAudioBuffers(AudioObjectID deviceID, const AudioTimeStamp*,
                                          const AudioBufferList* inputData, const AudioTimeStamp*,
                                          AudioBufferList* outputData, const AudioTimeStamp*,
                                          float sampleRate) noexcept {
  if (!isRunning()) return 0;
  // A cycle that finds the lock held elsewhere is skipped whole: the clock and the positions don't
  // move, and the device still gets 0.
  if (!tryLock()) return 0;
  try {
    // Input and output may be separate devices, each calling with its own ID and doing its own
    // half. With one device for both, a single call does both.
    const bool doInput = deviceID == inputAudioDeviceID_ && inputIsActive() && !audioInputManagerList_.empty() &&
                         numOfInputChannels_ > 0 && audioBufferInputMaxSize_ > 0;
    const bool doOutput = deviceID == outputAudioDeviceID_;

    uint32_t inputFrames = 0;
    if (doInput) listFrames(inputData, inputFrames);
    uint32_t outputFrames = 0;
    // With no usable output buffer the cycle still runs for the usual I/O size, so the clock, the
    // buses and the recorders keep going with nothing to write to.
    if (doOutput && !listFrames(outputData, outputFrames)) outputFrames = audioBufferIOSize_;

    // Device buffers larger than the I/O size, the allocated buffers or the
    // solo buffer are served in slices, so no buffer is read or written past.
    uint32_t outputSlice = std::min({audioBufferIOSize_, audioBufferOutputMaxSize_, kSoloBufferFrames});
    if (bufferHelper_) outputSlice = std::min(outputSlice, bufferHelper_->bufferLength());
    const uint32_t inputSlice = std::min(audioBufferInputMaxSize_, kSoloBufferFrames);

    // Output sets the length when both directions are served, and input beyond it is not read.
    // With a smallest limit of 512, a cycle of 1200 output frames is served as 512, 512 and 176.
    const uint32_t total = doOutput ? outputFrames : inputFrames;
    uint32_t done = 0;
    while (done < total) {
      const bool inputNow = doInput && done < inputFrames;
      uint32_t n = std::min(total - done, kSoloBufferFrames);
      // A limit of 0 is passed over, because n would become 0 and the loop would never end. For
      // input, doInput has already required a buffer size above 0.
      if (doOutput && outputSlice > 0) n = std::min(n, outputSlice);
      if (inputNow) n = std::min(n, inputSlice);

      // Input goes first in each slice, so the input managers have had these frames before the
      // buses render the matching output.
      if (inputNow) {
        AudioBufferList slice;
        // Input may run out before output does; the last input slice is then cut to what is left,
        // while n still counts for the output.
        sliceList(*inputData, done, std::min(n, inputFrames - done), slice);
        const uint32_t got = audioBufferListToInputBuffers(&slice);
        for (const Ref<XAudioInputManager>& manager : audioInputManagerList_)
          manager->fillInAudioBuffers(currentInputPosition(), inputBuffers_.data(), numOfInputChannels_, got);
        // Advanced after the loop, so all managers get the same start position for the slice.
        currentInputPosition_.fetch_add(got, std::memory_order_relaxed);
      }
      if (doOutput) renderOutputSlice(outputData, done, n, sampleRate);
      done += n;
    }
  } catch (...) {
    // A failing cycle produces what it got to; the device's buffers stay silent beyond it.
  }
  // Always reached, since the catch-all above lets no exception past. Without it a throwing
  // manager would leave the lock held and block the main thread's edits.
  unlock();
  return 0;
}

void XAudioDriver::renderOutputSlice(AudioBufferList* outputData, uint32_t offset, uint32_t frames, float sampleRate) {
  // Comes before the early returns, so transport time moves on even with no buses or no buffers to
  // mix into.
  if (XAudioTransportClock* clock = XAudioTransportClock::clock()) clock->syncToAbsoluteTimeByDeltaTime(frames);
  if (audioOutputManagerList_.empty()) return;

  const uint32_t channels = numOfOutputChannels_;
  float* const* mix = outputBuffers_.data();
  // setBufferHelper() may have put in a helper of another shape, so its size is checked for each
  // slice. The solo buffer is required even when no bus is soloed.
  float* const* solo = nullptr;
  if (bufferHelper_ && bufferHelper_->numOfBuffers() > 0 && bufferHelper_->numOfChannels() >= channels &&
      bufferHelper_->bufferLength() >= frames)
    solo = bufferHelper_->audioBuffersByID(0);
  // Without buffers to mix into there is nothing to hear; the device's buffers stay silent.
  if (channels == 0 || frames > audioBufferOutputMaxSize_ || !solo) return;

  // The buses write into these shared arrays one after the other, so both start from silence;
  // frames that no bus fills then come out silent.
  XNumericalUtilities::zeroBufferArray(mix, channels, frames);
  XNumericalUtilities::zeroBufferArray(solo, channels, frames);
  uint32_t produced = 0;
  bool anySolo = false;
  for (const Ref<XAudioOutputManager>& bus : audioOutputManagerList_) {
    // Soloed buses share the solo buffer and the others share the mix. As soon as one bus is
    // soloed only the solo buffer is heard, yet the others are still rendered, so they move on in
    // step.
    const bool soloed = bus->soloMode();
    anySolo = anySolo || soloed;
    const uint32_t got =
        bus->fillOutAudioBuffers(currentOutputPosition(), soloed ? solo : mix, channels, frames, sampleRate);
    // The longest bus decides: counts of 256 and 512 give 512. The result is then capped at the
    // slice, whatever a bus answers.
    produced = std::max(produced, got);
  }
  produced = std::min(produced, frames);
  float* const* result = anySolo ? solo : mix;
  XNumericalUtilities::clipSignalArray(result, channels, frames);
  // Recorders get the clipped signal, just the frames produced, and the position from before the
  // advance below. The device gets the full slice, with silence after the produced frames.
  writeToAudioMasterOutRecorder(result, channels, produced);
  if (outputData) {
    AudioBufferList slice;
    sliceList(*outputData, offset, frames, slice);
    outputBuffersToAudioBufferList(result, &slice);
  }
  currentOutputPosition_.fetch_add(produced, std::memory_order_relaxed);
}

uint32_t XAudioDriver::audioBufferListToInputBuffers(const AudioBufferList* list) noexcept {
  // Device channels are laid end to end over the input buffers: a mono buffer followed by a stereo
  // one fills channel 0, then 1 and 2. The returned count comes from the last usable buffer; in a
  // cycle the slice gives all usable buffers the same length, so it holds for each.
  const uint32_t count = bufferCount(list);
  if (count == 0) return 0;
  uint32_t channel = 0;
  uint32_t free = numOfInputChannels_;
  uint32_t frames = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const AudioBuffer& b = list->buffers[i];
    if (!usable(b)) continue;
    const uint32_t c = b.numberChannels;
    frames = framesOf(b);
    if (frames > audioBufferInputMaxSize_) {
      // A flag instead of a log line, since this runs on the I/O thread; logPendingCycleWarnings()
      // writes the line later.
      pendingInputFramesWarning_.store(true, std::memory_order_relaxed);
      frames = audioBufferInputMaxSize_;
    }
    // Device channels beyond the allocated ones are dropped, and the first ones are kept.
    if (c > free) pendingInputChannelsWarning_.store(true, std::memory_order_relaxed);
    const uint32_t taken = std::min(c, free);
    const auto* src = static_cast<const float*>(b.data);
    for (uint32_t k = 0; k < taken; ++k) {
      float* dst = inputBuffers_[channel + k];
      if (!dst) continue;
      if (c == 1) {
        std::memcpy(dst, src, static_cast<size_t>(frames) * kBytesPerSample);
      } else {
        // Picks one channel out of interleaved samples: frame 3 of channel 1 in a stereo buffer is
        // sample 3 * 2 + 1 = 7. A mono buffer has nothing to pick apart and is copied whole above.
        for (uint32_t f = 0; f < frames; ++f) dst[f] = src[static_cast<size_t>(f) * c + k];
      }
    }
    channel += taken;
    free -= taken;
  }
  return frames;
}

OSStatus XAudioDriver::outputBuffersToAudioBufferList(const float* const* buffers, AudioBufferList* list) noexcept {
  if (!list) return kCXErrParam;
  const uint32_t count = bufferCount(list);
  // Tested before `buffers`, so an empty list succeeds even without source buffers.
  if (count == 0) return 0;
  if (!buffers) return kCXErrParam;
  uint32_t channel = 0;
  uint32_t left = numOfOutputChannels_;
  for (uint32_t i = 0; i < count; ++i) {
    AudioBuffer& b = list->buffers[i];
    if (!usable(b)) continue;
    const uint32_t c = b.numberChannels;
    const uint32_t frames = std::min(framesOf(b), audioBufferOutputMaxSize_);
    // When the device has more channels than the driver renders, the surplus ones are not written
    // and keep what they held.
    const uint32_t given = std::min(c, left);
    auto* dst = static_cast<float*>(b.data);
    for (uint32_t k = 0; k < given; ++k) {
      const float* src = buffers[channel + k];
      if (!src) continue;
      if (c == 1) {
        std::memcpy(dst, src, static_cast<size_t>(frames) * kBytesPerSample);
      } else {
        for (uint32_t f = 0; f < frames; ++f) dst[static_cast<size_t>(f) * c + k] = src[f];
      }
    }
    channel += given;
    left -= given;
  }
  return 0;
}

void XAudioDriver::writeToAudioMasterOutRecorder(const float* const* buffers, uint32_t numOfChannels,
                                                 uint32_t numOfFrames) noexcept {
  // The cycle already holds the lock (recursive); any other caller on the
  // I/O thread must not wait for the main thread.
  if (!tryLock()) return;
  try {
    // An entry whose object does not implement the recorder protocol has a null pointer here and
    // is passed over.
    for (const RecorderEntry& entry : audioOutputRecordersList_)
      if (entry.recorder)
        entry.recorder->fillInAudioBuffers(currentOutputPosition(), buffers, numOfChannels, numOfFrames);
  } catch (...) {}
  unlock();
}

void XAudioDriver::logPendingCycleWarnings() {
  // exchange() reads and clears in one step, so a warning set by a cycle at the same moment is
  // either logged now or kept for the next call, never lost.
  if (pendingInputFramesWarning_.exchange(false, std::memory_order_relaxed))
    SystemLog("WARNING: audioBufferListToInputBuffers 2");
  if (pendingInputChannelsWarning_.exchange(false, std::memory_order_relaxed))
    SystemLog("WARNING: audioBufferListToInputBuffers 1");
}

// ---------------------------------------------------------------------------
// Buffers

void XAudioDriver::freeChannelBuffers(std::vector<float*>& buffers) {
  for (float*& b : buffers) {
    delete[] b;
    b = nullptr;
  }
  buffers.clear();
}

OSStatus XAudioDriver::allocateAudioBuffers(uint32_t numOfInputChannels, uint32_t numOfOutputChannels,
                                            uint32_t inputChannelMaxSize, uint32_t outputChannelMaxSize) {
  // This stops a running driver, and nothing here starts it again; that is left to the caller.
  deallocateAudioBuffers();
  XLockGuard guard(*this);
  try {
    auto fill = [](std::vector<float*>& buffers, uint32_t channels, uint32_t frames) {
      // All slots are null before the first allocation, so if a later one throws, the cleanup
      // below can delete every slot. New buffers are zeroed, and a size of 0 leaves null pointers,
      // which the copy loops skip.
      buffers.assign(channels, nullptr);
      for (float*& b : buffers)
        if (frames) b = new float[frames]();
    };
    // A direction with 0 channels stays as the deallocation left it: no buffers and counts of 0.
    // Counts are set after the buffers exist.
    if (numOfInputChannels != 0) {
      fill(inputBuffers_, numOfInputChannels, inputChannelMaxSize);
      numOfInputChannels_ = numOfInputChannels;
      audioBufferInputMaxSize_ = inputChannelMaxSize;
    }
    if (numOfOutputChannels != 0) {
      fill(outputBuffers_, numOfOutputChannels, outputChannelMaxSize);
      numOfOutputChannels_ = numOfOutputChannels;
      audioBufferOutputMaxSize_ = outputChannelMaxSize;
      // Has as many channels as the output buffers, which renderOutputSlice() requires. It
      // replaces the old helper only once its own allocation is confirmed.
      Ref<XAudioBufferUser> solo = makeRef<XAudioBufferUser>(1, numOfOutputChannels, kSoloBufferFrames);
      ThrowIf(solo->numOfBuffers() != 1, kCXErrMemFull);
      bufferHelper_ = solo;
    }
  } catch (const std::exception& e) {
    const OSStatus err = codeOf(e);
    ReportError("XAudioDriver allocateAudioBuffers", err);
    // A failure in either direction drops both, so the counts never promise buffers that don't
    // exist.
    freeChannelBuffers(inputBuffers_);
    freeChannelBuffers(outputBuffers_);
    numOfInputChannels_ = numOfOutputChannels_ = 0;
    audioBufferInputMaxSize_ = audioBufferOutputMaxSize_ = 0;
    return err;
  }
  logPendingCycleWarnings();
  return 0;
}

void XAudioDriver::deallocateAudioBuffers() {
  if (isRunning()) doStop();
  // With the lock held no cycle can be using the buffers while they are deleted. A later cycle
  // finds channel counts of 0 and touches none.
  XLockGuard guard(*this);
  freeChannelBuffers(inputBuffers_);
  numOfInputChannels_ = 0;
  audioBufferInputMaxSize_ = 0;
  freeChannelBuffers(outputBuffers_);
  numOfOutputChannels_ = 0;
  audioBufferOutputMaxSize_ = 0;
}

Ref<XAudioBufferUser> XAudioDriver::bufferHelper() const { return bufferHelper_; }

void XAudioDriver::setBufferHelper(const Ref<XAudioBufferUser>& helper) {
  // Declared before the guard and so destroyed after it: if this was the last reference, the old
  // helper is freed once the lock is released, and a cycle is not kept out meanwhile.
  Ref<XAudioBufferUser> old;
  XLockGuard guard(*this);
  old = bufferHelper_;
  bufferHelper_ = helper;
}

// ---------------------------------------------------------------------------
// Lists

namespace {

template <class T>
bool contains(const std::vector<Ref<T>>& list, const T* object) {
  return std::any_of(list.begin(), list.end(), [&](const Ref<T>& r) { return r.get() == object; });
}

// Takes the object out of the list; the caller releases it after unlocking.
template <class T>
Ref<T> takeOut(std::vector<Ref<T>>& list, const T* object) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Ref<T>& r) { return r.get() == object; });
  if (it == list.end()) return {};
  // Moved out before the erase, so the reference survives the removal of its slot. An object that
  // is not in the list gives a null reference, and the callers treat that as success.
  Ref<T> taken = std::move(*it);
  list.erase(it);
  return taken;
}

}  // namespace

OSStatus XAudioDriver::addAudioInputManager(const Ref<XAudioInputManager>& manager) {
  logPendingCycleWarnings();
  if (!manager) {
    ReportError("XAudioDriver addAudioInputManager", kCXErrNilP);
    return kCXErrNilP;
  }
  XLockGuard guard(*this);
  // Adding a manager twice changes nothing and still answers 0, so it is never fed the same input
  // twice in a slice.
  if (!contains(audioInputManagerList_, manager.get())) audioInputManagerList_.push_back(manager);
  return 0;
}

OSStatus XAudioDriver::addAudioOutputManager(const Ref<XAudioOutputManager>& bus) {
  logPendingCycleWarnings();
  if (!bus) {
    ReportError("XAudioDriver addAudioOutputManager", kCXErrNilP);
    return kCXErrNilP;
  }
  XLockGuard guard(*this);
  if (!contains(audioOutputManagerList_, bus.get())) audioOutputManagerList_.push_back(bus);
  return 0;
}

OSStatus XAudioDriver::removeAudioInputManager(const Ref<XAudioInputManager>& manager) {
  logPendingCycleWarnings();
  if (!manager) {
    ReportError("XAudioDriver removeAudioInputManager", kCXErrNilP);
    return kCXErrNilP;
  }
  // Declared ahead of the guard, as in setBufferHelper(), so that a last release happens outside
  // the lock.
  Ref<XAudioInputManager> removed;
  XLockGuard guard(*this);
  removed = takeOut(audioInputManagerList_, manager.get());
  return 0;
}

OSStatus XAudioDriver::removeAudioOutputManager(const Ref<XAudioOutputManager>& bus) {
  logPendingCycleWarnings();
  if (!bus) {
    ReportError("XAudioDriver removeAudioOutputManager", kCXErrNilP);
    return kCXErrNilP;
  }
  Ref<XAudioOutputManager> removed;
  XLockGuard guard(*this);
  removed = takeOut(audioOutputManagerList_, bus.get());
  return 0;
}

void XAudioDriver::addAudioOutputRecorder(const CfRef& recorder) {
  if (!recorder) return;
  XLockGuard guard(*this);
  for (const RecorderEntry& e : audioOutputRecordersList_)
    if (e.object.get() == recorder.get()) return;
  // The cast is done once here, so the cycle need not repeat it. An object without the protocol is
  // listed all the same, with a null pointer.
  audioOutputRecordersList_.push_back({recorder, dynamic_cast<XAudioOutputRecorderProtocol*>(recorder.get())});
}

void XAudioDriver::removeAudioOutputRecorder(const CfRef& recorder) {
  if (!recorder) return;
  CfRef removed;
  XLockGuard guard(*this);
  auto it = std::find_if(audioOutputRecordersList_.begin(), audioOutputRecordersList_.end(),
                         [&](const RecorderEntry& e) { return e.object.get() == recorder.get(); });
  if (it == audioOutputRecordersList_.end()) return;
  // The reference leaves the entry before the entry is erased, and is released after the guard has
  // unlocked.
  removed = std::move(it->object);
  audioOutputRecordersList_.erase(it);
}

OSStatus XAudioDriver::removeAllAudioIOManagers() {
  std::vector<Ref<XAudioInputManager>> inputs;
  std::vector<Ref<XAudioOutputManager>> outputs;
  XLockGuard guard(*this);
  // Cleared under the same lock as the lists, so no cycle runs between the two steps. The
  // swapped-out managers are released after unlocking.
  setIsRunning(false);
  inputs.swap(audioInputManagerList_);
  outputs.swap(audioOutputManagerList_);
  return 0;
}

std::vector<Ref<XAudioInputManager>> XAudioDriver::audioInputManagerList() const {
  // Locking changes the object, hence the const_cast. The caller gets a copy of the list and can
  // walk it without the lock while cycles go on.
  XLockGuard guard(const_cast<XAudioDriver&>(*this));
  return audioInputManagerList_;
}

std::vector<Ref<XAudioOutputManager>> XAudioDriver::audioOutputManagerList() const {
  XLockGuard guard(const_cast<XAudioDriver&>(*this));
  return audioOutputManagerList_;
}

uint32_t XAudioDriver::numOfAudioInputManagers() const {
  XLockGuard guard(const_cast<XAudioDriver&>(*this));
  return static_cast<uint32_t>(audioInputManagerList_.size());
}

uint32_t XAudioDriver::numOfAudioOutputManagers() const {
  XLockGuard guard(const_cast<XAudioDriver&>(*this));
  return static_cast<uint32_t>(audioOutputManagerList_.size());
}

Ref<XAudioInputManager> XAudioDriver::audioInputManager(uint32_t index) const {
  XLockGuard guard(const_cast<XAudioDriver&>(*this));
  // The bounds test and the read share one lock, so the list can't shrink between them. An index
  // past the end answers null.
  return index < audioInputManagerList_.size() ? audioInputManagerList_[index] : nullptr;
}

Ref<XAudioOutputManager> XAudioDriver::audioOutputManager(uint32_t index) const {
  XLockGuard guard(const_cast<XAudioDriver&>(*this));
  return index < audioOutputManagerList_.size() ? audioOutputManagerList_[index] : nullptr;
}

CfRef XAudioDriver::audioOutputRecorder(uint32_t index) const {
  XLockGuard guard(const_cast<XAudioDriver&>(*this));
  return index < audioOutputRecordersList_.size() ? audioOutputRecordersList_[index].object : nullptr;
}

std::vector<std::string> XAudioDriver::outputBusNameList() const {
  const uint32_t count = numOfAudioOutputManagers();
  std::vector<std::string> names;
  // Names follow from position alone: three buses give "L&R Main Bus", "AUX - 1" and "AUX - 2".
  // Removing a bus therefore renames those after it.
  for (uint32_t i = 0; i < count; ++i) names.push_back(i == 0 ? "L&R Main Bus" : "AUX - " + std::to_string(i));
  return names;
}

std::vector<CfRef> XAudioDriver::audioOutputManagers() {
  XLockGuard guard(*this);
  // A snapshot in the base reference type; its references keep the buses alive even if they are
  // removed from the driver meanwhile.
  return std::vector<CfRef>(audioOutputManagerList_.begin(), audioOutputManagerList_.end());
}

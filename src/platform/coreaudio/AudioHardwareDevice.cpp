/*
 * Runs up to four I/O callbacks on one stream, which the backend opens for the first callback
 * started and closes with the last one stopped. Control calls change the callback slots and the
 * stream under streamGuard_, while runCycle() takes no lock and reads the slots through atomics.
 * inCycle_ links the two sides: stop() and destroyIOProcID() wait on it before they return. A
 * change of rate or buffer size closes a running stream, applies the value and opens it again.
 * Change notices go through the system's queue to the notification thread.
 */
#include "platform/coreaudio/AudioHardwareDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/coreaudio/AudioHardwareSystem.h"

AudioHardwareDevice::AudioHardwareDevice(AudioObjectID objectID, std::recursive_mutex& streamGuard)
    : streamGuard_(streamGuard), objectID_(objectID) {}

AudioHardwareDevice::~AudioHardwareDevice() = default;

std::string AudioHardwareDevice::channelName(bool, uint32_t) const { return {}; }

void AudioHardwareDevice::bufferFrameSizeRange(uint32_t& minFrames, uint32_t& maxFrames) const {
  minFrames = kMinBufferFrameSize;
  maxFrames = kMaxBufferFrameSize;
}

// One buffer for either direction, so 512 frames at the initial size, unless a backend overrides
// it.
uint32_t AudioHardwareDevice::latency(bool) const { return bufferFrameSize(); }

bool AudioHardwareDevice::anyStarted() const noexcept {
  for (const auto& s : procs_)
    if (s.started.load(std::memory_order_acquire)) return true;
  return false;
}

// Polls the flag so that the I/O thread has nothing to lock or signal. 20000 sleeps of 50
// microseconds put the limit at one second or a little more.
void AudioHardwareDevice::waitForCycleEnd() const noexcept {
  // Bounded: a backend that stopped mid-cycle never leaves the flag set for long.
  for (int i = 0; i < 20000 && inCycle_.load(std::memory_order_acquire); ++i)
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// Takes the first slot whose proc is null. The ID is the index plus one, so slot 0 gives ID 1, and
// 0 is left to mean no callback, which is what outID holds after a failure.
OSStatus AudioHardwareDevice::createIOProcID(AudioDeviceIOProc proc, void* clientData, AudioDeviceIOProcID& outID) {
  outID = 0;
  if (!proc) return kStatusParamErr;
  if (!isAlive()) return kAudioHardwareBadDeviceError;
  std::lock_guard<std::recursive_mutex> g(streamGuard_);
  for (uint32_t i = 0; i < kMaxIOProcs; ++i) {
    IOProcSlot& s = procs_[i];
    if (s.proc.load(std::memory_order_acquire)) continue;
    // proc is stored last because a non-null proc marks the slot as taken; by then the flag is
    // down and the client data is in place.
    s.started.store(false, std::memory_order_release);
    s.clientData.store(clientData, std::memory_order_release);
    s.proc.store(proc, std::memory_order_release);
    outID = i + 1;
    return 0;
  }
  return kAudioHardwareIllegalOperationError;
}

OSStatus AudioHardwareDevice::destroyIOProcID(AudioDeviceIOProcID procID) {
  if (procID == 0 || procID > kMaxIOProcs) return kAudioHardwareIllegalOperationError;
  std::lock_guard<std::recursive_mutex> g(streamGuard_);
  IOProcSlot& s = procs_[procID - 1];
  if (!s.proc.load(std::memory_order_acquire)) return kAudioHardwareIllegalOperationError;
  // stop() locks streamGuard_ a second time, which the recursive mutex allows.
  if (s.started.load(std::memory_order_acquire)) stop(procID);
  // Later cycles skip the slot once proc is null. clientData is cleared after the wait, since a
  // cycle that has already loaded proc still loads clientData for the same call.
  s.proc.store(nullptr, std::memory_order_release);
  waitForCycleEnd();
  s.clientData.store(nullptr, std::memory_order_release);
  return 0;
}

OSStatus AudioHardwareDevice::start(AudioDeviceIOProcID procID) {
  if (procID == 0 || procID > kMaxIOProcs) return kAudioHardwareIllegalOperationError;
  if (!isAlive()) return kAudioHardwareBadDeviceError;
  std::lock_guard<std::recursive_mutex> g(streamGuard_);
  IOProcSlot& s = procs_[procID - 1];
  if (!s.proc.load(std::memory_order_acquire)) return kAudioHardwareIllegalOperationError;
  if (!streamRunning_.load(std::memory_order_acquire)) {
    // Sized here because the cycle must not allocate, and while the stream is closed because a
    // cycle may hold a pointer into silence_. Stereo input needs 4096 * 2 = 8192 floats.
    const size_t need = static_cast<size_t>(kMaxBufferFrameSize) * std::max<uint32_t>(1, channelCount(true));
    if (silence_.size() < need) silence_.assign(need, 0.0f);
    if (OSStatus err = openAndStartStream()) return err;
    streamRunning_.store(true, std::memory_order_release);
  }
  // Set last, so a failed open leaves the slot stopped and start() can be tried again.
  s.started.store(true, std::memory_order_release);
  return 0;
}

OSStatus AudioHardwareDevice::stop(AudioDeviceIOProcID procID) {
  if (procID == 0 || procID > kMaxIOProcs) return kAudioHardwareIllegalOperationError;
  std::lock_guard<std::recursive_mutex> g(streamGuard_);
  IOProcSlot& s = procs_[procID - 1];
  if (!s.proc.load(std::memory_order_acquire)) return kAudioHardwareIllegalOperationError;
  // Must come before anyStarted(), which would otherwise count this slot and keep the stream open.
  // If other callbacks are still started, the stream goes on and the wait below sees out a cycle
  // that may be calling this one.
  s.started.store(false, std::memory_order_release);
  if (!anyStarted() && streamRunning_.load(std::memory_order_acquire)) {
    stopAndCloseStream();
    streamRunning_.store(false, std::memory_order_release);
  }
  waitForCycleEnd();
  return 0;
}

// changeRate picks which value is applied; the other argument is ignored. The started flags are
// left alone, so the same callbacks carry on after the reopen.
OSStatus AudioHardwareDevice::reopenWith(bool changeRate, double rate, uint32_t frames) {
  std::lock_guard<std::recursive_mutex> g(streamGuard_);
  const bool wasRunning = streamRunning_.load(std::memory_order_acquire);
  if (wasRunning) {
    stopAndCloseStream();
    streamRunning_.store(false, std::memory_order_release);
  }
  OSStatus err = 0;
  if (changeRate)
    storeSampleRate(rate);
  else
    err = applyBufferFrameSize(frames);
  if (wasRunning && isAlive()) {
    // An error from applying the size is kept over one from opening. After a failed open
    // streamRunning_ stays false, so the next start() tries to open the stream again.
    if (OSStatus openErr = openAndStartStream()) {
      if (!err) err = openErr;
    } else {
      streamRunning_.store(true, std::memory_order_release);
    }
  }
  return err;
}

OSStatus AudioHardwareDevice::setNominalSampleRate(double rate) {
  if (!isAlive()) return kAudioHardwareBadDeviceError;
  const std::vector<double> rates = availableSampleRates();
  // An exact comparison: 44100.5 is refused where the list holds 44100.
  if (std::find(rates.begin(), rates.end(), rate) == rates.end()) return kAudioDeviceUnsupportedFormatError;
  if (rate == nominalSampleRate()) return 0;
  OSStatus err = reopenWith(true, rate, 0);
  // Sent even if the reopen failed, because the new rate is stored by then.
  notifyPropertyChanged(kAudioDevicePropertyNominalSampleRate);
  return err;
}

OSStatus AudioHardwareDevice::setBufferFrameSize(uint32_t frames) {
  if (!isAlive()) return kAudioHardwareBadDeviceError;
  uint32_t lo = 0, hi = 0;
  bufferFrameSizeRange(lo, hi);
  if (frames < lo || frames > hi) return kStatusParamErr;
  if (frames == bufferFrameSize()) return 0;
  OSStatus err = reopenWith(false, 0, frames);
  notifyPropertyChanged(kAudioDevicePropertyBufferFrameSize);
  return err;
}

OSStatus AudioHardwareDevice::applyBufferFrameSize(uint32_t frames) {
  storeBufferFrameSize(frames);
  return 0;
}

void AudioHardwareDevice::preferredStereoChannels(bool input, uint32_t& left, uint32_t& right) const {
  // One lock covers both channels, so a reader can't get the left of one pair and the right of
  // another. It is separate from streamGuard_, so this call doesn't wait for a stream to open.
  std::lock_guard<std::mutex> g(pairGuard_);
  left = stereo_[input ? 1 : 0][0];
  right = stereo_[input ? 1 : 0][1];
}

void AudioHardwareDevice::setPreferredStereoChannels(bool input, uint32_t left, uint32_t right) {
  {
    std::lock_guard<std::mutex> g(pairGuard_);
    stereo_[input ? 1 : 0][0] = left;
    stereo_[input ? 1 : 0][1] = right;
  }
}

OSStatus AudioHardwareDevice::addPropertyListener(const AudioObjectPropertyAddress& address,
                                                  AudioObjectPropertyListenerProc proc, void* clientData) {
  return listeners_.add(address, proc, clientData);
}

OSStatus AudioHardwareDevice::removePropertyListener(const AudioObjectPropertyAddress& address,
                                                     AudioObjectPropertyListenerProc proc, void* clientData) {
  return listeners_.remove(address, proc, clientData);
}

void AudioHardwareDevice::notifyPropertyChanged(uint32_t selector) {
  // A queued notice must not keep the device alive; if the device is destroyed first, lock() gives
  // null and the notice is dropped.
  std::weak_ptr<AudioHardwareDevice> weak = weak_from_this();
  AudioHardwareSystem::shared().post([weak, selector] {
    if (auto d = weak.lock()) d->deliverPropertyChanged(selector);
  });
}

void AudioHardwareDevice::deliverPropertyChanged(uint32_t selector) { listeners_.deliver(objectID_, selector); }

void AudioHardwareDevice::markGone() {
  std::lock_guard<std::recursive_mutex> g(streamGuard_);
  // Lowered before the close, so that a later resumeStream() finds the device gone and leaves the
  // stream closed although started flags may still be set.
  alive_.store(false, std::memory_order_release);
  if (streamRunning_.load(std::memory_order_acquire)) {
    stopAndCloseStream();
    streamRunning_.store(false, std::memory_order_release);
  }
}

// Leaves the started flags as they are; resumeStream() reads them to decide whether the stream is
// still wanted.
bool AudioHardwareDevice::suspendStream() {
  std::lock_guard<std::recursive_mutex> g(streamGuard_);
  if (!streamRunning_.load(std::memory_order_acquire)) return false;
  stopAndCloseStream();
  streamRunning_.store(false, std::memory_order_release);
  return true;
}

void AudioHardwareDevice::resumeStream() {
  std::lock_guard<std::recursive_mutex> g(streamGuard_);
  if (!isAlive() || streamRunning_.load(std::memory_order_acquire) || !anyStarted()) return;
  if (openAndStartStream() == 0) streamRunning_.store(true, std::memory_order_release);
}

void AudioHardwareDevice::runCycle(const float* input, uint32_t inChannels, float* output, uint32_t outChannels,
                                   uint32_t frames, uint64_t hostTime) noexcept {
  inCycle_.store(true, std::memory_order_release);
  if (output && outChannels) std::memset(output, 0, sizeof(float) * frames * outChannels);
  const double rate = nominalSampleRate();
  double sampleTime = sampleTime_.load(std::memory_order_relaxed);
  uint32_t done = 0;
  while (done < frames) {
    // A buffer of 10000 frames is handed out as slices of 4096, 4096 and 1808.
    const uint32_t n = std::min(frames - done, kMaxBufferFrameSize);
    AudioBufferList in;
    AudioBufferList out;
    if (inChannels) {
      // Without input, each slice reads the same zeros from the start of silence_. If that buffer
      // is too small for the channel count, no input buffer is filled in.
      const float* src = input ? input + static_cast<size_t>(done) * inChannels
                               : (silence_.size() >= static_cast<size_t>(n) * inChannels ? silence_.data() : nullptr);
      if (src) {
        in.numberBuffers = 1;
        in.buffers[0] = {inChannels, static_cast<uint32_t>(n * inChannels * sizeof(float)), const_cast<float*>(src)};
      }
    }
    if (outChannels && output) {
      out.numberBuffers = 1;
      out.buffers[0] = {outChannels, static_cast<uint32_t>(n * outChannels * sizeof(float)),
                        output + static_cast<size_t>(done) * outChannels};
    }
    // Moves the host time on by the frames already done, in nanoseconds: at 48000 Hz the second
    // slice starts 4096 frames, or 85333333 ns, after the first. A rate of zero would divide by
    // zero, so hostTime is used as it is.
    const uint64_t sliceHost =
        rate > 0 ? hostTime + static_cast<uint64_t>(static_cast<double>(done) * 1e9 / rate) : hostTime;
    const AudioTimeStamp now{sliceHost, sampleTime};
    // The callbacks share one output buffer, in slot order, so a later one finds what an earlier
    // one wrote.
    for (auto& s : procs_) {
      if (!s.started.load(std::memory_order_acquire)) continue;
      AudioDeviceIOProc proc = s.proc.load(std::memory_order_acquire);
      if (proc) proc(objectID_, &now, &in, &now, &out, &now, s.clientData.load(std::memory_order_acquire));
    }
    sampleTime += n;
    done += n;
  }
  // The count runs on from cycle to cycle and isn't reset when the stream is reopened.
  sampleTime_.store(sampleTime, std::memory_order_relaxed);
  inCycle_.store(false, std::memory_order_release);
}

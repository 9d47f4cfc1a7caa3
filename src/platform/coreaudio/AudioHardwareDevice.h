#pragma once
// One audio device of the hardware layer. The base keeps what every backend
// shares: the registered I/O callbacks, the property listeners, the nominal
// rate and buffer size, the preferred stereo pairs and the real-time cycle
// that zeroes the output, slices oversize buffers and calls the callbacks.
// Backends open, start, stop and close their stream.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/coreaudio/AudioHardwareTypes.h"
#include "platform/coreaudio/AudioPropertyListeners.h"

class AudioHardwareDevice : public std::enable_shared_from_this<AudioHardwareDevice> {
public:
  static constexpr uint32_t kMinBufferFrameSize = 16;
  // Largest slice handed to the callbacks; bigger device buffers are cut up.
  static constexpr uint32_t kMaxBufferFrameSize = 4096;
  static constexpr uint32_t kMaxIOProcs = 4;

  // `streamGuard` serialises stream changes; devices of one library share one
  // so that a re-scan of that library excludes them all.
  AudioHardwareDevice(AudioObjectID objectID, std::recursive_mutex& streamGuard);
  virtual ~AudioHardwareDevice();
  AudioHardwareDevice(const AudioHardwareDevice&) = delete;
  AudioHardwareDevice& operator=(const AudioHardwareDevice&) = delete;

  AudioObjectID objectID() const noexcept { return objectID_; }
  virtual std::string uid() const = 0;
  virtual std::string modelUID() const = 0;
  virtual std::string name() const = 0;
  virtual uint32_t channelCount(bool input) const = 0;
  // The name of channel `channel` (from 1); empty where the backend has none.
  virtual std::string channelName(bool input, uint32_t channel) const;
  virtual std::vector<double> availableSampleRates() const = 0;
  virtual void bufferFrameSizeRange(uint32_t& minFrames, uint32_t& maxFrames) const;
  virtual uint32_t latency(bool input) const;

  // Safe on the I/O thread.
  double nominalSampleRate() const noexcept { return sampleRate_.load(std::memory_order_acquire); }
  uint32_t bufferFrameSize() const noexcept { return bufferFrameSize_.load(std::memory_order_acquire); }
  bool isRunning() const noexcept { return streamRunning_.load(std::memory_order_acquire); }
  // False once the device has left the system's list.
  bool isAlive() const noexcept { return alive_.load(std::memory_order_acquire); }

  // Rates must be among availableSampleRates(); a running stream is reopened.
  OSStatus setNominalSampleRate(double rate);
  // Sizes outside bufferFrameSizeRange() give -50.
  OSStatus setBufferFrameSize(uint32_t frames);

  // Counted from 1, as the hardware layer counts them.
  void preferredStereoChannels(bool input, uint32_t& left, uint32_t& right) const;
  void setPreferredStereoChannels(bool input, uint32_t left, uint32_t right);

  OSStatus createIOProcID(AudioDeviceIOProc proc, void* clientData, AudioDeviceIOProcID& outID);
  // Returns once no cycle is calling the callback any more.
  OSStatus destroyIOProcID(AudioDeviceIOProcID procID);
  OSStatus start(AudioDeviceIOProcID procID);
  OSStatus stop(AudioDeviceIOProcID procID);

  // Listeners are called on the hardware layer's notification thread; once
  // removal returns, no call is in flight.
  OSStatus addPropertyListener(const AudioObjectPropertyAddress& address, AudioObjectPropertyListenerProc proc,
                               void* clientData);
  OSStatus removePropertyListener(const AudioObjectPropertyAddress& address, AudioObjectPropertyListenerProc proc,
                                  void* clientData);
  // Queues a change notice for the notification thread.
  void notifyPropertyChanged(uint32_t selector);
  // Called on the notification thread.
  void deliverPropertyChanged(uint32_t selector);

  // Used by the system when it re-scans.
  void markGone();
  // Closes the stream for a re-scan; answers whether it was running.
  bool suspendStream();
  void resumeStream();

protected:
  // Called with streamGuard_ held.
  virtual OSStatus openAndStartStream() = 0;
  virtual void stopAndCloseStream() = 0;
  // Called with streamGuard_ held and the stream closed; the default stores the value.
  virtual OSStatus applyBufferFrameSize(uint32_t frames);

  void storeSampleRate(double rate) noexcept { sampleRate_.store(rate, std::memory_order_release); }
  void storeBufferFrameSize(uint32_t frames) noexcept { bufferFrameSize_.store(frames, std::memory_order_release); }

  // The real-time cycle: zeroes `output`, then hands the callbacks slices of at
  // most kMaxBufferFrameSize frames. `input` may be null (silence is given).
  // Never allocates, never waits.
  void runCycle(const float* input, uint32_t inChannels, float* output, uint32_t outChannels, uint32_t frames,
                uint64_t hostTime) noexcept;

  std::recursive_mutex& streamGuard_;

private:
  struct IOProcSlot {
    std::atomic<AudioDeviceIOProc> proc{nullptr};
    std::atomic<void*> clientData{nullptr};
    std::atomic<bool> started{false};
  };

  bool anyStarted() const noexcept;
  void waitForCycleEnd() const noexcept;
  OSStatus reopenWith(bool changeRate, double rate, uint32_t frames);

  const AudioObjectID objectID_;
  std::atomic<double> sampleRate_{0};
  std::atomic<uint32_t> bufferFrameSize_{512};
  std::atomic<bool> streamRunning_{false};
  std::atomic<bool> alive_{true};
  std::atomic<bool> inCycle_{false};
  std::atomic<double> sampleTime_{0};
  std::array<IOProcSlot, kMaxIOProcs> procs_;
  std::vector<float> silence_;  // a zero input slice, sized once
  AudioPropertyListeners listeners_;
  mutable std::mutex pairGuard_;
  uint32_t stereo_[2][2] = {{1, 2}, {1, 2}};  // [input][left/right]
};

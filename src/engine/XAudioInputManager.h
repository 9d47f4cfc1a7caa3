#pragma once
// Carries the input device's samples from the driver's cycle to one live
// input through two alternating buffers; writer and readers exclude each other.
//
// Threads: the writer and the reader run on audio I/O threads and exclude
// each other with a short spin guard held only for the copy. Allocation,
// freeing, clearing and the channel map run on the main thread under the
// manager's lock and take the same guard while they touch what the audio
// threads read, so they never meet a copy half done.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/XAudioIOManager.h"

class XAudioInputManager : public XAudioIOManager {
public:
  static constexpr const char kClassName[] = "XAudioInputManager";
  static constexpr uint32_t kInputBufferFrames = 8192;
  static constexpr int32_t kSettingsVersion = 509;

  explicit XAudioInputManager(uint32_t numOfChannels = 2);

  OSStatus allocateBuffers(uint32_t numOfFrames);
  OSStatus deallocateBuffers();
  OSStatus cleanProcessorHistory() override;

  OSStatus signInAudioDriver() override;
  OSStatus signOutAudioDriver() override;
  void audioDriverSwitchToDevice(const CfRef& sender) override;

  uint32_t inputLatency() const;
  int32_t inputRedirection(uint32_t channel) const;
  OSStatus redirectInputTo(uint32_t channel, int32_t newInputID);
  OSStatus resetIORedirection() override;

  void saveCurrentSettings(CfDictionary& dict) override;
  bool restoreCurrentSettings(const CfDictionary& dict, Ref<XError>* error) override;

  // The writer (audio I/O thread), called by the driver every input cycle.
  virtual OSStatus fillInAudioBuffers(uint64_t inputPosition, const float* const* bufferArray, uint32_t numOfChannels,
                                      uint32_t numOfFrames);
  // The reader (audio I/O thread), called by the live input.
  virtual uint32_t fillOutAudioBuffers(uint64_t position, float* const* bufferArray, uint32_t numOfChannels,
                                       uint32_t numOfRequestedFrames, float sampleRate);

  uint32_t inputNumOfChannels() const noexcept { return inputNumOfChannels_.load(std::memory_order_relaxed); }
  uint32_t inputAudioBufferSize() const noexcept { return inputAudioBufferSize_.load(std::memory_order_relaxed); }
  uint32_t currInputBufferToReadID() const;
  uint64_t currentInputPosition() const;
  // Entries of the channel map (2 of -1 without input channels).
  uint32_t numOfChannelMapEntries() const;

protected:
  ~XAudioInputManager() override;
  void writeDeferredLog(uint32_t bits) override;

private:
  enum : uint32_t {
    kLogTooManyFrames = 1u << 0,
    kLogWriterNilP = 1u << 1,
    kLogReaderNilP = 1u << 2,
  };

  // The buffers and the map as one unit, so that they are swapped together.
  struct Store {
    std::vector<std::unique_ptr<float[]>> storage;
    std::vector<float*> array1;
    std::vector<float*> array2;
    std::vector<int32_t> map;
  };

  class SpinGuard {
  public:
    explicit SpinGuard(std::atomic_flag& f) noexcept;
    ~SpinGuard() { flag_.clear(std::memory_order_release); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

  private:
    std::atomic_flag& flag_;
  };

  // Swaps `next` in under the guard; the old store comes back in `next`.
  void installStore(Store& next, uint32_t numOfDeviceChannels, uint32_t frames);

  Store store_;
  std::atomic<uint32_t> inputNumOfChannels_{0};
  std::atomic<uint32_t> inputAudioBufferSize_{0};
  uint32_t currInputBufferToReadID_ = 0;
  uint64_t currentInputPosition_ = 0;
  mutable std::atomic_flag exclusion_ = ATOMIC_FLAG_INIT;
};

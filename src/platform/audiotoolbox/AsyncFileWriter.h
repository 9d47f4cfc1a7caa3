#pragma once
// Non-blocking writes into a libsndfile handle: the caller's frames are
// interleaved into a float ring and a writer thread stores them. The caller
// never waits; a full ring answers kAudioFileAsyncWriteBufferOverflow. While
// frames arrive the thread rewrites the header about once a second, so a
// file cut off by a crash still reads back up to that point.

#include <sndfile.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/audiotoolbox/FloatRing.h"
#include "platform/foundation/StatusException.h"

class AsyncFileWriter {
public:
  // capacityFrames frames of `channels` channels are buffered.
  AsyncFileWriter(SNDFILE* file, uint32_t channels, size_t capacityFrames = 1u << 17);
  ~AsyncFileWriter();  // drains and stops
  AsyncFileWriter(const AsyncFileWriter&) = delete;
  AsyncFileWriter& operator=(const AsyncFileWriter&) = delete;

  // From the producer thread. Channels beyond numOfChannels are written as silence.
  OSStatus write(const float* const* channels, uint32_t numOfChannels, uint32_t frames) noexcept;
  // Waits until everything pushed is stored, then stops the thread. Answers the
  // first write failure of the thread, or 0.
  OSStatus drain();
  uint64_t framesStored() const noexcept { return framesStored_.load(std::memory_order_acquire); }
  // The first failure of the writer thread, or 0; any thread.
  OSStatus failure() const noexcept { return failure_.load(std::memory_order_acquire); }

  // Tests: the writer thread sleeps this long before storing each block.
  static void setStallBeforeEachStoreForTesting(uint32_t milliseconds) noexcept;

private:
  void run();

  SNDFILE* file_;
  uint32_t channels_;
  FloatRing ring_;
  std::thread thread_;
  std::mutex wakeGuard_;
  std::condition_variable wake_;
  std::atomic<bool> stop_{false};
  std::atomic<OSStatus> failure_{0};
  std::atomic<uint64_t> framesStored_{0};
};

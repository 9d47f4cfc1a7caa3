/*
 * Serves I/O cycles from a thread that sleeps until computed deadlines. Rate and buffer size are
 * read once when the stream opens and passed to the thread by value, so a change takes effect
 * after the stream is closed and opened again. output_ is sized before the thread starts and is
 * not resized while it runs.
 */
#include "platform/coreaudio/NullAudioDevice.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>

#include "platform/coreaudio/AudioHostTime.h"

NullAudioDevice::NullAudioDevice() : AudioHardwareDevice(kAudioNullDeviceID, ownGuard_) {
  storeSampleRate(44100.0);
  storeBufferFrameSize(512);
}

// The thread must end here: run() uses members of this class, and destroying a joinable
// std::thread terminates the program.
NullAudioDevice::~NullAudioDevice() {
  std::lock_guard<std::recursive_mutex> g(streamGuard_);
  stopAndCloseStream();
}

std::vector<double> NullAudioDevice::availableSampleRates() const {
  return {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
}

OSStatus NullAudioDevice::openAndStartStream() {
  if (thread_.joinable()) return 0;
  const uint32_t frames = bufferFrameSize();
  const double rate = nominalSampleRate();
  if (rate <= 0 || frames == 0) return kAudioDeviceUnsupportedFormatError;
  output_.assign(static_cast<size_t>(frames) * kChannels, 0.0f);
  quit_.store(false, std::memory_order_release);
  thread_ = std::thread([this, rate, frames] { run(rate, frames); });
  return 0;
}

void NullAudioDevice::stopAndCloseStream() {
  if (!thread_.joinable()) return;
  quit_.store(true, std::memory_order_release);
  thread_.join();
}

void NullAudioDevice::run(double rate, uint32_t frames) {
  // Real-time priority where the system grants it; plain scheduling otherwise.
  sched_param prm{};
  prm.sched_priority = 10;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &prm);

  using clock = std::chrono::steady_clock;
  // 512 frames at 44100 give 11609977 ns, the fraction cut off.
  const auto period = std::chrono::nanoseconds(static_cast<int64_t>(static_cast<double>(frames) * 1e9 / rate));
  const auto start = clock::now();
  uint64_t served = 0;
  while (!quit_.load(std::memory_order_acquire)) {
    // Deadlines come from the cycle count, so sleeping late never accumulates drift.
    const auto due = start + period * static_cast<int64_t>(served);
    std::this_thread::sleep_until(due);
    // Stopping may have been asked for during the sleep; without this check one more cycle would
    // be served.
    if (quit_.load(std::memory_order_acquire)) break;
    runCycle(nullptr, kChannels, output_.data(), kChannels, frames, AudioHostTime::now());
    ++served;
    cycles_.fetch_add(1, std::memory_order_relaxed);
  }
}

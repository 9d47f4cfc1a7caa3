#pragma once
// The device that is always there: a real-time thread paced by the host clock,
// silent input, output that goes nowhere. The default where no other device exists.

#include <atomic>
#include <thread>
#include <vector>

#include "platform/coreaudio/AudioHardwareDevice.h"

class NullAudioDevice : public AudioHardwareDevice {
public:
  static constexpr uint32_t kChannels = 2;

  NullAudioDevice();
  ~NullAudioDevice() override;

  std::string uid() const override { return "BrevaneNullAudioDevice"; }
  std::string modelUID() const override { return "BrevaneNullAudioDevice"; }
  std::string name() const override { return "Null Audio Device"; }
  uint32_t channelCount(bool) const override { return kChannels; }
  std::vector<double> availableSampleRates() const override;

  // Cycles served since creation (for tests and the benchmark).
  uint64_t cycleCount() const noexcept { return cycles_.load(std::memory_order_relaxed); }

protected:
  OSStatus openAndStartStream() override;
  void stopAndCloseStream() override;

private:
  void run(double rate, uint32_t frames);

  std::recursive_mutex ownGuard_;
  std::thread thread_;
  std::atomic<bool> quit_{false};
  std::atomic<uint64_t> cycles_{0};
  std::vector<float> output_;
};

#pragma once
// A manager that owns a running platform clock (internal sync, 30..200 BPM)
// and the MIDI destinations to which that clock sends MIDI beat clock. It
// answers one command of the bus: 101, set tempo (parameter: a pointer to a
// double). It does not follow the transport.
//
// Threads: Initialize takes the lock; the other operations belong on one thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/CXManager.h"
#include "platform/audiotoolbox/AudioClock.h"

inline constexpr int32_t kCXMIDIClockGeneratorSetTempoCmd = 101;

class CXMIDIClockGenerator : public CXManager {
public:
  CXMIDIClockGenerator() = default;
  ~CXMIDIClockGenerator() override;

  OSStatus DoCommandSelf(uint64_t senderType, int32_t message, uint64_t parameter) override;

  virtual OSStatus Initialize(double bpm);
  // Lets the time poller make and drop its master clock of this class.
  static void InstallAsMasterClock();
  virtual OSStatus GetCurrentTime(uint32_t format, AudioClockTime* out);
  virtual double GetCurrentBPM();
  // Answers the previous tempo.
  virtual double SetCurrentBPM(double bpm);
  virtual OSStatus AddMIDIReceiver(uint32_t endpoint);
  virtual OSStatus RemoveMIDIReceiver(uint32_t endpoint);
  virtual OSStatus UpdateMIDIReceiversList();

  // For the tests and the clock's readers: the destinations in order.
  std::vector<uint32_t> midiReceivers() const { return receivers_ ? *receivers_ : std::vector<uint32_t>{}; }
  bool isClockRunning() const { return clock_ && clock_->isRunning(); }

private:
  void disposeClock();

  std::unique_ptr<AudioClock> clock_;
  std::unique_ptr<std::vector<uint32_t>> receivers_;
};

#pragma once
// The transport clock the driver advances by every output slice it renders.
// The editing layer's master transport installs itself at start-up (the tests
// in their set-up); with none installed the driver advances nothing.

#include <cstdint>

class XAudioTransportClock {
public:
  virtual ~XAudioTransportClock();
  // Audio thread: touches atomics only.
  virtual void syncToAbsoluteTimeByDeltaTime(uint64_t deltaFrames) noexcept = 0;

  // Answers the clock, making it on first use; it lives until the process ends.
  using Source = XAudioTransportClock* (*)();
  static void install(Source source) noexcept;
  // Null with no clock installed. The driver asks on the main thread as it
  // starts, so that the audio thread never makes it.
  static XAudioTransportClock* clock();
};

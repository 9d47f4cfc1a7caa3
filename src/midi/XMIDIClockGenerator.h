#pragma once
// The system's musical clock: a platform clock in internal sync with a tempo
// in beats per minute (30..300), running while the master transport plays.
// It sends no MIDI. Plug-in hosts read its beats, tempo and state on their
// render thread without a lock; the tempo controls show and change the tempo.
//
// Threads: commands on the main thread; isPlaying, currentBPM and
// currentTime from any thread.

#include <atomic>
#include <memory>

#include "core/XController.h"
#include "platform/audiotoolbox/AudioClock.h"

struct Notification;

inline constexpr const char kXMIDIClockGeneratorDidStart[] = "kXMIDIClockGeneratorDidStart";
inline constexpr const char kXMIDIClockGeneratorDidStop[] = "kXMIDIClockGeneratorDidStop";
inline constexpr const char kXMIDIClockGeneratorCurrentBPM[] = "kXMIDIClockGeneratorCurrentBPM";

class XMIDIClockGenerator : public XController {
public:
  static Ref<XMIDIClockGenerator> sharedXMIDIClockGenerator();
  // For the render thread: only tries the guard, null while it is busy.
  static Ref<XMIDIClockGenerator> trySharedXMIDIClockGenerator();
  static void allocSharedXMIDIClockGenerator();
  static void deallocSharedXMIDIClockGenerator();

  XMIDIClockGenerator();

  OSStatus initCAClockRef();
  void masterTransportCmd(const Notification& notification);

  void start();
  void start(double bpm);
  void startAt(double seconds);
  void start(double bpm, double seconds);
  void stop();

  void setCurrentTime(const AudioClockTime* time);
  void setCurrentTimeBySeconds(double seconds);
  // Sets the position in samples, as the name does not say.
  void setCurrentTimeByBeats(double value);
  void setCurrentBPM(double bpm);
  // Zero-filled when there is no clock or it refuses.
  AudioClockTime currentTime(uint32_t format) const;

  bool isPlaying() const noexcept { return isPlaying_.load(std::memory_order_acquire); }
  double currentBPM() const noexcept { return currentBPM_.load(std::memory_order_acquire); }
  bool hasClock() const noexcept { return clock_ != nullptr; }

protected:
  ~XMIDIClockGenerator() override;

private:
  std::unique_ptr<AudioClock> clock_;
  std::atomic<bool> isPlaying_{false};
  std::atomic<double> currentBPM_{0.0};
};

#pragma once
// A musical clock of our own: internal sync only, a tempo in beats per
// minute, start and stop, and the current time in seconds, samples and beats
// (beats accumulate across tempo changes). Time queries take no lock, so a
// render thread may ask while the main thread starts, stops or changes the
// tempo. While it runs, its MIDI-clock destinations get 0xF8 at 24 per beat
// from a thread of its own.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/StatusException.h"

inline constexpr uint32_t kAudioClockProperty_SyncMode = 0x73796E6Du;               // 'synm'
inline constexpr uint32_t kAudioClockProperty_MIDIClockDestinations = 0x6D626364u;  // 'mbcd'
inline constexpr uint32_t kAudioClockSyncMode_Internal = 0x696E7472u;               // 'intr'
inline constexpr uint32_t kAudioClockTimeFormat_Seconds = 0x73656373u;              // 'secs'
inline constexpr uint32_t kAudioClockTimeFormat_Samples = 0x73616D70u;              // 'samp'
inline constexpr uint32_t kAudioClockTimeFormat_Beats = 0x62656174u;                // 'beat'
// An unknown format or sync mode, or a destination that cannot be reached.
inline constexpr OSStatus kAudioClockUnsupportedErr = -66816;

struct AudioClockTime {
  uint32_t format = 0;
  uint32_t reserved = 0;
  double value = 0.0;
};

class AudioClock {
public:
  explicit AudioClock(double sampleRate = 48000.0);
  ~AudioClock();
  AudioClock(const AudioClock&) = delete;
  AudioClock& operator=(const AudioClock&) = delete;

  // Only internal sync exists.
  OSStatus setSyncMode(uint32_t mode);
  uint32_t syncMode() const { return kAudioClockSyncMode_Internal; }

  OSStatus start();
  OSStatus stop();
  bool isRunning() const noexcept { return running_.load(std::memory_order_acquire); }

  // Effective now; positive tempi only.
  OSStatus setCurrentTempo(double bpm);
  double currentTempo() const noexcept;
  // Moves the position; seconds, samples or beats.
  OSStatus setCurrentTime(const AudioClockTime& time);
  // Lock-free and allocation-free.
  OSStatus getCurrentTime(uint32_t format, AudioClockTime* out) const noexcept;

  // MIDI endpoint references; an empty list sends no clock.
  OSStatus setMIDIClockDestinations(const std::vector<uint32_t>& destinations);
  std::vector<uint32_t> midiClockDestinations() const;

private:
  struct Anchor {
    int64_t nanos;   // steady time of the anchor
    double seconds;  // position at the anchor
    double beats;
    double tempo;
    bool running;
  };
  Anchor anchor() const noexcept;
  Anchor now(int64_t* nanosOut = nullptr) const noexcept;
  // Main thread: publishes a new anchor for the readers.
  void publish(const Anchor& a) noexcept;
  void tickLoop();
  void stopTicker();
  void startTickerIfNeeded();

  const double sampleRate_;
  // Seqlock: odd while the anchor is being written.
  std::atomic<uint32_t> seq_{0};
  std::atomic<int64_t> nanos_{0};
  std::atomic<double> seconds_{0.0};
  std::atomic<double> beats_{0.0};
  std::atomic<double> tempo_{120.0};
  std::atomic<bool> running_{false};

  mutable std::mutex destGuard_;
  std::vector<uint32_t> destinations_;
  uint32_t midiClient_ = 0;
  std::vector<uint32_t> ports_;
  std::thread ticker_;
  std::condition_variable tickWake_;
  bool tickStop_ = false;
};

#pragma once
// The system's own time and pitch units, over Rubber Band's real-time
// mode: one processor answering the two format-converter descriptions
// ('aufc'/'nutp'/'appl' and 'aufc'/'tmpt'/'appl'). They are made by
// description only and never listed with the installed plug-ins.
//
// Parameters (global scope, element 0): 0 rate (time ratio 1/rate), 1 pitch
// in cents (scale 2^(cents/1200)), 4 overlap (the window length: 3...11
// short, 12...23 standard, 24...32 long), 6 peak locking (laminar phase
// when on, independent when off), 7 transient preservation (crisp
// transients when on, smooth when off).
//
// Threads: initialise, the overlap (it changes the window, so the stretcher
// is rebuilt), the sample rate and reset run off the audio thread and swap
// the stretcher in under the unit's lock. The other parameters are stored
// and taken by the render at the start of its next buffer. The render only
// tries the lock and passes its input through on contention; once set up
// it does not allocate.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/StatusException.h"

namespace RubberBand {
class RubberBandStretcher;
}

inline constexpr uint32_t kXPluginTypeFormatConverter = 0x61756663;  // 'aufc'
inline constexpr uint32_t kXTimePitchSubTypeNew = 0x6e757470;        // 'nutp'
inline constexpr uint32_t kXTimePitchSubTypeClassic = 0x746d7074;    // 'tmpt'
inline constexpr uint32_t kXSystemManufacturer = 0x6170706c;         // 'appl'

class RubberBandTimePitchUnit {
public:
  enum Parameter : uint32_t { kRate = 0, kPitch = 1, kOverlap = 4, kPeakLocking = 6, kTransientPreservation = 7 };
  static constexpr uint32_t kMaxFramesPerSlice = 1024;
  static constexpr uint32_t kMaxChannels = 16;
  static constexpr float kMinRate = 1.0f / 32.0f;
  static constexpr float kMaxRate = 32.0f;
  static constexpr float kMaxCents = 2400.0f;

  // Fills `buffers` (channels x frames) with the next input; answers the
  // frames given (fewer at the material's end: the rest is silence).
  using InputCallback = uint32_t (*)(void* context, float* const* buffers, uint32_t channels, uint32_t frames);

  // Whether a description names one of these units.
  static bool isOwnDescription(uint32_t type, uint32_t subType, uint32_t manufacturer) noexcept;
  // A new, uninitialised unit for a description; null when it names none.
  static std::unique_ptr<RubberBandTimePitchUnit> makeForDescription(uint32_t type, uint32_t subType,
                                                                     uint32_t manufacturer);

  explicit RubberBandTimePitchUnit(uint32_t subType);
  ~RubberBandTimePitchUnit();
  RubberBandTimePitchUnit(const RubberBandTimePitchUnit&) = delete;
  RubberBandTimePitchUnit& operator=(const RubberBandTimePitchUnit&) = delete;

  uint32_t subType() const noexcept { return subType_; }
  // Off the audio thread. -50 for no channels, more than kMaxChannels or a
  // rate that is not positive.
  OSStatus initialize(uint32_t channels, double sampleRate);
  void uninitialize();
  bool isInitialized() const noexcept { return initialized_.load(std::memory_order_acquire); }
  uint32_t numOfChannels() const noexcept { return channels_; }
  double sampleRate() const noexcept { return sampleRate_; }
  // Off the audio thread; rebuilds the stretcher when initialised.
  OSStatus setSampleRate(double sampleRate);

  // -10878 (invalid parameter) for an unknown ID; values are clipped.
  OSStatus setParameter(uint32_t id, float value);
  float parameter(uint32_t id) const noexcept;

  // Whether the start delay is dropped from the output, so that it starts
  // aligned with the input. Taken at the next reset.
  void setCompensatesStartDelay(bool on) noexcept { compensate_.store(on, std::memory_order_relaxed); }
  // The stretcher's start delay in output frames.
  uint32_t latency() const noexcept { return latency_.load(std::memory_order_relaxed); }
  // Off the audio thread: forgets the history; the next render starts afresh.
  void reset();

  // The whole material at once, off the audio thread: a stretcher of its
  // own studies all `frames` of the input first, then stretches with the
  // channels on threads of their own, at the parameters as last set. `read`
  // fills up to n frames from an offset into the material and answers the
  // frames given; `write` takes each finished block and answers its status.
  // Answers the first failure (-50 when no stretcher can be made).
  using OfflineReader = std::function<uint32_t(float* const* buffers, uint64_t offset, uint32_t frames)>;
  using OfflineWriter = std::function<OSStatus(float* const* buffers, uint32_t frames)>;
  OSStatus renderOffline(uint64_t frames, const OfflineReader& read, const OfflineWriter& write) const;

  // Renders `frames` (at most kMaxFramesPerSlice) into `out`, pulling its
  // input through `input` as the stretcher asks for it; answers the frames
  // rendered. Uninitialised or busy, the input passes through.
  uint32_t render(float* const* out, uint32_t channels, uint32_t frames, InputCallback input, void* context);

private:
  OSStatus rebuild();
  int optionsFor(uint32_t overlap) const noexcept;
  int offlineOptions() const noexcept;
  void takePendingParameters() noexcept;
  void prime();
  uint32_t pullAndProcess(InputCallback input, void* context, uint32_t frames);
  static uint32_t passThrough(float* const* out, uint32_t channels, uint32_t frames, InputCallback input,
                              void* context);

  const uint32_t subType_;
  std::mutex lock_;
  std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
  std::vector<std::vector<float>> inputScratch_;
  std::vector<std::vector<float>> discardScratch_;
  uint32_t channels_ = 0;
  double sampleRate_ = 44100.0;
  std::atomic<bool> initialized_{false};
  std::atomic<bool> compensate_{true};
  std::atomic<uint32_t> latency_{0};
  // Render state, under the lock.
  bool needsStart_ = true;
  uint32_t toDiscard_ = 0;
  double appliedTimeRatio_ = 1.0;
  double appliedPitchScale_ = 1.0;
  bool appliedPeakLocking_ = true;
  bool appliedTransients_ = true;
  // Parameters as last set.
  std::atomic<float> rate_{1.0f};
  std::atomic<float> cents_{0.0f};
  std::atomic<uint32_t> overlap_{32};
  std::atomic<bool> peakLocking_{true};
  std::atomic<bool> transients_{true};
};

#include "platform/audiounit/RubberBandTimePitchUnit.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using RubberBand::RubberBandStretcher;

namespace {
constexpr OSStatus kInvalidParameter = -10878;
constexpr OSStatus kBadArgument = -50;
// Enough rounds of pull and process for one slice at the slowest rate.
constexpr int kMaxRoundsPerSlice = 4096;
}  // namespace

bool RubberBandTimePitchUnit::isOwnDescription(uint32_t type, uint32_t subType, uint32_t manufacturer) noexcept {
  return type == kXPluginTypeFormatConverter && manufacturer == kXSystemManufacturer &&
         (subType == kXTimePitchSubTypeNew || subType == kXTimePitchSubTypeClassic);
}

std::unique_ptr<RubberBandTimePitchUnit> RubberBandTimePitchUnit::makeForDescription(uint32_t type, uint32_t subType,
                                                                                     uint32_t manufacturer) {
  if (!isOwnDescription(type, subType, manufacturer)) return nullptr;
  return std::make_unique<RubberBandTimePitchUnit>(subType);
}

RubberBandTimePitchUnit::RubberBandTimePitchUnit(uint32_t subType) : subType_(subType) {}

RubberBandTimePitchUnit::~RubberBandTimePitchUnit() = default;

int RubberBandTimePitchUnit::optionsFor(uint32_t overlap) const noexcept {
  // The faster engine honours the window, phase and transient options. The
  // pitch shifter's pitch method keeps changes of the pitch scale smooth
  // while running; it resamples even at the scale 1, which the time
  // stretcher keeps, so there the resampler is left out.
  int options = RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFaster |
                RubberBandStretcher::OptionChannelsTogether;
  if (subType_ != kXTimePitchSubTypeNew) options |= RubberBandStretcher::OptionPitchHighConsistency;
  if (overlap < 12)
    options |= RubberBandStretcher::OptionWindowShort;
  else if (overlap >= 24)
    options |= RubberBandStretcher::OptionWindowLong;
  options |=
      peakLocking_.load() ? RubberBandStretcher::OptionPhaseLaminar : RubberBandStretcher::OptionPhaseIndependent;
  options |=
      transients_.load() ? RubberBandStretcher::OptionTransientsCrisp : RubberBandStretcher::OptionTransientsSmooth;
  return options;
}

int RubberBandTimePitchUnit::offlineOptions() const noexcept {
  // The real-time set without its real-time choices: the stretcher studies
  // the whole input, and the faster engine then stretches each channel apart
  // on a thread of its own.
  int options = optionsFor(overlap_.load()) & ~RubberBandStretcher::OptionProcessRealTime &
                ~RubberBandStretcher::OptionChannelsTogether & ~RubberBandStretcher::OptionPitchHighConsistency;
  return options | RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionThreadingAuto;
}

OSStatus RubberBandTimePitchUnit::renderOffline(uint64_t frames, const OfflineReader& read,
                                                const OfflineWriter& write) const {
  const uint32_t channels = channels_;
  if (channels == 0 || !read || !write) return kBadArgument;
  // Small blocks keep the channel threads fed: while this thread reads a
  // block and writes out what is ready they work on what they hold, and
  // with large blocks they run dry in between.
  constexpr uint32_t kBlock = 1024;
  std::unique_ptr<RubberBandStretcher> s;
  try {
    s = std::make_unique<RubberBandStretcher>(size_t(std::lround(sampleRate_)), channels, offlineOptions(),
                                              1.0 / double(rate_.load()),
                                              std::pow(2.0, double(cents_.load()) / 1200.0));
    s->setExpectedInputDuration(size_t(frames));
    s->setMaxProcessSize(kBlock);
  } catch (...) {
    return kBadArgument;
  }
  std::vector<std::vector<float>> store(channels, std::vector<float>(kBlock, 0.0f));
  float* at[kMaxChannels];
  for (uint32_t c = 0; c < channels; ++c) at[c] = store[c].data();
  // One pass over the material: each block read (silence past what the
  // reader gives) and handed to `take` with whether it is the last.
  auto pass = [&](auto&& take) -> OSStatus {
    for (uint64_t offset = 0; offset < frames;) {
      const auto n = uint32_t(std::min<uint64_t>(kBlock, frames - offset));
      const uint32_t got = std::min(read(at, offset, n), n);
      for (uint32_t c = 0; c < channels; ++c) std::fill(at[c] + got, at[c] + n, 0.0f);
      offset += n;
      if (const OSStatus status = take(n, offset >= frames)) return status;
    }
    return 0;
  };
  // What is ready goes out through the same block store the input came in.
  auto drain = [&]() -> OSStatus {
    for (int available = s->available(); available > 0; available = s->available()) {
      const auto n = uint32_t(std::min<int>(available, int(kBlock)));
      s->retrieve(at, n);
      if (const OSStatus status = write(at, n)) return status;
    }
    return 0;
  };
  if (frames == 0) return 0;
  OSStatus status = pass([&](uint32_t n, bool last) {
    s->study(at, n, last);
    return OSStatus(0);
  });
  if (status == 0)
    status = pass([&](uint32_t n, bool last) {
      s->process(at, n, last);
      return drain();
    });
  // After the last block the stretcher still hands out what its threads finish.
  while (status == 0 && s->available() >= 0) {
    status = drain();
    if (status == 0 && s->available() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return status;
}

OSStatus RubberBandTimePitchUnit::initialize(uint32_t channels, double sampleRate) {
  if (channels == 0 || channels > kMaxChannels || !(sampleRate > 0.0) || !std::isfinite(sampleRate))
    return kBadArgument;
  {
    std::lock_guard<std::mutex> g(lock_);
    channels_ = channels;
    sampleRate_ = sampleRate;
    inputScratch_.assign(channels, std::vector<float>(kMaxFramesPerSlice, 0.0f));
    discardScratch_.assign(channels, std::vector<float>(kMaxFramesPerSlice, 0.0f));
  }
  return rebuild();
}

void RubberBandTimePitchUnit::uninitialize() {
  std::unique_ptr<RubberBandStretcher> old;
  {
    std::lock_guard<std::mutex> g(lock_);
    initialized_.store(false, std::memory_order_release);
    old = std::move(stretcher_);
  }
}

OSStatus RubberBandTimePitchUnit::setSampleRate(double sampleRate) {
  if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return kBadArgument;
  {
    std::lock_guard<std::mutex> g(lock_);
    sampleRate_ = sampleRate;
  }
  return isInitialized() ? rebuild() : 0;
}

OSStatus RubberBandTimePitchUnit::rebuild() {
  if (channels_ == 0) return 0;
  // Made here, off the audio thread, and sized for the largest slice, so
  // that the render's process and retrieve never allocate.
  const double timeRatio = 1.0 / double(rate_.load());
  const double pitchScale = std::pow(2.0, double(cents_.load()) / 1200.0);
  std::unique_ptr<RubberBandStretcher> fresh;
  try {
    fresh = std::make_unique<RubberBandStretcher>(size_t(std::lround(sampleRate_)), channels_,
                                                  optionsFor(overlap_.load()), timeRatio, pitchScale);
    fresh->setMaxProcessSize(kMaxFramesPerSlice);
  } catch (...) {
    return kBadArgument;
  }
  const uint32_t delay = uint32_t(fresh->getStartDelay());
  std::unique_ptr<RubberBandStretcher> old;
  {
    std::lock_guard<std::mutex> g(lock_);
    old = std::move(stretcher_);
    stretcher_ = std::move(fresh);
    appliedTimeRatio_ = timeRatio;
    appliedPitchScale_ = pitchScale;
    appliedPeakLocking_ = peakLocking_.load();
    appliedTransients_ = transients_.load();
    needsStart_ = true;
    latency_.store(delay, std::memory_order_relaxed);
    initialized_.store(true, std::memory_order_release);
  }
  return 0;
}

OSStatus RubberBandTimePitchUnit::setParameter(uint32_t id, float value) {
  if (!std::isfinite(value)) return kBadArgument;
  switch (id) {
    case kRate: rate_.store(std::clamp(value, kMinRate, kMaxRate)); return 0;
    case kPitch: cents_.store(std::clamp(value, -kMaxCents, kMaxCents)); return 0;
    case kOverlap: {
      const auto overlap = uint32_t(std::clamp(value, 3.0f, 32.0f));
      const uint32_t before = overlap_.exchange(overlap);
      // The window length is fixed at construction: a new one is swapped in.
      return overlap != before && isInitialized() ? rebuild() : 0;
    }
    case kPeakLocking: peakLocking_.store(value != 0.0f); return 0;
    case kTransientPreservation: transients_.store(value != 0.0f); return 0;
    default: return kInvalidParameter;
  }
}

float RubberBandTimePitchUnit::parameter(uint32_t id) const noexcept {
  switch (id) {
    case kRate: return rate_.load();
    case kPitch: return cents_.load();
    case kOverlap: return float(overlap_.load());
    case kPeakLocking: return peakLocking_.load() ? 1.0f : 0.0f;
    case kTransientPreservation: return transients_.load() ? 1.0f : 0.0f;
    default: return 0.0f;
  }
}

void RubberBandTimePitchUnit::reset() {
  std::lock_guard<std::mutex> g(lock_);
  if (stretcher_) stretcher_->reset();
  needsStart_ = true;
}

void RubberBandTimePitchUnit::takePendingParameters() noexcept {
  const double timeRatio = 1.0 / double(rate_.load(std::memory_order_relaxed));
  if (timeRatio != appliedTimeRatio_) {
    stretcher_->setTimeRatio(timeRatio);
    appliedTimeRatio_ = timeRatio;
  }
  const double pitchScale = std::pow(2.0, double(cents_.load(std::memory_order_relaxed)) / 1200.0);
  if (pitchScale != appliedPitchScale_) {
    stretcher_->setPitchScale(pitchScale);
    appliedPitchScale_ = pitchScale;
  }
  const bool peak = peakLocking_.load(std::memory_order_relaxed);
  if (peak != appliedPeakLocking_) {
    stretcher_->setPhaseOption(peak ? RubberBandStretcher::OptionPhaseLaminar
                                    : RubberBandStretcher::OptionPhaseIndependent);
    appliedPeakLocking_ = peak;
  }
  const bool crisp = transients_.load(std::memory_order_relaxed);
  if (crisp != appliedTransients_) {
    stretcher_->setTransientsOption(crisp ? RubberBandStretcher::OptionTransientsCrisp
                                          : RubberBandStretcher::OptionTransientsSmooth);
    appliedTransients_ = crisp;
  }
}

uint32_t RubberBandTimePitchUnit::pullAndProcess(InputCallback input, void* context, uint32_t frames) {
  float* in[kMaxChannels];
  for (uint32_t c = 0; c < channels_; ++c) in[c] = inputScratch_[c].data();
  const uint32_t got = input ? std::min(input(context, in, channels_, frames), frames) : 0;
  // Past the material's end the stretcher keeps running on silence.
  for (uint32_t c = 0; c < channels_; ++c) std::fill(in[c] + got, in[c] + frames, 0.0f);
  stretcher_->process(in, frames, false);
  return got;
}

void RubberBandTimePitchUnit::prime() {
  // The pad of silence the stretcher wants before the material, so that the
  // material's start comes out whole after the start delay.
  float* in[kMaxChannels];
  for (uint32_t c = 0; c < channels_; ++c) {
    in[c] = inputScratch_[c].data();
    std::fill(in[c], in[c] + kMaxFramesPerSlice, 0.0f);
  }
  size_t pad = stretcher_->getPreferredStartPad();
  while (pad > 0) {
    const size_t n = std::min<size_t>(pad, kMaxFramesPerSlice);
    stretcher_->process(in, n, false);
    pad -= n;
  }
  const auto delay = uint32_t(stretcher_->getStartDelay());
  latency_.store(delay, std::memory_order_relaxed);
  toDiscard_ = compensate_.load(std::memory_order_relaxed) ? delay : 0;
  needsStart_ = false;
}

uint32_t RubberBandTimePitchUnit::passThrough(float* const* out, uint32_t channels, uint32_t frames,
                                              InputCallback input, void* context) {
  const uint32_t got = input ? std::min(input(context, out, channels, frames), frames) : 0;
  for (uint32_t c = 0; c < channels; ++c) std::fill(out[c] + got, out[c] + frames, 0.0f);
  return got;
}

uint32_t RubberBandTimePitchUnit::render(float* const* out, uint32_t channels, uint32_t frames, InputCallback input,
                                         void* context) {
  frames = std::min(frames, kMaxFramesPerSlice);
  std::unique_lock<std::mutex> g(lock_, std::try_to_lock);
  if (!g.owns_lock() || !stretcher_ || !initialized_.load(std::memory_order_acquire))
    return passThrough(out, channels, frames, input, context);
  takePendingParameters();
  if (needsStart_) prime();
  const uint32_t ch = std::min(channels, channels_);
  float* at[kMaxChannels];
  float* discard[kMaxChannels];
  for (uint32_t c = 0; c < channels_; ++c) discard[c] = discardScratch_[c].data();
  uint32_t produced = 0;
  for (int round = 0; produced < frames && round < kMaxRoundsPerSlice; ++round) {
    const int available = stretcher_->available();
    if (available > 0 && toDiscard_ > 0) {
      const auto n = std::min({uint32_t(available), toDiscard_, kMaxFramesPerSlice});
      stretcher_->retrieve(discard, n);
      toDiscard_ -= n;
      continue;
    }
    if (available > 0) {
      const auto n = std::min(uint32_t(available), frames - produced);
      // The unit's channels beyond the caller's go to the scratch.
      for (uint32_t c = 0; c < channels_; ++c) at[c] = c < ch ? out[c] + produced : discard[c];
      stretcher_->retrieve(at, n);
      produced += n;
      continue;
    }
    const size_t required = stretcher_->getSamplesRequired();
    pullAndProcess(input, context, uint32_t(std::clamp<size_t>(required, 1, kMaxFramesPerSlice)));
  }
  for (uint32_t c = 0; c < channels; ++c) {
    const uint32_t from = c < ch ? produced : 0;
    std::fill(out[c] + from, out[c] + frames, 0.0f);
  }
  return frames;
}

#include "effects/XBREVEffectSVFilter.h"

#include <algorithm>
#include <cstring>

#include "core/ReportError.h"
#include "dsp/CStateVariableFilter.h"

XBREVEffectSVFilter::XBREVEffectSVFilter(uint32_t numOfChannels) : XBREVEffectSVFilter(numOfChannels, 0, 1) {}

XBREVEffectSVFilter::XBREVEffectSVFilter(uint32_t numOfChannels, int32_t filterType, int32_t filterSlope) {
  filter_.resize(numOfChannels);
  scratch_.resize(numOfChannels);
  for (auto& w : scratch_) w = std::make_unique<float[]>(kScratchFrames);
  for (auto& stages : filter_)
    for (auto& s : stages) s = std::make_unique<CStateVariableFilter>();
  setFilterType(filterType);
  setFilterSlope(filterSlope);
  setFilterCutoff(1.0f);
  setFilterResonance(0.0f);
}

XBREVEffectSVFilter::~XBREVEffectSVFilter() = default;

OSStatus XBREVEffectSVFilter::setFilterType(int32_t type) {
  if (type < 0 || type > 4) {
    ReportError("XBREVEffectSVFilter setFilterType", kCXErrParam);
    return kCXErrParam;
  }
  // The stages number the second band-pass and the band-reject as their
  // notch and high + low - input responses.
  static constexpr uint32_t kStageType[] = {CStateVariableFilter::kLowPass, CStateVariableFilter::kHighPass,
                                            CStateVariableFilter::kBandPass, CStateVariableFilter::kNotch,
                                            CStateVariableFilter::kHighLowMinusInput};
  XLockGuard g(*this);
  filterType_.store(type, std::memory_order_relaxed);
  for (auto& stages : filter_)
    for (auto& s : stages) s->SetFilterType(kStageType[type]);
  return 0;
}

OSStatus XBREVEffectSVFilter::setFilterSlope(int32_t slope) {
  if (slope < 0 || slope > kNumOfStages) {
    ReportError("XBREVEffectSVFilter setFilterSlope", kCXErrParam);
    return kCXErrParam;
  }
  XLockGuard g(*this);
  const int32_t previous = filterSlope_.exchange(slope, std::memory_order_relaxed);
  if (previous != slope)
    for (auto& stages : filter_)
      for (auto& s : stages) s->ScaleGainDb(static_cast<float>(previous - slope));
  return 0;
}

void XBREVEffectSVFilter::setFilterCutoff(float cutoff) {
  cutoff = std::clamp(cutoff, 0.0f, 1.0f);
  XLockGuard g(*this);
  for (auto& stages : filter_)
    for (auto& s : stages) s->SetFrequency(cutoff);
  filterCutoff_.store(cutoff, std::memory_order_relaxed);
}

void XBREVEffectSVFilter::setFilterResonance(float resonance) {
  XLockGuard g(*this);
  for (auto& stages : filter_)
    for (auto& s : stages) s->SetResonance(resonance);
  filterResonance_.store(resonance, std::memory_order_relaxed);
}

uint32_t XBREVEffectSVFilter::processAudioBuffers(float* const* in, float* const* out, uint32_t channels,
                                                  uint32_t framesIn, uint32_t framesOut, bool accumulate,
                                                  bool asyncAccess) {
  const uint32_t n = std::min(framesIn, framesOut);
  if (!in || !out || n == 0) return 0;
  channels = std::min<uint32_t>(channels, numOfChannels());
  const bool held = asyncAccess ? tryLock() : (lock(), true);
  const int32_t slope = held && isON() ? filterSlope_.load(std::memory_order_relaxed) : 0;
  for (uint32_t c = 0; c < channels; ++c) {
    if (slope == 0) {
      if (in[c] == out[c]) continue;
      if (accumulate)
        for (uint32_t i = 0; i < n; ++i) out[c][i] += in[c][i];
      else
        std::memcpy(out[c], in[c], sizeof(float) * n);
      continue;
    }
    if (!accumulate) {
      // Stage one reads the input; the others work in place on the output.
      for (int32_t k = 0; k < slope; ++k)
        filter_[c][static_cast<size_t>(k)]->Process(k == 0 ? in[c] : out[c], out[c], n, false, nullptr);
      continue;
    }
    // Accumulating: the stages run in the scratch, which is then added.
    float* w = scratch_[c].get();
    for (uint32_t done = 0; done < n; done += kScratchFrames) {
      const uint32_t m = std::min(n - done, kScratchFrames);
      for (int32_t k = 0; k < slope; ++k)
        filter_[c][static_cast<size_t>(k)]->Process(k == 0 ? in[c] + done : w, w, m, false, nullptr);
      for (uint32_t i = 0; i < m; ++i) out[c][done + i] += w[i];
    }
  }
  if (held) unlock();
  return n;
}

OSStatus XBREVEffectSVFilter::cleanProcessorHistory() {
  XLockGuard g(*this);
  for (auto& stages : filter_)
    for (auto& s : stages) s->ClearHistory();
  return 0;
}

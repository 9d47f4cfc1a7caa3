/*
 * Computes the dry sample plus the sum of each band's gain times its filter output. Setters store
 * gains as atomics that Process reads frame by frame, so a gain change needs no lock; history
 * resets take the lock, and a Process call that cannot get it contributes silence. Two rates are
 * kept apart: sampleRate_ only scales the reported band frequencies at Initialize, while
 * filterRate_ goes with the coefficients in use.
 */
#include "dsp/C7BandGraphicEQ.h"

#include <algorithm>
#include <cmath>

#include "core/ReportError.h"
#include "dsp/CDigitalFilter.h"

namespace {

// Unit gain at the centre at 44100 Hz; zeros at DC and Nyquist (c3 = 0, c4 = -1).
const double kBands[C7BandGraphicEQ::kNumOfBands][5] = {
    {0.0025579741, -1.9948111773, 0.9948840737, 0.0, -1.0}, {0.0063700872, -1.986806035, 0.9872598052, 0.0, -1.0},
    {0.0168007612, -1.9632060528, 0.9663984776, 0.0, -1.0}, {0.0408578217, -1.8988473415, 0.9182843566, 0.0, -1.0},
    {0.0914007276, -1.7119922638, 0.8171985149, 0.0, -1.0}, {0.1845672876, -1.0703823566, 0.6308654547, 0.0, -1.0},
    {0.376077801, 0.669528842, 0.2478443682, 0.0, -1.0},
};

// The reference rate over the divisor is the band centre: 44100 / 735 = 60 Hz, 44100 / 44.1 = 1000
// Hz, 44100 / 2.94 = 15000 Hz.
const double kRateDivisors[C7BandGraphicEQ::kNumOfBands] = {735.0, 294.0, 110.25, 44.1, 18.375, 7.35, 2.94};

// The table's bands are constant-peak band-passes of these Q values.
const double kBandQ[C7BandGraphicEQ::kNumOfBands] = {5.0 / 3.0, 5.0 / 3.0, 5.0 / 3.0, 5.0 / 3.0,
                                                     5.0 / 3.0, 5.0 / 3.0, 0.7};
constexpr double kReferenceRate = 44100.0;

// The dry signal already carries a gain of 1, so decibels become the linear gain minus 1: 0 dB
// gives 0, +20 dB gives 9, -20 dB gives -0.9. A gain not in decibels is taken as already additive.
float AdditiveGain(float gain, bool inDecibels) {
  return inDecibels ? static_cast<float>(std::pow(10.0, double(gain) / 20.0) - 1.0) : gain;
}

}  // namespace

C7BandGraphicEQ::C7BandGraphicEQ() {
  for (auto& g : gains_) g.store(0.0f, std::memory_order_relaxed);
  for (uint32_t b = 0; b < kNumOfBands; ++b)
    for (uint32_t k = 0; k < 5; ++k) coefficients_[b][k] = kBands[b][k];
  Initialize();
}

const double* C7BandGraphicEQ::BandCoefficients(uint32_t band) { return band < kNumOfBands ? kBands[band] : nullptr; }

const double* C7BandGraphicEQ::FilterCoefficients(uint32_t band) const {
  return band < kNumOfBands ? coefficients_[band] : nullptr;
}

OSStatus C7BandGraphicEQ::SetFilterSampleRate(float rate) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(rate > 0.0f)) return kCXErrParam;
  filterRate_ = rate;
  for (uint32_t b = 0; b < kNumOfBands; ++b) {
    if (double(rate) == kReferenceRate) {
      for (uint32_t k = 0; k < 5; ++k) coefficients_[b][k] = kBands[b][k];
      continue;
    }
    // A centre above the rate's range stays just below its Nyquist frequency.
    const double centre = std::min(kReferenceRate / kRateDivisors[b], 0.45 * double(rate));
    // Band-pass design divided through by 1 + alpha. For 1000 Hz at a rate of 48000, w = 0.1309
    // and alpha = 0.0392, so the first coefficient is 0.0377. At a rate of 16000 the 15000 Hz band
    // is held at 7200 Hz.
    const double w = 2.0 * M_PI * centre / double(rate);
    const double alpha = std::sin(w) / (2.0 * kBandQ[b]);
    coefficients_[b][0] = alpha / (1.0 + alpha);
    coefficients_[b][1] = -2.0 * std::cos(w) / (1.0 + alpha);
    coefficients_[b][2] = (1.0 - alpha) / (1.0 + alpha);
    coefficients_[b][3] = 0.0;
    coefficients_[b][4] = -1.0;
  }
  return 0;
}

// Sets every gain back to flat as well as clearing the history, so gains have to be set after this
// call, not before it.
OSStatus C7BandGraphicEQ::Initialize() {
  ClearHistory();
  CXLocker lock(*this);
  for (uint32_t b = 0; b < kNumOfBands; ++b) {
    gains_[b].store(0.0f, std::memory_order_relaxed);
    frequencies_[b] = double(sampleRate_) / kRateDivisors[b];
  }
  return 0;
}

OSStatus C7BandGraphicEQ::ClearHistory() {
  CXLocker lock(*this);
  for (auto& h : history_) h[0] = h[1] = 0.0;
  return 0;
}

OSStatus C7BandGraphicEQ::SetSampleRate(float rate) {
  sampleRate_ = rate;
  return 0;
}

OSStatus C7BandGraphicEQ::SetBandGain(float gain, uint32_t band, bool inDecibels) {
  if (band >= kNumOfBands) {
    ReportError("C7BandGraphicEQ::SetBandGain", kCXErrParam);
    return kCXErrParam;
  }
  gains_[band].store(AdditiveGain(gain, inDecibels), std::memory_order_relaxed);
  return 0;
}

OSStatus C7BandGraphicEQ::Set7BandGains(const float* gains, bool inDecibels) {
  try {
    ThrowIf(!gains, kCXErrParam);
    for (uint32_t b = 0; b < kNumOfBands; ++b)
      gains_[b].store(AdditiveGain(gains[b], inDecibels), std::memory_order_relaxed);
    return 0;
  } catch (const CXException& e) {
    ReportError("C7BandGraphicEQ::Set7BandGains", e.GetCode());
    return e.GetCode();
  }
}

OSStatus C7BandGraphicEQ::Get7BandGains(float* destination) {
  try {
    ThrowIfNil(destination);
    for (uint32_t b = 0; b < kNumOfBands; ++b) destination[b] = gains_[b].load(std::memory_order_relaxed);
    return 0;
  } catch (const CXException& e) {
    ReportError("C7BandGraphicEQ::Get7BandGains", e.GetCode());
    return e.GetCode();
  }
}

// Answers the additive form however the gain was set: +20 dB reads back as 9. A band out of range
// reads 0, the same as a flat one.
float C7BandGraphicEQ::GetBandGain(uint32_t band) {
  return band < kNumOfBands ? gains_[band].load(std::memory_order_relaxed) : 0.0f;
}

float C7BandGraphicEQ::GetBandFrequency(uint32_t band) {
  return band < kNumOfBands ? static_cast<float>(frequencies_[band]) : 0.0f;
}

OSStatus C7BandGraphicEQ::Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) {
  try {
    ThrowIf(!in || !out, kCXErrParam);
    // The audio thread never waits: while the equaliser resets, silence.
    CDSPTryLocker lock(*this);
    if (!lock.held()) {
      if (!accumulate)
        for (uint32_t i = 0; i < frames; ++i) out[i] = 0.0f;
      return 0;
    }
    const float* callGains = static_cast<const float*>(prms);
    for (uint32_t i = 0; i < frames; ++i) {
      const double x = in[i];
      double y = x;
      for (uint32_t b = 0; b < kNumOfBands; ++b) {
        const float g = callGains ? callGains[b] : gains_[b].load(std::memory_order_relaxed);
        // A flat band drops its history, so when its gain is raised again it starts from rest
        // instead of ringing with samples from before the gap.
        if (g == 0.0f) {
          history_[b][0] = history_[b][1] = 0.0;
          continue;
        }
        // The filter is fed x, not y, which keeps the bands parallel and their order irrelevant.
        // With unit gain at the centre, g = -1 cancels the signal there.
        y = y + g * CDigitalFilter::IIR_Filter(x, coefficients_[b], 1, history_[b]);
      }
      const float v = static_cast<float>(y);
      out[i] = accumulate ? out[i] + v : v;
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("C7BandGraphicEQ::Process", e.GetCode());
    return e.GetCode();
  }
}

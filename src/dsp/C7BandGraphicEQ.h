#pragma once
// Seven fixed band-pass sections run in parallel on one channel; each band's
// output, scaled by its additive gain, is added to the dry input. A band at
// gain 0 costs one comparison.

#include <atomic>

#include "dsp/CAlgorithmInPlace.h"

class C7BandGraphicEQ : public CAlgorithmInPlace {
public:
  static constexpr uint32_t kNumOfBands = 7;

  C7BandGraphicEQ();
  ~C7BandGraphicEQ() override = default;

  OSStatus ClearHistory() override;
  using CAlgorithmInPlace::Process;
  // prms, when given, is an array of 7 additive gains used instead of the stored ones.
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms) override;

  // Takes effect on the band frequencies at the next Initialize.
  virtual OSStatus SetSampleRate(float rate);
  // Redesigns the band filters for a rate so the bands stay at their
  // 44100 Hz centres and widths (the fixed table at 44100 Hz itself). No
  // allocation; the caller runs it between two Process calls.
  OSStatus SetFilterSampleRate(float rate);
  float GetFilterSampleRate() const { return filterRate_; }
  virtual OSStatus Set7BandGains(const float* gains, bool inDecibels);
  virtual OSStatus Get7BandGains(float* destination);
  virtual OSStatus SetBandGain(float gain, uint32_t band, bool inDecibels);
  virtual float GetBandGain(uint32_t band);
  virtual uint32_t GetNumOfBands() { return kNumOfBands; }
  virtual float GetBandFrequency(uint32_t band);
  virtual OSStatus Initialize();

  float GetSampleRate() const { return sampleRate_; }
  // The band's five coefficients in the layout of CDigitalFilter::IIR_Filter,
  // at 44100 Hz; FilterCoefficients are those in use.
  static const double* BandCoefficients(uint32_t band);
  const double* FilterCoefficients(uint32_t band) const;

private:
  float sampleRate_ = 44100.0f;
  double history_[kNumOfBands][2] = {};
  std::atomic<float> gains_[kNumOfBands];
  double frequencies_[kNumOfBands] = {};
  float filterRate_ = 44100.0f;
  double coefficients_[kNumOfBands][5] = {};
};

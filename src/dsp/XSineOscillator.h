#pragma once
// Table oscillator of the object layer: one stored period of 8192 samples
// read with linear interpolation at a frequency with a fine tune in semitones.

#include <atomic>
#include <cstdint>

#include "dsp/XAlgorithmInPlace.h"

class XSineOscillator : public XAlgorithmInPlace {
public:
  static constexpr uint32_t kTableLength = 8192;

  XSineOscillator() : XSineOscillator(44100.0, 440.0, 0.0) {}
  XSineOscillator(double sampleRate, double frequency, double phase);

  // Answers the frames written; input, accumulate and parameters are ignored.
  uint32_t process(const float* in, float* out, uint32_t numOfFrames, bool accumulate, void* prms) override;
  // Channel 0 is rendered and copied to every other channel.
  uint32_t process(const float* const* in, float* const* out, uint32_t numOfChannels, uint32_t numOfFrames,
                   bool accumulate, void* prms) override;
  using XAlgorithmInPlace::process;
  void clearHistory() override;

  double frequency() const { return _frequency.load(std::memory_order_relaxed); }
  void setFrequency(double frequency);
  double amplitude() const { return _amplitude; }
  void setAmplitude(double amplitude) { _amplitude = amplitude; }
  double fineTune() const { return _fineTune.load(std::memory_order_relaxed); }
  // Clipped to -1 ... +1 semitone.
  void setFineTune(double semitones);
  double phase() const { return _phase; }
  void setPhase(double phase) { _phase = phase; }
  double sampleRate() const { return _sampleRate; }
  // Ignored unless positive and different from the current rate.
  void setSampleRate(double rate);
  double incValue() const { return _incValue.load(std::memory_order_relaxed); }
  void setIncValue(double inc) { _incValue.store(inc, std::memory_order_relaxed); }
  double readIndex() const { return _readIndex; }
  void setReadIndex(double index) { _readIndex = index; }

  double oscFrequency() const;
  void updateIncValue();
  double interpolatedTableValue(double index) const;
  const double* table() const { return _table; }

protected:
  ~XSineOscillator() override = default;

private:
  double _table[kTableLength];
  std::atomic<double> _frequency{440.0};
  double _amplitude = 1.0;
  std::atomic<double> _fineTune{0.0};
  double _phase = 0.0;
  double _sampleRate = 0.0;
  std::atomic<double> _incValue{1.0};
  double _readIndex = 0.0;
};

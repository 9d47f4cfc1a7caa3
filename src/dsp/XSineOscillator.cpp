/*
 * Plays a stored sine period by stepping a fractional read index through it. Frequency, fine tune
 * and sample rate combine into one increment, which their setters recompute through updateIncValue
 * and the render loop loads once per call. The read index carries over between calls, so
 * consecutive blocks join without a break.
 */
#include "dsp/XSineOscillator.h"

#include <cmath>

#include "core/XNumericalUtilities.h"

XSineOscillator::XSineOscillator(double sampleRate, double frequency, double phase) {
  setSampleRate(sampleRate);
  // The factor 2^-13 is 1/8192, so the table spans exactly one period: entry 2048 is the peak at a
  // quarter turn.
  for (uint32_t i = 0; i < kTableLength; ++i)
    _table[i] = std::sin(TWOPI() * double(static_cast<float>(i)) * std::exp2(-13.0));
  _frequency.store(frequency, std::memory_order_relaxed);
  _phase = phase;
  _fineTune.store(0.0, std::memory_order_relaxed);
  _amplitude = 1.0;
  _readIndex = 0.0;
  updateIncValue();
}

void XSineOscillator::setSampleRate(double rate) {
  if (!(rate > 0.0) || rate == _sampleRate) return;
  clearHistory();
  XLockGuard g(*this);
  _sampleRate = rate;
  updateIncValue();
}

void XSineOscillator::setFrequency(double frequency) {
  _frequency.store(frequency, std::memory_order_relaxed);
  updateIncValue();
}

void XSineOscillator::setFineTune(double semitones) {
  _fineTune.store(XNumericalUtilities::clipValue(semitones, -1.0f, 1.0f), std::memory_order_relaxed);
  updateIncValue();
}

double XSineOscillator::oscFrequency() const { return frequency() * std::exp2(fineTune() / 12.0); }

// The increment is in table entries per frame: 440 Hz at 44100 gives 440 * 8192 / 44100, about
// 81.73. Without a valid rate it is 1.
void XSineOscillator::updateIncValue() {
  const double rate = _sampleRate;
  _incValue.store(rate != 0.0 ? oscFrequency() * double(kTableLength) / rate : 1.0, std::memory_order_relaxed);
}

double XSineOscillator::interpolatedTableValue(double index) const {
  // NaN would survive the clip and index outside the table.
  if (std::isnan(index)) index = 0.0;
  index = XNumericalUtilities::clipValue(index, 0.0f, float(kTableLength - 1));
  // Leaves early so that the entry i + 1 read below stays inside the table. Index 2.25 mixes three
  // quarters of entry 2 with a quarter of entry 3.
  if (index >= double(kTableLength - 1)) return _table[kTableLength - 1];
  const uint32_t i = static_cast<uint32_t>(index);
  return _table[i] + (_table[i + 1] - _table[i]) * (index - double(i));
}

uint32_t XSineOscillator::process(const float*, float* out, uint32_t numOfFrames, bool, void*) {
  if (!out || numOfFrames == 0) return 0;
  // The audio thread never waits: while the rate changes, silence.
  if (!tryLock()) {
    for (uint32_t i = 0; i < numOfFrames; ++i) out[i] = 0.0f;
    return numOfFrames;
  }
  const double inc = incValue();
  double index = _readIndex;
  for (uint32_t i = 0; i < numOfFrames; ++i) {
    out[i] = static_cast<float>(interpolatedTableValue(index));
    index += inc;
    // Subtracting the length keeps the fraction, and with it the pitch: 8231.73 continues at
    // 39.73.
    if (index >= double(kTableLength)) index -= double(kTableLength);
  }
  _readIndex = index;
  unlock();
  return numOfFrames;
}

uint32_t XSineOscillator::process(const float* const* in, float* const* out, uint32_t numOfChannels,
                                  uint32_t numOfFrames, bool accumulate, void* prms) {
  if (numOfChannels == 0 || !out) return 0;
  const float* first = accumulate && in ? in[0] : nullptr;
  // Channel 0 is the source of the copies, so a null out[0] gives 0 frames and leaves the other
  // channels unwritten.
  const uint32_t frames = process(first, out[0], numOfFrames, accumulate, prms);
  for (uint32_t c = 1; c < numOfChannels; ++c)
    if (out[c])
      for (uint32_t i = 0; i < frames; ++i) out[c][i] = out[0][i];
  return frames;
}

void XSineOscillator::clearHistory() { XLockGuard g(*this); }

#pragma once
// What the JACK tests read back from a jack_capture file: its left channel
// and the amplitude of one frequency in a block of it.

#include <sndfile.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace brevtest {

// Magnitude of the signal's component at `hz` (a Goertzel sum over a Hann window).
inline double magnitudeAt(const std::vector<float>& x, size_t from, size_t n, double hz, double rate) {
  std::complex<double> s = 0;
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n));
    s += w * double(x[from + i]) * std::polar(1.0, -2 * M_PI * hz * double(i) / rate);
  }
  return std::abs(s) * 4.0 / double(n);
}

// The first channel of a sound file; empty when it cannot be read.
inline std::vector<float> readLeft(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  std::vector<float> left;
  if (!f) return left;
  std::vector<float> inter(size_t(info.frames) * size_t(info.channels));
  sf_readf_float(f, inter.data(), info.frames);
  sf_close(f);
  for (sf_count_t i = 0; i < info.frames; ++i) left.push_back(inter[size_t(i * info.channels)]);
  return left;
}

}  // namespace brevtest

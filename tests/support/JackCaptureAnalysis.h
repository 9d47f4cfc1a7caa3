#pragma once
// What the JACK tests read back from a jack_capture file: its left channel
// and the amplitude of one frequency in a block of it.

#include <sndfile.h>

#include <cmath>
#include <complex>
#include <string>
#include <utility>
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

namespace brevtest {

// The longest stretch [first, second) of `x`, from `from` on, that is one
// steady mix of the tones `hz`: a cycle lost, repeated or played late by a
// loaded machine breaks the tones' phase, which their two-pole predictor
// (x[n] - 2cos(w)x[n-1] + x[n-2] per tone, in cascade) shows as a residual
// above `tolerance`; a run of 8 silent frames is a dropout. Either ends a
// stretch. A wrong pitch leaves the residual far below the tolerance (a
// tone off by 1 Hz misses by about 1e-5 per unit of amplitude), so the
// pitch is still judged on what the stretch holds.
inline std::pair<size_t, size_t> longestSteadyStretch(const std::vector<float>& x, size_t from,
                                                      const std::vector<double>& hz, double rate,
                                                      double tolerance = 0.02) {
  std::vector<double> r(x.begin(), x.end());
  for (double f : hz) {
    const double c = 2 * std::cos(2 * M_PI * f / rate);
    for (size_t n = r.size(); n-- > 2;) r[n] = r[n] - c * r[n - 1] + r[n - 2];
  }
  const size_t settle = 2 * hz.size();
  std::pair<size_t, size_t> best{from, from};
  size_t start = from + settle, zeros = 0;
  auto close = [&](size_t end) {
    if (end > start && end - start > best.second - best.first) best = {start, end};
  };
  for (size_t n = from + settle; n < x.size(); ++n) {
    zeros = x[n] == 0.0f ? zeros + 1 : 0;
    if (std::fabs(r[n]) > tolerance || zeros >= 8) {
      close(n > settle ? n - settle : 0);
      start = n + settle + 1;
    }
  }
  close(x.size());
  return best;
}

}  // namespace brevtest

#pragma once
// What the JACK tests read back from a jack_capture file: its left channel
// and the amplitude of one frequency in a block of it.

#include <sndfile.h>

#include <cmath>
#include <complex>
#include <cstdint>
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

// The frames of `x` that are no part of one steady mix of the tones `hz`,
// and (longestSteadyStretch) the longest stretch [first, second) from
// `from` on that is: a cycle lost, repeated or played late by a
// loaded machine breaks the tones' phase, which their two-pole predictor
// (x[n] - 2cos(w)x[n-1] + x[n-2] per tone, in cascade) shows as a residual
// above `tolerance`; a run of 8 silent frames is a dropout. Either ends a
// stretch. A wrong pitch leaves the residual far below the tolerance (a
// tone off by 1 Hz misses by about 1e-5 per unit of amplitude), so the
// pitch is still judged on what the stretch holds.
inline std::vector<bool> breaksIn(const std::vector<float>& x, const std::vector<double>& hz, double rate,
                                  double tolerance = 0.02) {
  std::vector<double> r(x.begin(), x.end());
  for (double f : hz) {
    const double c = 2 * std::cos(2 * M_PI * f / rate);
    for (size_t n = r.size(); n-- > 2;) r[n] = r[n] - c * r[n - 1] + r[n - 2];
  }
  const size_t settle = 2 * hz.size();
  std::vector<bool> bad(x.size(), false);
  size_t zeros = 0;
  for (size_t n = 0; n < x.size(); ++n) {
    zeros = x[n] == 0.0f ? zeros + 1 : 0;
    if (n < settle || std::fabs(r[n]) > tolerance || zeros >= 8)
      for (size_t k = n >= settle ? n - settle : 0; k <= n + settle && k < x.size(); ++k) bad[k] = true;
  }
  return bad;
}

inline std::pair<size_t, size_t> longestSteadyStretch(const std::vector<float>& x, size_t from,
                                                      const std::vector<double>& hz, double rate,
                                                      double tolerance = 0.02) {
  const std::vector<bool> bad = breaksIn(x, hz, rate, tolerance);
  std::pair<size_t, size_t> best{from, from};
  size_t start = from;
  for (size_t n = from; n <= x.size(); ++n) {
    if (n < x.size() && !bad[n]) continue;
    if (n > start && n - start > best.second - best.first) best = {start, n};
    start = n + 1;
  }
  return best;
}

// The longest run of captured frames (both channels) equal to `file` at one
// alignment. A loaded machine may lose, repeat or delay a cycle: the pieces
// of the capture between such breaks each align on their own (found near
// the last alignment), and the longest is what is judged. The search starts
// 0.1 s after the capture's first sound.
struct EqualRun {
  size_t from = 0, length = 0;
  int64_t offset = 0;
};
inline EqualRun longestEqualRun(const std::vector<std::vector<float>>& cap, const std::vector<std::vector<float>>& file,
                                size_t searchFrom = 0, float tolerance = 1e-6f) {
  EqualRun best;
  if (cap.size() != 2 || file.size() != 2 || cap[1].size() < cap[0].size()) return best;
  const auto& c0 = cap[0];
  size_t start = 0;
  while (start < c0.size() && std::fabs(c0[start]) < 1e-3f) ++start;
  start += 4800;
  if (start + 4096 >= c0.size()) return best;
  auto same = [&](size_t i, int64_t off) {
    const int64_t j = int64_t(i) + off;
    if (j < 0 || size_t(j) >= file[0].size()) return false;
    return std::fabs(cap[0][i] - file[0][size_t(j)]) <= tolerance &&
           std::fabs(cap[1][i] - file[1][size_t(j)]) <= tolerance;
  };
  // An alignment near `off` at which 64 frames from `i` are the file's.
  auto realign = [&](size_t i, int64_t off, int64_t& found, int64_t range) {
    for (int64_t d = 0; d <= range; ++d)
      for (int64_t cand : {off + d, off - d}) {
        size_t k = 0;
        while (k < 64 && i + k < c0.size() && same(i + k, cand)) ++k;
        if (k == 64) {
          found = cand;
          return true;
        }
      }
    return false;
  };
  // The first alignment anywhere in the file from `searchFrom` on (exact
  // frames of noise align in one place only).
  int64_t offset = int64_t(searchFrom) - int64_t(start);
  size_t i = start;
  while (i + 64 < c0.size() && !realign(i, offset, offset, int64_t(file[0].size()))) i += 256;
  if (i + 64 >= c0.size()) return best;
  while (i < c0.size()) {
    const size_t from = i;
    while (i < c0.size() && same(i, offset)) ++i;
    if (i - from > best.length) best = {from, i - from, offset};
    if (i >= c0.size()) break;
    int64_t found = offset;
    while (i + 64 < c0.size() && !realign(i, offset, found, 16384)) i += 256;
    if (i + 64 >= c0.size()) break;
    offset = found;
  }
  return best;
}

}  // namespace brevtest

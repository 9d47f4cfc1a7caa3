#pragma once
// Frequency responses two ways: what scipy.signal.freqz computes from a
// transfer function, and what a block does to a steady sine.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <complex>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace dsptest {

using Complex = std::complex<double>;

// H(e^jw) of b / a at each frequency (a fraction of the sample rate), from
// Debian's python3 and scipy. Empty when the peer could not run.
inline std::vector<Complex> Freqz(const std::vector<double>& b, const std::vector<double>& a,
                                  const std::vector<double>& freqs) {
  auto list = [](const std::vector<double>& v) {
    std::ostringstream s;
    s.precision(17);
    s << "[";
    for (double x : v) s << x << ",";
    s << "]";
    return s.str();
  };
  brevtest::TempDir dir;
  const std::string script = dir.file("freqz.py");
  {
    std::ostringstream py;
    py << "import numpy as np\nfrom scipy.signal import freqz\n"
       << "w = 2 * np.pi * np.array(" << list(freqs) << ")\n"
       << "_, h = freqz(" << list(b) << ", " << list(a) << ", worN=w)\n"
       << "for z in h: print(repr(float(z.real)), repr(float(z.imag)))\n";
    FILE* f = std::fopen(script.c_str(), "w");
    if (!f) return {};
    std::fputs(py.str().c_str(), f);
    std::fclose(f);
  }
  std::string out;
  if (brevtest::RunCommand("/usr/bin/python3 " + script + " 2>&1", &out) != 0) return {};
  std::istringstream in(out);
  std::vector<Complex> h;
  double re, im;
  while (in >> re >> im) h.emplace_back(re, im);
  if (h.size() != freqs.size()) return {};
  return h;
}

// Runs sin(2 pi f n) through `process` (in place, in blocks) and answers the
// complex gain seen over the last `measure` samples after `settle` ones.
inline Complex MeasureResponse(const std::function<void(float*, uint32_t)>& process, double f, uint32_t settle = 20000,
                               uint32_t measure = 8000) {
  const uint32_t n = settle + measure;
  std::vector<float> x(n);
  for (uint32_t i = 0; i < n; ++i) x[i] = static_cast<float>(std::sin(2.0 * M_PI * f * i));
  for (uint32_t at = 0; at < n; at += 512) process(x.data() + at, std::min<uint32_t>(512, n - at));
  double s = 0, c = 0;
  for (uint32_t i = settle; i < n; ++i) {
    s += x[i] * std::sin(2.0 * M_PI * f * i);
    c += x[i] * std::cos(2.0 * M_PI * f * i);
  }
  return {2.0 * s / measure, 2.0 * c / measure};
}

}  // namespace dsptest

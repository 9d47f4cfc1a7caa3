/*
 * Turns a range in milliseconds into three prime delay lengths, and builds, retunes, clears or
 * drops three sets of delay line, damper and diffuser held in the caller's arrays. SetUpLines is
 * the full path, from sample rate to ring size to lengths to BuildLines. SetLineDelays repeats the
 * length arithmetic on lines that already exist, so it has to come after a build. Building and
 * retiming report failure by throwing, while SetDamping and SetDiffusion answer a status.
 */
#include "dsp/ReverbLines.h"

#include <algorithm>
#include <cmath>

#include "core/CXException.h"
#include "dsp/CAllPassFilter.h"
#include "dsp/CDigitalDelay.h"
#include "dsp/CRCLowPassFilter.h"
#include "dsp/NumericRoutines.h"

namespace reverblines {

uint32_t RingFrames(float sampleRate) {
  ThrowIf(!(std::isfinite(sampleRate) && sampleRate > 0.0f), kCXErrAsrt);
  // A rate of 44100 gives 8820 frames. The limit below keeps the cast inside uint32_t, since
  // converting a larger double would be undefined.
  const double frames = std::trunc(double(sampleRate) * 200.0 / 1000.0);
  ThrowIf(frames > 4294967293.0, kCXErrParam);
  return static_cast<uint32_t>(frames);
}

// The table needs at least one entry, because its last one is read for the clamp. The result is
// strictly greater than the input while the table lasts: 10 gives 11, and 11 gives 13.
uint32_t PrimeAbove(const uint32_t* primes, uint32_t numOfPrimes, double frames) {
  // Past the table every answer is its last prime anyway.
  double whole = std::trunc(frames);
  // Written as a negation so that NaN becomes 0 along with the negative values; either would make
  // the cast below undefined.
  if (!(whole > 0.0)) whole = 0.0;
  if (whole > double(primes[numOfPrimes - 1])) whole = double(primes[numOfPrimes - 1]);
  return FindPrimeAbove(primes, numOfPrimes, static_cast<uint32_t>(whole));
}

void LineLengths(const uint32_t* primes, uint32_t numOfPrimes, float sampleRate, float shortestMs, float longestMs,
                 uint32_t frames[3]) {
  // A reversed range makes top equal to shortestMs, so step is 0 and all three lines get the same
  // length.
  const double top = std::max(shortestMs, longestMs);
  const double step = (top - shortestMs) / 3.0;
  double ms[3];
  // Each time is cut to whole milliseconds before the next step is taken from it. For 30 to 60 ms
  // the step is 10 and the times are 60, 50 and 40, so the shortest time itself is not used; at
  // 1000 Hz the frames are 61, 53 and 41.
  ms[0] = std::trunc(top);
  ms[1] = std::trunc(ms[0] - step);
  ms[2] = std::trunc(ms[1] - step);
  for (int i = 0; i < 3; ++i) frames[i] = PrimeAbove(primes, numOfPrimes, ms[i] * sampleRate / 1000.0);
}

void SetUpLines(const uint32_t* primes, uint32_t numOfPrimes, float sampleRate, float shortestMs, float longestMs,
                uint32_t frames[3], std::unique_ptr<CDigitalDelay> lines[3],
                std::unique_ptr<CRCLowPassFilter> dampers[3], std::unique_ptr<CAllPassFilter> diffusers[3]) {
  ThrowIf(sampleRate == 0.0f, kCXErrAsrt);
  // Done first, so that a bad rate throws before frames or any of the blocks are touched.
  const uint32_t ring = RingFrames(sampleRate);
  LineLengths(primes, numOfPrimes, sampleRate, shortestMs, longestMs, frames);
  BuildLines(primes, numOfPrimes, frames, ring, lines, dampers, diffusers);
}

void BuildLines(const uint32_t* primes, uint32_t numOfPrimes, const uint32_t frames[3], uint32_t ringFrames,
                std::unique_ptr<CDigitalDelay> lines[3], std::unique_ptr<CRCLowPassFilter> dampers[3],
                std::unique_ptr<CAllPassFilter> diffusers[3]) {
  // A throw part way through leaves the sets made so far in the caller's arrays, where
  // ReleaseLines can drop them.
  for (uint32_t i = 0; i < 3; ++i) {
    lines[i] = std::make_unique<CDigitalDelay>();
    OSStatus s = lines[i]->Initialize(frames[i], ringFrames, 0.0, 0.5);
    ThrowIf(s != 0, s);
    dampers[i] = std::make_unique<CRCLowPassFilter>();
    s = dampers[i]->SetFrequency(0.2);
    ThrowIf(s != 0, s);
    diffusers[i] = std::make_unique<CAllPassFilter>();
    // Integer division: a line of 61 frames gives 6, and the diffuser gets 7.
    const uint32_t diffusion = PrimeAbove(primes, numOfPrimes, frames[i] / 10);
    s = diffusers[i]->Initialize(0.6f, float(diffusion), float(ringFrames));
    ThrowIf(s != 0, s);
  }
}

void SetLineDelays(const uint32_t* primes, uint32_t numOfPrimes, float sampleRate, float shortestMs, float longestMs,
                   std::unique_ptr<CDigitalDelay> lines[3], std::unique_ptr<CAllPassFilter> diffusers[3]) {
  uint32_t frames[3];
  LineLengths(primes, numOfPrimes, sampleRate, shortestMs, longestMs, frames);
  for (uint32_t i = 0; i < 3; ++i) {
    // Checked set by set, so when a later set is missing the earlier lines have already taken
    // their new delays.
    ThrowIf(!lines[i] || !diffusers[i], kCXErrNilP);
    // The rings keep their size here, so a longer request is cut to fit. With a ring of 8820
    // frames and a request of 13001, n is 8820, which need not be prime, and the diffuser gets
    // 883.
    const uint32_t n = std::min(frames[i], lines[i]->GetRingLength());
    OSStatus s = lines[i]->SetDelay(n);
    ThrowIf(s != 0, s);
    s = diffusers[i]->SetDelay(PrimeAbove(primes, numOfPrimes, n / 10));
    ThrowIf(s != 0, s);
  }
}

void ClearLines(std::unique_ptr<CDigitalDelay> lines[3], std::unique_ptr<CRCLowPassFilter> dampers[3],
                std::unique_ptr<CAllPassFilter> diffusers[3]) {
  for (uint32_t i = 0; i < 3; ++i) {
    if (lines[i]) lines[i]->ClearHistory();
    if (dampers[i]) dampers[i]->ClearHistory();
    if (diffusers[i]) diffusers[i]->ClearHistory();
  }
}

void ReleaseLines(std::unique_ptr<CDigitalDelay> lines[3], std::unique_ptr<CRCLowPassFilter> dampers[3],
                  std::unique_ptr<CAllPassFilter> diffusers[3]) {
  // The pointers are null afterwards, so ClearLines skips them and SetLineDelays throws until the
  // lines are built again.
  for (uint32_t i = 0; i < 3; ++i) {
    lines[i].reset();
    dampers[i].reset();
    diffusers[i].reset();
  }
}

OSStatus SetDamping(std::unique_ptr<CRCLowPassFilter> dampers[3], float cutoff) {
  // A NaN fails both comparisons and is refused too. An accepted cutoff replaces the 0.2 that
  // BuildLines set.
  if (!(cutoff >= 0.0f && cutoff <= 1.0f)) return kCXErrParam;
  for (uint32_t i = 0; i < 3; ++i)
    if (dampers[i]) dampers[i]->SetFrequency(cutoff);
  return 0;
}

OSStatus SetDiffusion(std::unique_ptr<CAllPassFilter> diffusers[3], float gain) {
  // Refuses NaN in the same way, before any diffuser changes. An accepted gain replaces the 0.6
  // from BuildLines.
  if (!(gain >= 0.0f && gain <= 1.0f)) return kCXErrParam;
  for (uint32_t i = 0; i < 3; ++i)
    if (diffusers[i]) diffusers[i]->SetGain(gain);
  return 0;
}

}  // namespace reverblines

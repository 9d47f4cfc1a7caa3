#pragma once
// The line-length arithmetic the reverbs share: a millisecond range turned
// into three prime frame counts, and the 200 ms rings, with every length
// checked before it reaches a ring.

#include <cstdint>
#include <memory>

#include "platform/foundation/StatusException.h"

class CAllPassFilter;
class CDigitalDelay;
class CRCLowPassFilter;

namespace reverblines {

// A rate that is not positive and finite throws 'asrt'; one whose 200 ms ring
// would not fit a frame count throws -50. Answers the ring's frames.
uint32_t RingFrames(float sampleRate);
// m0 = longest, then two steps of a third of the range down; frames are the
// first prime above ms x rate / 1000.
void LineLengths(const uint32_t* primes, uint32_t numOfPrimes, float sampleRate, float shortestMs, float longestMs,
                 uint32_t frames[3]);
// The first prime above a whole number of frames that may be negative or huge.
uint32_t PrimeAbove(const uint32_t* primes, uint32_t numOfPrimes, double frames);

// Makes the three lines of the given lengths on rings of `ringFrames`, each
// with its damper and its diffuser; throws what a block's set-up answers.
void BuildLines(const uint32_t* primes, uint32_t numOfPrimes, const uint32_t frames[3], uint32_t ringFrames,
                std::unique_ptr<CDigitalDelay> lines[3], std::unique_ptr<CRCLowPassFilter> dampers[3],
                std::unique_ptr<CAllPassFilter> diffusers[3]);
// What both reverbs' Initialize builds: a zero rate throws 'asrt', then the
// rings for the rate and the three lines of the range's lengths (answered in
// frames) as BuildLines makes them.
void SetUpLines(const uint32_t* primes, uint32_t numOfPrimes, float sampleRate, float shortestMs, float longestMs,
                uint32_t frames[3], std::unique_ptr<CDigitalDelay> lines[3],
                std::unique_ptr<CRCLowPassFilter> dampers[3], std::unique_ptr<CAllPassFilter> diffusers[3]);
// The lines' delays from a millisecond range (each within its ring) and
// their diffusers' a tenth of each; a missing line or diffuser throws 'nilP',
// a refused delay what the block answers.
void SetLineDelays(const uint32_t* primes, uint32_t numOfPrimes, float sampleRate, float shortestMs, float longestMs,
                   std::unique_ptr<CDigitalDelay> lines[3], std::unique_ptr<CAllPassFilter> diffusers[3]);
// The history of every block there is cleared; Release drops them all.
void ClearLines(std::unique_ptr<CDigitalDelay> lines[3], std::unique_ptr<CRCLowPassFilter> dampers[3],
                std::unique_ptr<CAllPassFilter> diffusers[3]);
void ReleaseLines(std::unique_ptr<CDigitalDelay> lines[3], std::unique_ptr<CRCLowPassFilter> dampers[3],
                  std::unique_ptr<CAllPassFilter> diffusers[3]);
// -50 outside 0...1; missing blocks are skipped.
OSStatus SetDamping(std::unique_ptr<CRCLowPassFilter> dampers[3], float cutoff);
OSStatus SetDiffusion(std::unique_ptr<CAllPassFilter> diffusers[3], float gain);

}  // namespace reverblines

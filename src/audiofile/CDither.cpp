/*
 * Adds random noise, scaled to one step of the target depth, to float samples. Initialize() or
 * SetDitherBitLevel() has to set that step first, as it starts at zero and Process() would then
 * add nothing. ProcessWhereRequantised() narrows a buffer with RequantisedSpan() and passes the
 * rest to Process().
 */
#include "audiofile/CDither.h"

#include <cmath>

#include "core/ReportError.h"

// Draws one value ahead, so that the first difference in type 1 has a real predecessor.
CDither::CDither() { previousRandom_ = nextRandom(); }

// Maps 0 to -1 and 2147483647 to 1.
double CDither::nextRandom() { return 2.0 * double(random_.Next()) / 2147483647.0 - 1.0; }

OSStatus CDither::Initialize(int32_t type, int32_t bits) {
  try {
    type_ = type;
    const OSStatus s = SetDitherBitLevel(bits);
    ThrowIf(s != 0, s);
    return 0;
  } catch (const CXException& e) {
    ReportError("CDither::Initialize FAILED", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CDither::SetDitherBitLevel(int32_t bits) {
  bitLevel_ = bits;
  // Above 32 bits a step would be finer than any integer format can hold.
  if (bits < 2 || bits > 32) {
    step_ = 0.0;
    ReportError("CDither::SetDitherBitLevel FAILED", kCXErrParam);
    return kCXErrParam;
  }
  // Full scale is -1 to 1, so 16 bits give a step of 1/32768.
  step_ = 1.0 / std::ldexp(1.0, bits - 1);
  return 0;
}

OSStatus CDither::SetDitherType(uint32_t type) {
  if (type > 3) return kCXErrParam;
  type_ = static_cast<int32_t>(type);
  return 0;
}

bool CDither::RequantisedSpan(const float* x, uint32_t frames, int32_t bits, uint32_t* first, uint32_t* end) {
  if (!x || frames == 0 || bits < 2) return false;
  if (bits > 24) {
    // A float sample is not held exactly by a 32-bit integer grid test.
    if (first) *first = 0;
    if (end) *end = frames;
    return true;
  }
  const double scale = std::ldexp(1.0, bits - 1);
  auto changed = [&](float v) {
    const double q = double(v) * scale;
    // At 16 bits, 0.5 scales to 16384 and is held exactly, while 1.0 scales to 32768, above the
    // top value 32767, and counts as changed.
    return q != std::nearbyint(q) || q < -scale || q > scale - 1.0;
  };
  uint32_t a = 0;
  while (a < frames && !changed(x[a])) ++a;
  if (a == frames) return false;
  uint32_t b = frames;
  while (b > a && !changed(x[b - 1])) --b;
  if (first) *first = a;
  if (end) *end = b;
  return true;
}

OSStatus CDither::ProcessWhereRequantised(float* x, uint32_t frames) {
  uint32_t first = 0, end = 0;
  if (!RequantisedSpan(x, frames, bitLevel_, &first, &end)) return 0;
  return Process(x + first, x + first, end - first, false, nullptr);
}

OSStatus CDither::Process(const float* in, float* out, uint32_t frames, bool accumulate, void*) {
  // The lock covers the random generator and previousRandom_, which each call advances.
  CXLocker lock(*this);
  try {
    ThrowIf(!in || !out, kCXErrParam);
    const double step = step_;
    if (type_ == 1) {
      for (uint32_t i = 0; i < frames; ++i) {
        const double r = nextRandom();
        const float y = static_cast<float>(double(in[i]) + (r - previousRandom_) * step);
        // Kept across calls, so the noise continues unbroken from one block to the next.
        previousRandom_ = r;
        out[i] = accumulate ? out[i] + y : y;
      }
    } else {
      for (uint32_t i = 0; i < frames; ++i) {
        const double r = nextRandom();
        const float y = static_cast<float>(double(in[i]) + r * step);
        out[i] = accumulate ? out[i] + y : y;
      }
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("CDither::Process", e.GetCode());
    return e.GetCode();
  }
}

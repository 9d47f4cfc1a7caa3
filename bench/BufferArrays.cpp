// Buffer-array gain, mix and sample conversion of stereo blocks, each timed
// in alternation with a memcpy of the block's float bytes (both channels),
// printed as the median ratio of the pairs.
//   brev_bench_BufferArrays [pairs]     (default 31)
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PairedTiming.h"
#include "core/CXNumericalUtilities.h"
#include "core/XNumericalUtilities.h"

namespace {

constexpr uint32_t kChannels = 2;

// A stereo block with the channel pointer array that the numerical functions take. The pointers
// lead into this object's own vectors, so a copy would still point at the original's samples; pass
// it by reference.
struct Stereo {
  std::vector<float> l, r;
  float* ptrs[kChannels];
  explicit Stereo(uint32_t frames, float v = 0.25f) : l(frames), r(frames) {
    for (uint32_t i = 0; i < frames; ++i) {
      // The added 1 keeps every sample away from zero: with v = 0.25 the left channel runs from
      // about 0.0026 to 0.25.
      l[i] = v * float((i % 97) + 1) / 97.0f;
      r[i] = -l[i];
    }
    ptrs[0] = l.data();
    ptrs[1] = r.data();
  }
};

template <class T>
inline void keep(T* p) {
  // Emits no instruction, but tells the compiler that the memory behind p may be read, so the
  // writes made before it cannot be dropped as unused.
  asm volatile("" : : "r"(p) : "memory");
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 31;
  printPairHeader("memcpy of the same float bytes");
  for (uint32_t n : {64u, 512u, 8192u}) {
    // Keeps the work per timing near 400,000 frames at every size: 6,250 calls for 64 frames, 781
    // for 512 and 48 for 8,192.
    const int calls = int(std::max(20u, 400000u / n));
    Stereo a(n), b(n), c(n), out(n);
    auto memcpyPeer = [&] {
      std::memcpy(b.ptrs[0], a.ptrs[0], n * sizeof(float));
      std::memcpy(b.ptrs[1], a.ptrs[1], n * sizeof(float));
      keep(b.ptrs[0]);
    };
    char name[64];
    auto report = [&](const char* what, auto&& ours, double goal) {
      std::snprintf(name, sizeof name, "%s/%u", what, n);
      // The goal is passed on for the 8,192-frame blocks only; the smaller sizes pass 0.
      printPair(name, timePairs(ours, memcpyPeer, pairs, calls), n == 8192 ? goal : 0.0);
    };

    // The gains alternate between g and 1/g so the samples neither fade to
    // denormals nor grow without bound.
    bool flip = false;
    report(
        "ApplyGain",
        [&] {
          // Two successive calls multiply a sample by 0.999 x 1.001 = 0.999999, so even 100,000
          // such pairs leave about 90 % of the level.
          const float gains[2][2] = {{0.999f, 1.001f}, {1.001f, 0.999f}};
          XNumericalUtilities::applyGain(c.ptrs, kChannels, n, gains[flip]);
          flip = !flip;
          keep(c.ptrs[0]);
        },
        1.5);
    report(
        "MixStereoToMono",
        [&] {
          XNumericalUtilities::mixBufferArray(a.ptrs, out.ptrs, 2, 1, n, false, 0, 0.0f);
          keep(out.ptrs[0]);
        },
        1.5);
    report(
        "MixBalance",
        [&] {
          XNumericalUtilities::mixBufferArray(a.ptrs, c.ptrs, out.ptrs, 2, 2, n, 0.3);
          keep(out.ptrs[0]);
        },
        1.5);
    report(
        "CopyBufferArrayAccumulate",
        [&] {
          XNumericalUtilities::copyBufferArray(a.ptrs, out.ptrs, 2, n, true);
          keep(out.ptrs[0]);
        },
        1.5);

    std::vector<int16_t> i16(size_t(n) * kChannels);
    // Three bytes per sample with the channels together: 64 frames take 384 bytes.
    std::vector<uint8_t> i24(size_t(n) * kChannels * 3);
    // Both integer buffers are filled before any timing, so the conversions back to float read
    // real samples even if the reports are reordered.
    CXNumericalUtilities::BufferArrayToInt16(a.ptrs, i16.data(), kChannels, n);
    CXNumericalUtilities::BufferArrayToInt24(a.ptrs, i24.data(), kChannels, n);
    report(
        "BufferArrayToInt16",
        [&] {
          CXNumericalUtilities::BufferArrayToInt16(a.ptrs, i16.data(), kChannels, n);
          keep(i16.data());
        },
        2.0);
    report(
        "BufferArrayToInt24",
        [&] {
          CXNumericalUtilities::BufferArrayToInt24(a.ptrs, i24.data(), kChannels, n);
          keep(i24.data());
        },
        3.0);
    report(
        "Int24ToBufferArray",
        [&] {
          CXNumericalUtilities::Int24ToBufferArray(i24.data(), out.ptrs, kChannels, n);
          keep(out.ptrs[0]);
        },
        3.0);
    report(
        "Int16ToBufferArray",
        [&] {
          CXNumericalUtilities::Int16ToBufferArray(i16.data(), out.ptrs, kChannels, n);
          keep(out.ptrs[0]);
        },
        2.0);
  }
  return 0;
}

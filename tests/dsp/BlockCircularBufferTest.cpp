// The converter's input store (aligned windows, end-of-source tail) and the
// 4-wide vector routines.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dsp/CBlockCircularBuffer.h"
#include "dsp/VectorRoutines.h"

namespace {

// Frame p on channel c has the value (p + 1) * (c + 1), so a sample tells its own position and
// channel. Counting from 1 keeps real input apart from the zeros that stand before it.
class CountingSource : public CSampleGiver {
public:
  explicit CountingSource(uint32_t frames) : frames_(frames) {}
  OSStatus Give(float* const* b, uint16_t channels, uint32_t frames, uint32_t& got, uint32_t offset) override {
    // Clipped to what is left, so pos_ cannot pass frames_ and the unsigned subtraction cannot
    // wrap.
    got = std::min(frames, frames_ - pos_);
    for (uint32_t i = 0; i < got; ++i)
      for (uint16_t c = 0; c < channels; ++c) b[c][offset + i] = float(pos_ + i + 1) * (c + 1);
    pos_ += got;
    // The end is reported together with the last frames, so a caller has to use got even when the
    // status is -39.
    return pos_ == frames_ ? -39 : 0;
  }

private:
  uint32_t frames_;
  uint32_t pos_ = 0;
};

}  // namespace

TEST(BlockCircularBuffer, CapacityAndStartState) {
  // The expected capacities follow max(1024, 2 * w): a window of 80 gives 1024, and 513 gives
  // 1026.
  for (auto [w, cap] : {std::pair{80u, 1024u}, {600u, 1200u}, {512u, 1024u}, {513u, 1026u}}) {
    CBlockCircularBuffer b;
    ASSERT_EQ(b.Initialization(2, w, nullptr), 0);
    EXPECT_EQ(b.GetCapacity(), cap);
    EXPECT_EQ(b.GetAvailableFrames(), 0u);
    for (uint16_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < w; ++i) ASSERT_EQ(b.GetWindow(c)[i], 0.0f);
  }
  CBlockCircularBuffer bad;
  EXPECT_EQ(bad.Initialization(0, 80, nullptr), -50);
  EXPECT_EQ(bad.Initialization(1, 0, nullptr), -50);
  EXPECT_EQ(bad.GetWindow(0), nullptr);
}

TEST(BlockCircularBuffer, EveryWindowIsAlignedAndHoldsTheRightSamples) {
  const uint32_t W = 8;
  CountingSource src(5000);
  CBlockCircularBuffer b;
  ASSERT_EQ(b.Initialization(2, W, &src), 0);
  // Indexed by the read position modulo 4. Position plus copy number is a multiple of four floats,
  // or 16 bytes: position 5 goes with copy 3.
  const uint32_t expectedCopy[4] = {0, 3, 2, 1};
  // Many steps, so that compaction happens several times on the way.
  uint32_t start = 0;  // window start in input-sample terms, -W .. ; sample s is s + 1
  // The steps add 0, 1 and 2 in turn, 3000 frames in all, so the 5000 frames of the source do not
  // run out.
  for (int step = 0; step < 3000; ++step) {
    const uint32_t n = uint32_t(step % 3);  // 0, 1 or 2 frames
    uint32_t adv = 0, consumed = 0;
    ASSERT_EQ(b.Advance(n, adv, 0, nullptr, 0, consumed), 0);
    ASSERT_EQ(adv, n);
    start += n;
    EXPECT_EQ(b.GetAlignment(), expectedCopy[b.GetReadPosition() % 4]);
    for (uint16_t c = 0; c < 2; ++c) {
      const float* w = b.GetWindow(c);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(w) % 16, 0u) << step;
      for (uint32_t i = 0; i < W; ++i) {
        // Window element i is input sample start - W + i (zeros before 0).
        const long s = long(start) - long(W) + long(i);
        // With start at 3 the window covers samples -5 to 2: five zeros, then 1, 2, 3 on channel 0
        // and 2, 4, 6 on channel 1.
        const float want = s < 0 ? 0.0f : float(s + 1) * (c + 1);
        ASSERT_EQ(w[i], want) << "step " << step << " i " << i;
      }
    }
  }
}

TEST(BlockCircularBuffer, TailOfZerosEndsAtTheLimit) {
  CBlockCircularBuffer b;
  ASSERT_EQ(b.Initialization(1, 4, nullptr), 0);
  b.SetEndOfSource();
  const float* none[1] = {nullptr};  // push mode with no input left
  for (int i = 0; i < 5; ++i) {
    // The odd start value shows whether Advance really sets adv.
    uint32_t adv = 9, consumed = 0;
    ASSERT_EQ(b.Advance(1, adv, 5, none, 0, consumed), 0) << i;
    EXPECT_EQ(adv, 1u);
    EXPECT_EQ(b.GetZerosAppended(), uint32_t(i + 1));
  }
  uint32_t adv = 9, consumed = 0;
  // The five zeros allowed are used up, so the sixth step reports the end and moves nothing.
  EXPECT_EQ(b.Advance(1, adv, 5, none, 0, consumed), -39);
  EXPECT_EQ(adv, 0u);
}

TEST(BlockCircularBuffer, FetchLoadsOnlyTheSpaceThereIs) {
  CBlockCircularBuffer b;
  ASSERT_EQ(b.Initialization(1, 80, nullptr), 0);
  std::vector<float> in(5000, 1.0f);
  const float* ip[1] = {in.data()};
  uint32_t adv = 0, consumed = 0;
  EXPECT_EQ(b.Fetch(0, adv, ip, 5000, consumed), 0);
  // The zeros of the first window already take 80 of the 1024 places.
  EXPECT_EQ(consumed, 1024u - 80u);
  EXPECT_EQ(b.GetAvailableFrames(), 944u);
  // A full buffer loads nothing more.
  EXPECT_EQ(b.Fetch(0, adv, ip, 5000, consumed), 0);
  // Fetch does not set consumed back when it loads nothing; the earlier 944 stands, so a caller
  // that wants a count per call must clear it first.
  EXPECT_EQ(consumed, 944u);
  // A pull without a source is refused.
  EXPECT_EQ(b.Advance(1000, adv, 0, nullptr, 0, consumed), -50);
}

TEST(VectorRoutines, FourWideLoopsCoverWholeQuadsOnly) {
  const float a[7] = {1, 2, 3, 4, 5, 6, 7};
  const float b[7] = {1, 1, 1, 1, 1, 1, 1};
  struct Case {
    uint32_t n;
    float dot4, scalar;
  } cases[] = {{3, 0, 6}, {4, 10, 10}, {7, 10, 28}};
  // For n = 7 the 4-wide routines stop after 1 + 2 + 3 + 4 = 10, while the scalar one goes on to
  // 28. For n = 3 they have no whole quad but still write 0 over the -1.
  for (const Case& c : cases) {
    float o = -1, o0 = -1, o1 = -1, s = -1;
    DotProduct4(a, b, &o, c.n);
    StereoDotProduct4(b, a, a, &o0, &o1, c.n);
    DotProductScalar(a, b, &s, c.n);
    EXPECT_EQ(o, c.dot4) << c.n;
    EXPECT_EQ(o0, c.dot4) << c.n;
    EXPECT_EQ(o1, c.dot4) << c.n;
    EXPECT_EQ(s, c.scalar) << c.n;
    // This one includes the tail that the 4-wide loops leave out.
    EXPECT_EQ(VectorDotProduct(a, b, c.n), c.scalar) << c.n;
  }
  float q = 0;
  // The count is in quads here, so 1 means four elements.
  DotProductScalarQuads(a, b, &q, 1);
  EXPECT_EQ(q, 10.0f);

  float xr[5] = {1, 2, 3, 4, 9}, xi[5] = {0, 1, 0, -1, 9};
  float yr[5] = {2, 0, 1, 1, 9}, yi[5] = {1, 1, 0, 2, 9};
  float zr[5] = {1, 1, 1, 1, 1}, zi[5] = {0, 0, 0, 0, 0};
  ComplexMultiplyAccumulate4({xr, xi}, {yr, yi}, {zr, zi}, 5);
  for (int k = 0; k < 4; ++k) {
    // The product is added to what was there, hence the leading 1. For k = 1 this gives 1 + 2 * 0
    // - 1 * 1 = 0.
    EXPECT_EQ(zr[k], 1 + xr[k] * yr[k] - xi[k] * yi[k]) << k;
    EXPECT_EQ(zi[k], xr[k] * yi[k] + xi[k] * yr[k]) << k;
  }
  EXPECT_EQ(zr[4], 1.0f);  // beyond the last whole quad
  float y[6] = {1, 1, 1, 1, 1, 1};
  ScaledAccumulate4(a, y, 6, 2.0f);
  // 1 + 2 * 4 = 9; a length of 6 holds one whole quad, so y[4] keeps its 1.
  EXPECT_EQ(y[3], 9.0f);
  EXPECT_EQ(y[4], 1.0f);
}

TEST(VectorRoutines, KindQueries) {
  // The kind is state of the whole process. These first checks need it untouched, so nothing may
  // have initialised it earlier in the same run.
  EXPECT_EQ(GetVectorUnitKind(), 0);
  EXPECT_FALSE(VectorUnitKindIsOne());
  EXPECT_FALSE(HasVectorUnit());
  InitVectorUnitKind();
  EXPECT_TRUE(HasVectorUnit());
  EXPECT_FALSE(VectorUnitKindIsOne());
  SetVectorUnitKindForTesting(1);
  EXPECT_TRUE(VectorUnitKindIsOne());
  // Puts 0 back so that later tests do not run with the forced kind.
  SetVectorUnitKindForTesting(0);
}

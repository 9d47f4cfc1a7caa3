// The state-variable filter effect as the players' scrub low-pass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/XBREVEffectSVFilter.h"

namespace {

// The RMS of a sine after the filter, past its settling.
// In blocks, as a player hands them. Off, the effect makes nothing and
// leaves the buffers as they are.
double filteredRms(XBREVEffectSVFilter& f, double cyclesPerFrame) {
  constexpr uint32_t n = 65536, block = 4096;
  std::vector<float> l(n), r(n);
  for (uint32_t i = 0; i < n; ++i) l[i] = r[i] = float(std::sin(2.0 * M_PI * cyclesPerFrame * i));
  f.cleanProcessorHistory();
  for (uint32_t at0 = 0; at0 < n; at0 += block) {
    float* at[2] = {l.data() + at0, r.data() + at0};
    EXPECT_EQ(f.processAudioBuffers(at, at, 2, block, block, false, false), f.isON() ? block : 0u);
  }
  double s = 0;
  for (uint32_t i = n / 2; i < n; ++i) s += double(l[i]) * l[i];
  return std::sqrt(s / (n / 2));
}

}  // namespace

TEST(ScrubFilter, ALowCutoffKeepsLowTonesAndCutsHighOnes) {
  auto f = makeRef<XBREVEffectSVFilter>(2, 0, 1);
  f->setIsON(true);
  f->setFilterCutoff(0.2f);
  const double low = filteredRms(*f, 0.0001), high = filteredRms(*f, 0.2);
  EXPECT_NEAR(low, 1.0 / std::sqrt(2.0), 0.05);
  EXPECT_LT(high, 0.01);
  // Two stages cut harder than one.
  const double one = filteredRms(*f, 0.01);
  ASSERT_EQ(f->setFilterSlope(2), 0);
  EXPECT_LT(filteredRms(*f, 0.01), one * 0.5);
}

TEST(ScrubFilter, OffOrSlopeZeroPassesTheAudioAndBadValuesChangeNothing) {
  auto f = makeRef<XBREVEffectSVFilter>(2);
  EXPECT_EQ(f->filterType(), 0);
  EXPECT_EQ(f->filterSlope(), 1);
  f->setFilterCutoff(0.1f);
  // Off: unchanged.
  EXPECT_NEAR(filteredRms(*f, 0.2), 1.0 / std::sqrt(2.0), 1e-3);
  f->setIsON(true);
  ASSERT_EQ(f->setFilterSlope(0), 0);
  EXPECT_NEAR(filteredRms(*f, 0.2), 1.0 / std::sqrt(2.0), 1e-3);
  struct Bad {
    int32_t type, slope;
  } bad[] = {{5, 1}, {-1, 1}, {0, 5}, {0, -1}};
  for (const Bad& b : bad) {
    if (b.type != 0) {
      EXPECT_EQ(f->setFilterType(b.type), -50);
    }
    if (b.slope != 1) {
      EXPECT_EQ(f->setFilterSlope(b.slope), -50);
    }
  }
  EXPECT_EQ(f->filterType(), 0);
  EXPECT_EQ(f->filterSlope(), 0);
  // Cutoff is clipped into 0 ... 1.
  f->setFilterCutoff(3.0f);
  EXPECT_EQ(f->filterCutoff(), 1.0f);
}

TEST(ScrubFilter, AnAccumulatingCallAddsWhatAPlainOneWrites) {
  for (int32_t slope : {1, 3}) {
    auto plain = makeRef<XBREVEffectSVFilter>(1, 0, slope), acc = makeRef<XBREVEffectSVFilter>(1, 0, slope);
    plain->setIsON(true);
    acc->setIsON(true);
    plain->setFilterCutoff(0.4f);
    acc->setFilterCutoff(0.4f);
    constexpr uint32_t n = 3000;
    std::vector<float> in(n), a(n), b(n, 0.25f);
    // Below full scale: the effect clips what it puts out.
    for (uint32_t i = 0; i < n; ++i) in[i] = float(0.5 * std::sin(0.05 * i) + 0.15 * std::sin(1.3 * i));
    float* i0[1] = {in.data()};
    float* o1[1] = {a.data()};
    float* o2[1] = {b.data()};
    plain->processAudioBuffers(i0, o1, 1, n, n, false, false);
    acc->processAudioBuffers(i0, o2, 1, n, n, true, false);
    for (uint32_t i = 0; i < n; ++i) ASSERT_FLOAT_EQ(b[i], a[i] + 0.25f) << "slope " << slope << " frame " << i;
  }
}

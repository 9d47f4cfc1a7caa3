// The layout's mix read block by block equals numpy's mix of what sox trims
// from the same files at the same offsets: overlaps, gains, regions starting
// inside their files, and linear fades (MAN and AUTO) computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "audiofile/XAudioSelection.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace {

// -D turns off sox's dither, whose random noise would otherwise make files differ from run to run.
// The result is the command's exit status, 0 on success.
int sox(const std::string& args) { return brevtest::RunCommand("sox -D " + args + " 2>/dev/null"); }

// Mixes `sox trim` cuts of the regions with numpy and writes the float32
// frames (interleaved) of the whole layout. Each line of the plan: path,
// start, length, offset, gain, fade-in, fade-out (frames; linear ramps).
constexpr const char kMixer[] = R"(import subprocess, sys
import numpy as np
plan, length, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
mix = np.zeros((length, 2), dtype=np.float32)
for line in open(plan):
    path, start, n, offset, gain, fin, fout = line.split()
    start, n, offset, fin, fout = int(start), int(n), int(offset), int(fin), int(fout)
    raw = subprocess.run(['sox', path, '-t', 'f32', '-', 'trim', '%ds' % start, '%ds' % n],
                         check=True, capture_output=True).stdout
    x = np.frombuffer(raw, dtype=np.float32).reshape(-1, 2)
    assert len(x) == n, (len(x), n)
    env = np.full(n, float(gain))
    k = np.arange(n, dtype=np.float64)
    if fin > 0:
        env[:fin] *= k[:fin] / fin
    if fout > 0:
        env[n - fout:] *= (n - k[n - fout:]) / fout
    # Single precision as the mix adds, region after region.
    mix[offset:offset + n] += x * env.astype(np.float32)[:, None]
mix.tofile(out)
)";

// Each case places cuts of three generated files with append, moves or fades them, and lets
// compareWithNumpy render the same plan independently. The reference takes offsets, gains and fade
// lengths from the layout's regions, so it checks the mixing alone; the cases have to check the
// placement themselves.
class LayoutMix : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    const char* synth[] = {"sine 440", "square 220", "whitenoise"};
    for (int i = 0; i < 3; ++i) {
      files.push_back(dir.file("f" + std::to_string(i) + ".wav"));
      // The samples are stored as 32-bit floats, the format the mixer script asks sox for, so no
      // rounding to integers comes between the file and the reference.
      ASSERT_EQ(
          0, sox("-n -r 44100 -c 2 -e floating-point -b 32 '" + files.back() + "' synth 1 " + synth[i] + " vol 0.5"));
    }
    layout = makeRef<XAudioCDLayout>(2, 0);
  }
  void TearDown() override {
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Start and length count frames inside the source file, while the pause is in milliseconds. The
  // new region is always the last one, which is how it is found again. The checks are EXPECT
  // because gtest's ASSERT macros cannot be used in a function that returns a value.
  Ref<XAudioCDAudioRegion> append(int file, uint64_t start, uint64_t length, int32_t pauseMs) {
    auto sel = makeRef<XAudioSelection>(-1, start, length);
    Ref<XError> error;
    EXPECT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(files[size_t(file)]).get(), pauseMs, sel.get(), {},
                                                 false, nullptr, &error));
    return layout->audioCDRegionAtIndex(layout->numOfAudioCDRegions() - 1);
  }
  // Every 1024-frame block of read() against numpy's mix: the largest
  // difference outside the fades, and inside them.
  struct Difference {
    // Kept apart because the two have different tolerances: a fade may stray from the straight
    // line, the rest must match almost or fully exactly.
    double outsideFades = 0, insideFades = 0;
  };
  // Writes the plan and the script, runs Python over the whole length, then reads the layout in
  // blocks and keeps the largest absolute difference of either channel. It relies on the fades
  // being linear or absent, as the script knows no other curve.
  Difference compareWithNumpy() {
    std::vector<std::pair<uint64_t, uint64_t>> fades;
    std::ostringstream plan;
    for (const auto& r : layout->audioCDRegionsList()) {
      const std::string path = r->fileURL()->path();
      // The script splits each line on whitespace, so the path must contain none. The gain
      // survives the trip through text: 0.8f is printed as 0.8, and the script narrows the
      // envelope back to float32.
      plan << path << ' ' << r->start() << ' ' << r->length() << ' ' << r->offset() << ' ' << r->gain() << ' '
           << r->fadeInLength() << ' ' << r->fadeOutLength() << '\n';
      // Ranges are half open, so a fade of length 0 gives an empty range that contains no frame
      // and everything counts as outside.
      fades.emplace_back(r->offset(), r->offset() + r->fadeInLength());
      fades.emplace_back(r->endFrameValue() - r->fadeOutLength(), r->endFrameValue());
    }
    const auto inFade = [&](uint64_t f) {
      return std::any_of(fades.begin(), fades.end(), [f](const auto& x) { return x.first <= f && f < x.second; });
    };
    const std::string planPath = dir.file("plan.txt"), script = dir.file("mix.py"), want = dir.file("want.f32");
    // The temporary streams are closed at the end of their statements, so both files are
    // completely written before Python opens them.
    std::ofstream(planPath) << plan.str();
    std::ofstream(script) << kMixer;
    const uint64_t n = layout->audioCDLength();
    std::string out;
    // The error output is folded into the captured text, so a Python traceback shows up in the
    // failure message.
    EXPECT_EQ(0, brevtest::RunCommand("/usr/bin/python3 '" + script + "' '" + planPath + "' " + std::to_string(n) +
                                          " '" + want + "' 2>&1",
                                      &out))
        << out;
    const std::vector<char> bytes = brevtest::bytesOf(want);
    EXPECT_EQ(bytes.size(), n * 2 * sizeof(float));
    std::vector<float> expected(bytes.size() / sizeof(float));
    std::memcpy(expected.data(), bytes.data(), bytes.size());
    Difference worst;
    // A reference of the wrong size would be indexed past its end below. The huge differences make
    // every comparison fail instead.
    if (expected.size() != n * 2) return {1e9, 1e9};
    std::vector<float> l(1024), r(1024);
    float* buffers[2] = {l.data(), r.data()};
    for (uint64_t p = 0; p < n; p += 1024) {
      uint32_t got = 0;
      EXPECT_EQ(layout->read(buffers, 2, 1024, &got, p, false, 1, true), 0) << p;
      // The last block is cut to what remains. With a length of 153200, the block at 152576 must
      // deliver 624 frames, not 1024.
      EXPECT_EQ(got, uint32_t(std::min<uint64_t>(1024, n - p))) << p;
      for (uint32_t i = 0; i < got; ++i)
        for (int c = 0; c < 2; ++c) {
          double& w = inFade(p + i) ? worst.insideFades : worst.outsideFades;
          // The reference is interleaved, so frame p + i of channel c is at 2 * (p + i) + c, while
          // the layout fills one buffer per channel.
          w = std::max(w, std::fabs(double(buffers[c][i]) - double(expected[2 * (p + i) + size_t(c)])));
        }
    }
    return worst;
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDLayout> layout;
  std::vector<std::string> files;
};

TEST_F(LayoutMix, OverlapsAndGainsWithFadesOffMixExactly) {
  Ref<XAudioCDAudioRegion> a = append(0, 1000, 30000, 0);
  Ref<XAudioCDAudioRegion> b = append(1, 5000, 20000, 0);
  Ref<XAudioCDAudioRegion> c = append(2, 123, 25000, 500);
  EXPECT_EQ(a->offset(), 88200u) << "the first track's pause comes first";
  for (const auto& r : {a, b, c}) {
    // Mode 0 is manual. It has to be set before the regions are shifted, because in AUTO the
    // overlaps made below would bring crossfades with them.
    layout->setAudioCDRegionFadeInMode(r->uniqueID(), 0, false);
    layout->setAudioCDRegionFadeOutMode(r->uniqueID(), 0, false);
  }
  layout->shiftAudioCDRegion(b->uniqueID(), -7000);          // b overlaps a by 7000
  // c started at 160250, 22050 frames after b's end, and followed b's shift to 153250. Moving it
  // by -25050 puts it at 128200, which is 3000 before b's end at 131200.
  layout->shiftAudioCDRegion(c->uniqueID(), -22050 - 3000);  // c overlaps b by 3000
  layout->setAudioCDRegionGain(a->uniqueID(), 0.5f);
  layout->setAudioCDRegionGain(c->uniqueID(), 1.25f);
  EXPECT_EQ(b->offset(), 88200u + 30000u - 7000u);
  EXPECT_EQ(c->offset(), b->endFrameValue() - 3000u);
  EXPECT_EQ(layout->audioCDLength(), c->endFrameValue());
  for (const auto& r : {a, b, c}) {
    EXPECT_EQ(r->fadeInLength(), 0u);
    EXPECT_EQ(r->fadeOutLength(), 0u);
  }
  // With no fades every frame is outside them, and equality is exact because both sides add in
  // single precision, region after region. Adding in another order or in double precision could
  // change the last bits.
  EXPECT_EQ(compareWithNumpy().outsideFades, 0.0);
}

TEST_F(LayoutMix, AutoFadesCrossfadeTheOverlapsAndManualFadesAreLinear) {
  Ref<XAudioCDAudioRegion> a = append(2, 0, 30000, 0);
  Ref<XAudioCDAudioRegion> b = append(0, 2000, 20000, 0);
  Ref<XAudioCDAudioRegion> c = append(1, 77, 20000, 0);
  // a ends at 118200 and b moves from there to 113790, an overlap of 4410 frames. Both sides of
  // the overlap get that length, and b's far end stays without a fade because c does not overlap
  // it.
  layout->shiftAudioCDRegion(b->uniqueID(), -4410);
  EXPECT_EQ(a->fadeOutLength(), 4410u) << "AUTO fades equal the overlap";
  EXPECT_EQ(b->fadeInLength(), 4410u);
  EXPECT_EQ(b->fadeOutLength(), 0u);
  layout->setAudioCDRegionFadeInLength(a->uniqueID(), 3000);
  layout->setAudioCDRegionFadeOutLength(c->uniqueID(), 5000);
  EXPECT_EQ(a->fadeInMode(), 0) << "a length set by hand is MAN";
  layout->setAudioCDRegionGain(b->uniqueID(), 0.8f);
  for (const auto& r : {a, b, c}) {
    // The reference draws straight ramps, so the automatic fades and the manual ones must both be
    // set to linear before comparing.
    layout->setAudioCDRegionFadeInCurveToLinear(r->uniqueID());
    layout->setAudioCDRegionFadeOutCurveToLinear(r->uniqueID());
  }
  const Difference d = compareWithNumpy();
  EXPECT_LE(d.outsideFades, 1e-6);
  // The envelope draws its straight fade from a curve table: its gain
  // strays from the line by up to about 5e-4.
  EXPECT_LE(d.insideFades, 1e-3);
}

TEST_F(LayoutMix, AFileOfAnotherRateIsRefused) {
  append(0, 0, 1000, 0);
  const std::string other = dir.file("48k.wav");
  ASSERT_EQ(0, sox("-n -r 48000 -c 2 '" + other + "' synth 0.1 sine 300"));
  Ref<XError> error;
  EXPECT_FALSE(
      layout->appendAudioCDRegionByURL(CfURL::fromFilePath(other).get(), 0, nullptr, {}, false, nullptr, &error));
  // Stops here when no error was filled in, because the next line dereferences it.
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kXAudioCDLayoutErrLocu);
  // The refused file leaves no region behind; the one appended first is still the only one.
  EXPECT_EQ(layout->numOfAudioCDRegions(), 1);
}

}  // namespace

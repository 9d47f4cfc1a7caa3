/*
 * Drives a generator's fill from outside and checks the samples, return values and meters that
 * come back. The fill has two passes: fillOutputAudioBuffers produces a block for a position, and
 * the fillAudioBuffers overload that starts with a bus copies that block out with gain, pan, mute
 * and solo applied. The overload that starts with a position does both in one call. Positions must
 * advance between calls, since a repeated position yields the block already produced. Gains ramp
 * from the previous block's values, so tests that expect exact levels first call
 * cleanProcessorHistory.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <functional>
#include <regex>

#include "SourceTestSupport.h"
#include "core/XFrameworkManager.h"
#include "project/XAudioDocsListController.h"
#include "support/TempDir.h"

using enginetest::ToneSource;

namespace {

// Renders `frames` frames through both passes in 512-frame cycles into
// stereo buffers.
std::vector<std::vector<float>> render(XAudioGenerator& s, uint32_t frames, uint64_t start = 0, uint32_t cycle = 512) {
  std::vector<std::vector<float>> out(2, std::vector<float>(frames, 0.0f));
  for (uint32_t at = 0; at < frames; at += cycle) {
    // The last cycle may be short: 48000 frames make 93 cycles of 512 and one of 384.
    uint32_t n = std::min(cycle, frames - at);
    float* bufs[2] = {out[0].data() + at, out[1].data() + at};
    // The position moves with the write offset. With a fixed position the source would hand out
    // its first block again instead of new samples.
    s.fillAudioBuffers(start + at, bufs, 2, n, 48000.0f, true);
  }
  return out;
}

// Channels count from 1 here, as in sox's remix. The result is the signed maximum, which for a
// sine around zero is also its peak.
double soxPeak(const std::string& file, int channel) {
  std::string text;
  // sox prints the stat report on stderr, so it has to be redirected to be captured.
  int rc = brevtest::RunCommand("sox " + file + " -n remix " + std::to_string(channel) + " stat 2>&1", &text);
  EXPECT_EQ(rc, 0) << text;
  std::smatch m;
  std::regex re("Maximum amplitude:\\s*([-0-9.eE+]+)");
  EXPECT_TRUE(std::regex_search(text, m, re)) << text;
  // Without a match the result is -1, which no expected peak comes near, so the caller's check
  // fails too.
  return m.size() > 1 ? std::stod(m[1].str()) : -1.0;
}

}  // namespace

TEST(FillPath, SineThroughBothPassesHasThePanLawPeaksBySox) {
  auto s = makeRef<ToneSource>(2, 1000.0, 48000.0);
  s->setIsON(true);
  // A negative pan leans towards the first channel. The second is scaled by 1 - 0.5 = 0.5 on top
  // of the gain 0.5, which gives 0.25.
  s->setPanpot(-0.5f);
  s->setGain(0.5f);
  s->cleanProcessorHistory();  // start from the stored gains, no ramp
  auto out = render(*s, 48000);

  brevtest::TempDir dir;
  std::string path = dir.file("sine.wav");
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  // Float samples keep the rendered values free of integer rounding before sox measures them.
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(f);
  std::vector<float> inter(out[0].size() * 2);
  // The renderer keeps one buffer per channel, while the file wants frames as left, right, left,
  // right.
  for (size_t i = 0; i < out[0].size(); ++i) inter[2 * i] = out[0][i], inter[2 * i + 1] = out[1][i];
  // sf_writef_float counts frames, not single values, so 48000 is expected here although 96000
  // floats are passed.
  ASSERT_EQ(sf_writef_float(f, inter.data(), static_cast<sf_count_t>(out[0].size())),
            static_cast<sf_count_t>(out[0].size()));
  // The file must be closed before sox opens it, so that the data and the header's sizes are
  // complete on disk.
  sf_close(f);

  EXPECT_NEAR(soxPeak(path, 1), 0.5, 1e-3);   // near channel keeps the gain
  EXPECT_NEAR(soxPeak(path, 2), 0.25, 1e-3);  // far channel: (1 + pan) * gain
}

TEST(FillPath, MonoFoldDown) {
  auto fm = makeRef<XFrameworkManager>();
  // The default manager is shared by the whole process, so it is cleared again at the end of the
  // test.
  XFrameworkManager::setDefaultXFrameworkManager(fm);
  // With 0 set here, the fold-down weighs n channels by 1/n, which is 0.5 for stereo.
  fm->setMultiToMonoAudioBufferChGain(0.0f);
  // Opposite phases cancel when summed with gain 1/n.
  auto s = makeRef<ToneSource>(2);
  s->setIsON(true);
  s->setChannelPhaseInverted(1, true);
  s->setMonoMode(true);
  render(*s, 512);  // the inverted amplifier ramps from +1 to -1 once
  // Starts at 512, right after the warm-up block, so that new blocks are produced and the finished
  // ramp is left behind.
  auto out = render(*s, 4096, 512);
  for (int c = 0; c < 2; ++c)
    for (float v : out[c]) ASSERT_NEAR(v, 0.0f, 1e-6f);

  // Equal channels give (L + R) / 2 on both.
  auto k = makeRef<ToneSource>(2);
  k->setConstant(0.5f);
  k->setIsON(true);
  // Channel 0 stays at 0.5 and channel 1 drops to 0.25, so both outputs should hold 0.75 / 2 =
  // 0.375. Unequal channels show that the mean is taken and not just one side.
  k->setChannelGain(1, 0.5f);
  k->setMonoMode(true);
  k->cleanProcessorHistory();
  auto o = render(*k, 512);
  EXPECT_NEAR(o[0][100], (0.5f + 0.25f) / 2, 1e-6f);
  EXPECT_NEAR(o[1][100], (0.5f + 0.25f) / 2, 1e-6f);
  XFrameworkManager::setDefaultXFrameworkManager({});
}

TEST(FillPath, SamePositionInOneCycleProducesOnce) {
  auto s = makeRef<ToneSource>(2);
  s->setConstant(0.5f);
  s->setIsON(true);
  auto busA = makeRef<XAudioGenerator>(2);
  auto busB = makeRef<XAudioGenerator>(2);
  EXPECT_EQ(s->fillOutputAudioBuffers(busA.get(), 1024, 256, 48000.0f), 256u);
  // The block is reused by position, whichever bus asks: the second bus is told of 256 frames, but
  // the source is not asked for samples again and gives stays at 1.
  EXPECT_EQ(s->fillOutputAudioBuffers(busB.get(), 1024, 256, 48000.0f), 256u);
  EXPECT_EQ(s->gives, 1);
  // The position advanced by one block for the two calls. It reads 256, the frames produced, and
  // not 1280, the end of the requested range.
  EXPECT_EQ(s->currentPosition(), 256u);
  // A new position, 1024 + 256, ends the reuse and makes the source produce again.
  EXPECT_EQ(s->fillOutputAudioBuffers(busA.get(), 1280, 256, 48000.0f), 256u);
  EXPECT_EQ(s->gives, 2);
}

TEST(FillPath, SecondPassGuardsAndLimits) {
  auto s = makeRef<ToneSource>(2);
  s->setConstant(0.5f);
  s->setIsON(true);
  s->cleanProcessorHistory();
  // The last two buffers start at 7 so that any write to them shows.
  std::vector<float> a(512, 0.0f), b(512, 0.0f), c(512, 7.0f), d(512, 7.0f);
  float* bufs[4] = {a.data(), b.data(), c.data(), d.data()};
  ASSERT_EQ(s->fillOutputAudioBuffers(nullptr, 0, 300, 48000.0f), 300u);
  // The second pass hands out no more than the first produced: 512 frames are asked for, 300
  // exist, and the rest of the buffer keeps its zeros.
  EXPECT_EQ(s->fillAudioBuffers(nullptr, bufs, 4, 512, false), 300u);
  EXPECT_FLOAT_EQ(a[299], 0.5f);
  EXPECT_FLOAT_EQ(a[300], 0.0f);
  EXPECT_FLOAT_EQ(c[0], 7.0f);  // channels the source lacks are left alone

  auto list = makeRef<XAudioDocsListController>();
  s->setDocsListController(list);
  // A solo somewhere in the list silences sources that are not soloed themselves. The second pass
  // then returns 0 until this source gets its own solo.
  list->setHasAStripSoloON(true);
  EXPECT_EQ(s->fillAudioBuffers(nullptr, bufs, 2, 512, false), 0u);
  s->setSoloMode(true);
  // The block from the first pass is still there after the refused call, so the same 300 frames
  // come out without producing again.
  EXPECT_EQ(s->fillAudioBuffers(nullptr, bufs, 2, 512, false), 300u);
  // A null buffer array is answered with 0 frames.
  EXPECT_EQ(s->fillAudioBuffers(nullptr, nullptr, 2, 512, false), 0u);
}

TEST(FillPath, AListGoneAwaySolosTheSourceOutNoLonger) {
  auto s = makeRef<ToneSource>(1);
  s->setConstant(0.25f);
  s->setIsON(true);
  s->cleanProcessorHistory();
  auto list = makeRef<XAudioDocsListController>();
  list->setHasAStripSoloON(true);
  s->setDocsListController(list);
  std::vector<float> out(256, 0.0f);
  float* bufs[1] = {out.data()};
  ASSERT_EQ(s->fillOutputAudioBuffers(nullptr, 0, 200, 48000.0f), 200u);
  EXPECT_EQ(s->fillAudioBuffers(nullptr, bufs, 1, 256, false), 0u);
  // This drops the last reference, because the source does not keep the list alive. The solo state
  // goes with the list, and the 200 frames produced earlier can be read at once.
  list.reset();
  EXPECT_EQ(s->fillAudioBuffers(nullptr, bufs, 1, 256, false), 200u);
  EXPECT_FLOAT_EQ(out[199], 0.25f);
}

TEST(FillPath, SoloedOutSourceStillMeters) {
  auto s = makeRef<ToneSource>(2);
  s->setConstant(0.5f);
  s->setIsON(true);
  s->setUseVMeters(true);
  auto list = makeRef<XAudioDocsListController>();
  list->setHasAStripSoloON(true);
  s->setDocsListController(list);
  s->cleanProcessorHistory();
  std::vector<float> l(512), r(512);
  float* bufs[2] = {l.data(), r.data()};
  // The caller gets 0 frames, yet the meter below shows 0.5: metering does not depend on the solo
  // decision.
  EXPECT_EQ(s->fillAudioBuffers(0, bufs, 2, 512, 48000.0f, false), 0u);
  EXPECT_NEAR(s->meterPeakValue(0), 0.5, 1e-6);
}

TEST(FillPath, GainChangeRampsAndHistoryResetDoesNot) {
  auto s = makeRef<ToneSource>(1);
  s->setConstant(1.0f);
  s->setIsON(true);
  s->cleanProcessorHistory();
  std::vector<float> out(512);
  float* bufs[1] = {out.data()};
  s->fillAudioBuffers(0, bufs, 1, 512, 48000.0f, false);
  EXPECT_FLOAT_EQ(out[511], 1.0f);
  s->setChannelGain(0, 0.5f);
  // The new gain is reached by a ramp across the block. Going from 1.0 to 0.5 over 512 frames,
  // sample 256 is at 1.0 - 0.5 * 256 / 512 = 0.75.
  s->fillAudioBuffers(512, bufs, 1, 512, 48000.0f, false);
  EXPECT_NEAR(out[0], 1.0f, 0.01f);
  EXPECT_NEAR(out[256], 0.75f, 0.01f);
  EXPECT_NEAR(out[511], 0.5f, 0.01f);
  s->setChannelGain(0, 0.2f);
  // Dropping the history removes the start point of the ramp, so the next block has the new gain
  // from its first sample.
  s->cleanProcessorHistory();
  s->fillAudioBuffers(1024, bufs, 1, 512, 48000.0f, false);
  EXPECT_FLOAT_EQ(out[0], 0.2f);
  EXPECT_FLOAT_EQ(out[511], 0.2f);

  s->setChannelPhaseInverted(0, true);
  s->setChannelGain(0, 0.8f);
  s->cleanProcessorHistory();
  s->fillAudioBuffers(1536, bufs, 1, 512, 48000.0f, false);  // history holds the unsigned gain
  // The block before this one still ramps from +0.8 to -0.8. Only the second block is steady at
  // the inverted gain, so that is the one checked.
  s->fillAudioBuffers(2048, bufs, 1, 512, 48000.0f, false);
  EXPECT_FLOAT_EQ(out[10], -0.8f);
}

// A source left at unity skips its gain stage until a gain or a phase
// changes: each change after such a fill still reaches the samples.
TEST(FillPath, ChangeAfterUnityFillsReachesTheSamples) {
  // One change made to a source at unity gain, with the level its constant 1.0 should settle at.
  struct Case {
    const char* what;
    std::function<void(XAudioGenerator&)> change;
    float expected;
  };
  const Case cases[] = {
      {"gain", [](XAudioGenerator& s) { s.setChannelGain(0, 0.25f); }, 0.25f},
      {"gain of every channel", [](XAudioGenerator& s) { s.setChannelGain(-1, 0.5f); }, 0.5f},
      {"phase", [](XAudioGenerator& s) { s.setChannelPhaseInverted(0, true); }, -1.0f},
  };
  for (const Case& c : cases) {
    auto s = makeRef<ToneSource>(1);
    s->setConstant(1.0f);
    s->setIsON(true);
    s->cleanProcessorHistory();
    std::vector<float> out(512);
    float* bufs[1] = {out.data()};
    s->fillAudioBuffers(0, bufs, 1, 512, 48000.0f, false);
    // Two fills at unity make sure that the source has settled there before the change.
    s->fillAudioBuffers(512, bufs, 1, 512, 48000.0f, false);
    ASSERT_FLOAT_EQ(out[511], 1.0f) << c.what;
    c.change(*s);
    // Six blocks leave room for the ramp to finish, and the last sample of the last block is
    // compared.
    for (uint64_t at = 1024; at < 4096; at += 512) s->fillAudioBuffers(at, bufs, 1, 512, 48000.0f, false);
    EXPECT_NEAR(out[511], c.expected, 1e-6) << c.what;
    // Back to unity: the samples pass unchanged again.
    s->setChannelGain(0, 1.0f);
    s->setChannelPhaseInverted(0, false);
    // Both settings were put back whichever one the case changed, so one check serves all three
    // cases.
    for (uint64_t at = 4096; at < 8192; at += 512) s->fillAudioBuffers(at, bufs, 1, 512, 48000.0f, false);
    EXPECT_FLOAT_EQ(out[511], 1.0f) << c.what;
  }
}

TEST(FillPath, MutedSourceMetersThenSilences) {
  auto s = makeRef<ToneSource>(2);
  s->setConstant(0.5f);
  s->setIsON(true);
  s->setUseVMeters(true);
  s->setMuted(true);
  s->cleanProcessorHistory();
  std::vector<float> l(512, 1.0f), r(512, 1.0f);
  float* bufs[2] = {l.data(), r.data()};
  // Muting differs from being soloed out: the full 512 frames are reported and zeros replace the
  // 1.0 the buffers held, while the meter still reads the level before the mute.
  EXPECT_EQ(s->fillAudioBuffers(0, bufs, 2, 512, 48000.0f, false), 512u);
  EXPECT_FLOAT_EQ(l[5], 0.0f);
  EXPECT_NEAR(s->meterPeakValue(1), 0.5, 1e-6);
}

TEST(FillPath, PlainSourceAndOffSourceProduceNothing) {
  auto plain = makeRef<XAudioGenerator>(2);
  plain->setIsON(true);
  // The base class has no samples of its own, so even when switched on it yields 0 frames and
  // marks no block as ready.
  EXPECT_EQ(plain->fillOutputAudioBuffers(nullptr, 0, 512, 48000.0f), 0u);
  EXPECT_FALSE(plain->hasFramesIntoOutputBuffers(nullptr));
  auto off = makeRef<ToneSource>(2);
  EXPECT_EQ(off->fillOutputAudioBuffers(nullptr, 0, 512, 48000.0f), 0u);
  // A source that was never switched on is not even asked for samples.
  EXPECT_EQ(off->gives, 0);
}

TEST(FillPath, EnvelopeArrays) {
  auto s = makeRef<XAudioGenerator>(2);
  std::vector<float> b(16, 0.0f);
  // A count of 0 writes nothing, so the first element keeps its zero.
  EXPECT_EQ(s->ampEnvelopeArray(0, b.data(), 0, 1.0f), 0u);
  EXPECT_FLOAT_EQ(b[0], 0.0f);
  // The return value is the number of values written, and the last of the 16 is at the full level
  // 1.0.
  EXPECT_EQ(s->ampEnvelopeArray(0, b.data(), 16, 1.0f), 16u);
  EXPECT_FLOAT_EQ(b[15], 1.0f);
  EXPECT_EQ(s->ampEnvelopeArrayFast(0, nullptr, 16, 1.0f), 0u);
}

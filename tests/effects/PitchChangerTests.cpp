// The tape-style pitch changers against sox's speed effect: the same length
// and the same spectral peak at every ratio and pull size, each upstream
// request within the pull limit; plus the ratio's limits and memory, the
// turntable speeds and the preset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "effects/XBREVEffectPitchChanger.h"
#include "effects/XBREVEffectPitchChangerByRPM.h"
#include "audiofile/XAudioSelection.h"
#include "core/XFrameworkManager.h"
#include "effects/EffectTestSupport.h"
#include "effects/XBREVEffectsManager.h"
#include "players/PlayerTestSupport.h"
#include "players/XEffectPreviewAudioFilePlayer.h"
#include "engine/SourceTestSupport.h"

using playertest::Channels;
using playertest::readChannels;
using playertest::sox;

namespace {

// Gives the frames of a file as they are, fewer at its end and none past it.
class MaterialGiver : public fxtest::RampGiver {
public:
  explicit MaterialGiver(Channels c) : data(std::move(c)) {}
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t pos, bool) override {
    largestRequest = std::max(largestRequest, frames);
    const uint64_t n = data[0].size();
    const auto k = uint32_t(pos >= n ? 0 : std::min<uint64_t>(frames, n - pos));
    for (uint32_t c = 0; c < ch && c < data.size(); ++c) std::copy_n(data[c].begin() + long(pos), k, b[c]);
    return k;
  }

  Channels data;
  uint32_t largestRequest = 0;
};

// Pulls the effect in blocks of n frames until it gives nothing.
Channels pullAll(XBREVEffect& effect, uint32_t n) {
  Channels out(2);
  std::vector<float> l(n), r(n);
  float* at[2] = {l.data(), r.data()};
  uint64_t position = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    const uint32_t got = effect.XSampleGiverGive(nullptr, at, 2, n, position, false);
    if (got == 0) break;
    out[0].insert(out[0].end(), l.begin(), l.begin() + got);
    out[1].insert(out[1].end(), r.begin(), r.begin() + got);
    position += got;
  }
  return out;
}

void writeRaw(const std::string& path, const std::vector<float>& v) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * 4));
}

// The bins of the largest magnitude of the two signals over their common length.
std::string peakBins(const std::string& a, const std::string& b) {
  std::string answer;
  EXPECT_EQ(0, brevtest::RunCommand(
                   "/usr/bin/python3 -c \"import numpy as np, scipy.fft as f\n"
                   "a = np.fromfile('" +
                       a +
                       "', dtype=np.float32)\n"
                       "b = np.fromfile('" +
                       b +
                       "', dtype=np.float32)\n"
                       "n = min(len(a), len(b))\n"
                       "print(int(np.argmax(np.abs(f.rfft(a[:n])))), int(np.argmax(np.abs(f.rfft(b[:n])))))\"",
                   &answer));
  return answer;
}

class PitchChanger : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    XBREVEffectsManager::allocBREVEffectsManager();
  }
  void TearDown() override {
    for (auto& e : effects) e->dispose();
    XBREVEffectsManager::deallocBREVEffectsManager();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  template <class E>
  Ref<E> keep(const Ref<E>& e) {
    effects.push_back(e);
    return e;
  }
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  std::vector<Ref<XBREVEffect>> effects;
};

}  // namespace

TEST_F(PitchChanger, PlaysAtSoxsSpeedInEveryPullSize) {
  const std::string in = dir.file("in.wav");
  // An odd length, so the material ends inside a block.
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e float -b 32 " + in + " synth 1.0001 sine 1000 sine 1500 vol 0.5"));
  const Channels material = readChannels(in);
  ASSERT_GT(material[0].size(), 44100u);
  for (double ratio : {0.5, 0.75, 2.0}) {
    const std::string expectedFile = dir.file("sox" + std::to_string(ratio) + ".wav");
    ASSERT_EQ(0, sox(in + " " + expectedFile + " speed " + std::to_string(ratio)));
    const Channels expected = readChannels(expectedFile);
    const std::string expectedRaw = dir.file("sox.f32");
    writeRaw(expectedRaw, expected[0]);
    for (uint32_t n : {64u, 512u, 1024u}) {
      SCOPED_TRACE("ratio " + std::to_string(ratio) + ", pulls of " + std::to_string(n));
      auto giver = makeRef<MaterialGiver>(material);
      auto pc = keep(makeRef<XBREVEffectPitchChanger>(2));
      pc->setRatio(ratio);
      pc->setSampleGiver(CfRef::retain(giver.get()));
      pc->setIsON(true);
      const Channels out = pullAll(*pc, n);
      EXPECT_LE(std::fabs(double(out[0].size()) - double(expected[0].size())), 1.0)
          << out[0].size() << " frames against sox's " << expected[0].size();
      EXPECT_LE(giver->largestRequest, XBREVEffect::kMaxPullFrames);
      const std::string ours = dir.file("ours.f32");
      writeRaw(ours, out[0]);
      int a = -1, b = -1;
      ASSERT_EQ(2, std::sscanf(peakBins(ours, expectedRaw).c_str(), "%d %d", &a, &b));
      EXPECT_LE(std::abs(a - b), 1) << "peak bins " << a << " and " << b;
      // The tone, not an artefact: 1000 Hz moved by the ratio, within a bin.
      const double n0 = double(std::min(out[0].size(), expected[0].size()));
      EXPECT_NEAR(a * 44100.0 / n0, 1000.0 * ratio, 44100.0 / n0 + 1e-9);
    }
  }
}

TEST_F(PitchChanger, ASmoothToneStaysSmoothAcrossBlocks) {
  // A slow ramp through the resampler: every output lies on the line the
  // ratio predicts, so no block edge jumps or repeats a frame.
  Channels ramp(2, std::vector<float>(20000));
  for (size_t i = 0; i < ramp[0].size(); ++i) ramp[0][i] = ramp[1][i] = float(i) * 1e-5f;
  for (double ratio : {0.75, 1.37, 3.0}) {
    auto giver = makeRef<MaterialGiver>(ramp);
    auto pc = keep(makeRef<XBREVEffectPitchChanger>(2));
    pc->setRatio(ratio);
    pc->setSampleGiver(CfRef::retain(giver.get()));
    pc->setIsON(true);
    const Channels out = pullAll(*pc, 100);
    const size_t inside = size_t(double(ramp[0].size() - 1) / ratio);
    ASSERT_GE(out[0].size(), inside);
    for (size_t j = 0; j < inside; ++j)
      ASSERT_NEAR(out[0][j], double(j) * ratio * 1e-5, 1e-6) << "ratio " << ratio << " frame " << j;
  }
}

TEST_F(PitchChanger, RatioLimitsMemoryAndTheInputItAsksFor) {
  const double before = XBREVEffectPitchChanger::lastRatio();
  auto first = keep(makeRef<XBREVEffectPitchChanger>(2));
  EXPECT_EQ(first->ratio(), before) << "the last of the run, 1 for the first";
  first->setRatio(1.5);
  auto second = keep(makeRef<XBREVEffectPitchChanger>(2));
  EXPECT_EQ(second->ratio(), 1.5) << "the last ratio of the run";
  second->setRatio(5);
  EXPECT_EQ(second->ratio(), 4.0);
  second->setRatio(-1);
  EXPECT_EQ(second->ratio(), 0.0);

  // Ratio 2: 512 frames out take 1024 in, in requests of at most 1024.
  auto feeder = makeRef<MaterialGiver>(Channels(2, std::vector<float>(100000, 0.25f)));
  second->setRatio(2.0);
  second->setSampleGiver(CfRef::retain(feeder.get()));
  second->setIsON(true);
  std::vector<float> l(1024), r(1024);
  float* at[2] = {l.data(), r.data()};
  ASSERT_EQ(second->XSampleGiverGive(nullptr, at, 2, 512, 0, false), 512u);
  EXPECT_EQ(second->xSampleGiverLastNumOfFramesIGot(), 1024u);
  // A new ratio takes effect with the next buffer; the read position carries
  // over, so two buffers of 1024 take 8192 frames within one step.
  second->setRatio(4.0);
  ASSERT_EQ(second->XSampleGiverGive(nullptr, at, 2, 1024, 512, false), 1024u);
  uint64_t taken = second->xSampleGiverLastNumOfFramesIGot();
  ASSERT_EQ(second->XSampleGiverGive(nullptr, at, 2, 1024, 1536, false), 1024u);
  taken += second->xSampleGiverLastNumOfFramesIGot();
  EXPECT_NEAR(double(taken), 8192.0, 4.0);
  EXPECT_EQ(feeder->largestRequest, 1024u);

  // Switched off, its processing gives silence for the frames asked.
  second->setIsON(false);
  std::fill(l.begin(), l.end(), 1.0f);
  EXPECT_EQ(second->processAudioBuffersSelf(at, 2, 1024, 256, 1024), 256u);
  EXPECT_EQ(*std::max_element(l.begin(), l.begin() + 256), 0.0f);
  EXPECT_EQ(l[256], 1.0f);
}

TEST_F(PitchChanger, ThePresetCarriesTheRatioAndRefusesOtherEffects) {
  auto pc = keep(makeRef<XBREVEffectPitchChanger>(2));
  pc->setRatio(0.8);
  pc->setChannelGain(1, 0.5f);
  Ref<CfDictionary> saved = CfDictionary::make();
  pc->savePresetToDictionary(*saved);
  pc->setRatio(3.0);
  pc->setChannelGain(1, 1.0f);
  ASSERT_TRUE(pc->loadPresetFromDictionary(*saved));
  EXPECT_DOUBLE_EQ(pc->ratio(), 0.8);
  EXPECT_FLOAT_EQ(pc->channelGain(1), 0.5f);
  auto plain = keep(makeRef<XBREVEffect>(2));
  Ref<CfDictionary> other = CfDictionary::make();
  plain->savePresetToDictionary(*other);
  EXPECT_FALSE(pc->loadPresetFromDictionary(*other));
  EXPECT_DOUBLE_EQ(pc->ratio(), 0.8);
}

TEST_F(PitchChanger, TurntableSpeedsSetTheRatio) {
  auto rpm = keep(makeRef<XBREVEffectPitchChangerByRPM>(2, 33.333, 45.0));
  EXPECT_NEAR(rpm->ratio(), 45.0 / 33.333, 1e-9);
  rpm->setDestRPMFineTune(1.0);
  EXPECT_NEAR(rpm->destTotRPM(), 45.0 * std::pow(2.0, 1.0 / 12.0), 1e-9);
  EXPECT_NEAR(rpm->ratio(), 1.4303, 1e-4);
  rpm->setDestRPMFineTune(5.0);
  EXPECT_EQ(rpm->destRPMFineTune(), 1.0);
  auto log = makeRef<enginetest::MessageLog>();
  rpm->addReceiver(log);
  rpm->resetDestRPMFineTune();
  EXPECT_EQ(rpm->destRPMFineTune(), 0.0);
  EXPECT_EQ(log->count(kBREVEffectPitchChangerByRPMResetFineTune), 1);
  rpm->removeReceiver(log.get());
  rpm->setSourceRPM(20.0);
  rpm->setDestRPM(180.0);
  EXPECT_EQ(rpm->ratio(), 4.0) << "9 held at the largest ratio";
  rpm->setSourceRPM(0.0);
  EXPECT_EQ(rpm->sourceRPM(), 20.0);
  // A new one takes the speeds last set in the run; a speed of 0 does too.
  auto next = keep(makeRef<XBREVEffectPitchChangerByRPM>(2));
  EXPECT_EQ(next->sourceRPM(), 20.0);
  EXPECT_EQ(next->destRPM(), 180.0);
  auto zero = keep(makeRef<XBREVEffectPitchChangerByRPM>(2, 0.0, 78.0));
  EXPECT_EQ(zero->sourceRPM(), 20.0);
  EXPECT_EQ(zero->destRPM(), 78.0);
}

TEST_F(PitchChanger, APreviewPlaysThePlayerAnOctaveUpAtTwiceTheSpeed) {
  const std::string tone = dir.file("tone.wav");
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e float -b 32 " + tone + " synth 3 sine 1000 vol 0.5"));
  auto source = XAudioFilePlayer::initByAudioFile(playertest::openFile(tone), 2, 0);
  auto pc = keep(makeRef<XBREVEffectPitchChanger>(2));
  pc->setRatio(2.0);
  Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 0, 120000);
  auto preview = XEffectPreviewAudioFilePlayer::init(source, sel.get(), pc);
  ASSERT_TRUE(preview);
  preview->doPlay(1);
  constexpr uint32_t kBlock = 256, kBlocks = 160;
  Channels out;
  // The audio thread's pulls, which only try the locks.
  playertest::onAudioThread([&] { playertest::Renderer(2, kBlock).render(*preview, 44100.0f, kBlocks, out); });
  EXPECT_NEAR(double(preview->audioFilePosition()), 2.0 * kBlock * kBlocks, 2.0 * kBlock)
      << "the file is read twice as fast as it plays";
  preview->doStop(false);
  const std::string ours = dir.file("preview.f32");
  writeRaw(ours, std::vector<float>(out[0].begin() + kBlock, out[0].end()));
  std::string answer;
  ASSERT_EQ(0, brevtest::RunCommand("/usr/bin/python3 -c \"import numpy as np, scipy.fft as f\n"
                                    "x = np.fromfile('" +
                                        ours +
                                        "', dtype=np.float32)\n"
                                        "print(np.argmax(np.abs(f.rfft(x))) * 44100.0 / len(x))\"",
                                    &answer));
  EXPECT_NEAR(std::stod(answer), 2000.0, 44100.0 / double(out[0].size() - kBlock));
  preview->dispose();
  source->dispose();
}

TEST_F(PitchChanger, TheAudioThreadNeverWaitsForTheEffectsLock) {
  auto feeder = makeRef<MaterialGiver>(Channels(2, std::vector<float>(10000, 0.25f)));
  auto pc = keep(makeRef<XBREVEffectPitchChanger>(2));
  pc->setRatio(0.5);
  pc->setSampleGiver(CfRef::retain(feeder.get()));
  pc->setIsON(true);
  std::vector<float> l(256), r(256);
  float* at[2] = {l.data(), r.data()};
  // The main thread holds the effect (a clean, a preset): the real-time pull gives nothing at once.
  pc->lock();
  uint32_t busy = 1;
  std::thread audio([&] { busy = pc->XSampleGiverGive(nullptr, at, 2, 256, 0, true); });
  audio.join();
  pc->unlock();
  EXPECT_EQ(busy, 0u);
  EXPECT_EQ(feeder->largestRequest, 0u) << "nothing was taken from upstream";
  // Free again, the next pull gives the buffer.
  std::thread again([&] { busy = pc->XSampleGiverGive(nullptr, at, 2, 256, 0, true); });
  again.join();
  EXPECT_EQ(busy, 256u);
}

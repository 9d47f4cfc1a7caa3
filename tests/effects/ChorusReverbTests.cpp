// The chorus against a model of its sweep written in numpy; the reverb's
// impulse response through the tail pull and ten minutes of full-scale
// noise; the defaults, limits and presets of both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "core/XFrameworkManager.h"
#include "dsp/CDigitalDelay.h"
#include "dsp/CFDNReverb.h"
#include "effects/TimeEffectTestSupport.h"
#include "effects/XBREVEffectChorus.h"
#include "effects/XBREVEffectReverbFDN.h"
#include "platform/corefoundation/CfNumber.h"
#include "players/PlayerTestSupport.h"

using namespace fxtime;

namespace {

// The chorus as its description has it: the mono sum written into a line,
// read at (1 + m) D for the left and (1 - m) D for the right output with
// linear interpolation, m = depth sin(2 pi rate / fs * phase); then the dry
// mix by the balance and the clipping. Prints the largest difference.
constexpr const char kChorusModel[] = R"PY(
import sys
import numpy as np
from scipy.io import wavfile

fs, x = wavfile.read(sys.argv[1])
_, y = wavfile.read(sys.argv[2])
D, depth, hz, balance = (float(a) for a in sys.argv[3:7])
x = x.astype(np.float32).reshape(len(x), -1)
y = y.astype(np.float32).reshape(len(y), -1)
n = len(y)
dry = np.zeros((n, x.shape[1]), np.float32)
dry[:len(x)] = x
mono = dry[:, 0] if dry.shape[1] == 1 else (dry[:, 0] + dry[:, 1]) * np.float32(0.5)
phase = np.arange(n, dtype=np.float64)
m = depth * np.sin((2 * np.pi * hz / fs) * phase)

def read(d):
    d = np.maximum(0.0, d)
    k = np.floor(d).astype(np.int64)
    f = d - k
    idx = np.arange(n) - k
    a = np.where(idx >= 0, mono[np.clip(idx, 0, n - 1)], 0).astype(np.float64)
    b = np.where(idx - 1 >= 0, mono[np.clip(idx - 1, 0, n - 1)], 0).astype(np.float64)
    return (a + (b - a) * f).astype(np.float32)

wet = np.empty_like(dry)
wet[:, 0] = read((1 + m) * D)
if dry.shape[1] > 1:
    wet[:, 1] = read((1 - m) * D)
b1 = np.float32(balance)
b2 = np.float32(1.0 - balance)
expected = np.clip(wet * b1 + dry * b2, -1, 1)
print("%.3g" % np.max(np.abs(expected - y)))
)PY";

// Installs a default manager before a test creates its effects and removes it afterwards, so no
// test inherits the manager of the one before.
class ChorusReverb : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
  }
  void TearDown() override { XFrameworkManager::setDefaultXFrameworkManager({}); }
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
};

// Full-scale noise, the same frames whenever they are asked for again.
class NoiseGiver : public BufferGiver {
public:
  // The base class gets one empty channel, since the override below computes its samples and does
  // not read stored ones.
  NoiseGiver() : BufferGiver(Channels(1)) {}
  // The sample depends on nothing but position and channel, so a block can be pulled again at
  // will. For channels 0 and 1 the seed p * 2 + c + 1 is distinct: frame 0 uses 1 and 2, frame 1
  // uses 3 and 4.
  static float value(uint64_t p, uint32_t c) {
    uint64_t z = (p * 2 + c + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The shift keeps the top 53 bits, which a double holds exactly. Dividing by 2^53 gives a
    // value from 0 to just under 1, and the scaling moves it to the range from -1 to 1.
    return float(double(z >> 11) / double(1ull << 53) * 2.0 - 1.0);
  }
  // The full number of frames is given at any position, so the source has no end and a long pull
  // cannot run dry.
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t pos, bool) override {
    for (uint32_t c = 0; c < ch; ++c)
      for (uint32_t i = 0; i < frames; ++i) b[c][i] = value(pos + i, c);
    return frames;
  }
};

// Level of n samples starting at from, in dB relative to a mean square of 1: a constant 0.5 has a
// mean square of 0.25 and gives about -6 dB. The tiny addend turns pure silence into -3000 dB
// where the logarithm would give minus infinity. The caller keeps from + n within the vector.
double meanSquareDb(const std::vector<float>& v, size_t from, size_t n) {
  double sum = 0;
  for (size_t i = from; i < from + n; ++i) sum += double(v[i]) * v[i];
  return 10.0 * std::log10(sum / double(n) + 1e-300);
}

}  // namespace

// Renders noise through the effect, writes the result to a file, and lets the Python model compute
// the expected output from the input file and the same settings. What the script prints is the
// largest difference between the two.
TEST_F(ChorusReverb, TheChorusEqualsAModelOfItsSweptDelays) {
  struct Case {
    uint32_t channels;
    int rate;
    double ms, depth, hz, balance;
  };
  // The cases vary channel count, rate and sweep. The first swings around 480 samples between 192
  // and 768. The mono one has a depth of 1, so its delay of 672 samples runs from 0 up to 1344 and
  // reaches the point where the model's max(0, d) matters.
  for (const Case& k : {Case{2, 48000, 10.0, 0.6, 2.5, 0.5}, Case{2, 44100, 24.0, 0.13, 0.44, 0.28},
                        Case{1, 96000, 7.0, 1.0, 4.0, 0.7}}) {
    SCOPED_TRACE(::testing::Message() << k.channels << " channels at " << k.rate);
    const std::string in = dir.file("in.wav"), out = dir.file("out.wav");
    ASSERT_EQ(0, playertest::sox("-n -r " + std::to_string(k.rate) + " -c " + std::to_string(k.channels) +
                                 " -e float -b 32 " + in + " synth 2 sine 300 whitenoise vol 0.45"));
    const Channels input = playertest::readChannels(in);
    ASSERT_EQ(input.size(), k.channels);
    EffectRig rig(k.channels, k.rate, input);
    ASSERT_EQ(rig.slot().loadInternalEfx(5, false), 0);
    // The cast also proves that id 5 loads the chorus. A different effect would give null and stop
    // the test.
    auto* chorus = rig.effect<XBREVEffectChorus>();
    ASSERT_TRUE(chorus);
    chorus->setDelayTimeAsMSecs(k.ms);
    chorus->setLfoDepth(k.depth);
    chorus->setLfoRate(k.hz);
    chorus->setEfxBalance(float(k.balance));
    // Blocks of an odd size: the sweep runs on across buffers.
    const Channels output = rig.render(size_t(k.rate) / 10, 333);
    ASSERT_TRUE(writeWav(out, output, k.rate));
    const std::string script = dir.file("chorus.py");
    std::ofstream(script) << kChorusModel;
    std::string said;
    // The script is given the delay in samples as the effect itself reports it, so the model
    // checks the sweep and the mix but not the conversion from milliseconds.
    ASSERT_EQ(brevtest::RunCommand("/usr/bin/python3 " + script + " " + in + " " + out + " " +
                                       std::to_string(chorus->delayTimeAsSamples(0)) + " " + std::to_string(k.depth) +
                                       " " + std::to_string(k.hz) + " " + std::to_string(k.balance) + " 2>&1",
                                   &said),
              0)
        << said;
    // The last line is the model's answer (scipy may warn before it).
    const size_t end = said.find_last_not_of("\n");
    // For "warning\n3e-08\n" the search for the last character that is not a newline stops at the
    // 8, the newline before it is at 7, and last becomes "3e-08\n", where strtod stops at the
    // newline. With a single line of output no earlier newline is found and the text is taken from
    // 0.
    const size_t start = said.find_last_of('\n', end);
    const std::string last = said.substr(start == std::string::npos ? 0 : start + 1);
    EXPECT_LT(std::strtod(last.c_str(), nullptr), 1e-5) << said;
    // Needed beside the comparison above, because strtod answers 0 for an empty string and 0 would
    // pass as a perfect match.
    EXPECT_FALSE(last.empty()) << said;
  }
}

// Checks the starting values, the clamped depth, that a mono instance leaves a second buffer
// alone, and that a preset carries the settings to another instance.
TEST_F(ChorusReverb, ChorusDefaultsLimitsAndPreset) {
  auto chorus = makeRef<XBREVEffectChorus>(2);
  auto counter = makeRef<ChangeCounter>();
  chorus->addReceiver(counter);
  EXPECT_DOUBLE_EQ(chorus->lfoDepth(), 0.13);
  EXPECT_DOUBLE_EQ(chorus->lfoRate(), 0.44) << "kept before the rate is known";
  // The rate in Hz is stored at once, but the phase step per sample needs the sample rate and
  // stays 0 until then. At 48000 Hz a rate of 0.44 gives a step of about 0.0000576 radians.
  EXPECT_DOUBLE_EQ(chorus->lfoRateValue(), 0.0);
  EXPECT_FLOAT_EQ(chorus->efxBalance(), 0.28f);
  chorus->setSampleRate(48000);
  EXPECT_DOUBLE_EQ(chorus->delayTimeAsMSecs(), 24.0);
  EXPECT_DOUBLE_EQ(chorus->lfoRateValue(), 2 * M_PI * 0.44 / 48000);
  // A depth above 1 is limited to 1 and not refused. The preset check at the end relies on this
  // value of 1.0.
  chorus->setLfoDepth(1.4);
  EXPECT_DOUBLE_EQ(chorus->lfoDepth(), 1.0);
  EXPECT_GT(counter->count, 0);

  // Mono: only the left channel is written, from the left input alone.
  auto mono = makeRef<XBREVEffectChorus>(1);
  mono->setSampleRate(48000);
  mono->setIsON(true);
  mono->setEfxBalance(1.0f);
  // The right buffer is filled with 7 as a marker. Its pointer is passed although the channel
  // count is 1, so a stray write would show in r, and a stray read would make l differ from the
  // second run, where the right buffer is zero.
  std::vector<float> l(4096, 0.0f), r(4096, 7.0f);
  l[0] = 0.5f;
  float* b[2] = {l.data(), r.data()};
  ASSERT_EQ(mono->processAudioBuffers(b, b, 1, 4096, 4096, false, false), 4096u);
  EXPECT_EQ(r[100], 7.0f);
  auto alone = makeRef<XBREVEffectChorus>(1);
  alone->setSampleRate(48000);
  alone->setIsON(true);
  alone->setEfxBalance(1.0f);
  std::vector<float> l2(4096, 0.0f), r2(4096, 0.0f);
  l2[0] = 0.5f;
  float* b2[2] = {l2.data(), r2.data()};
  ASSERT_EQ(alone->processAudioBuffers(b2, b2, 1, 4096, 4096, false, false), 4096u);
  EXPECT_EQ(l, l2) << "the right input plays no part";
  // The base delay is 24 ms, or 1152 samples at 48000 Hz. By the time the impulse arrives the
  // sweep has stretched it by just under one percent, to about 1162, which lies inside the window
  // from 1140 to 1180.
  EXPECT_NE(*std::max_element(l.begin() + 1140, l.begin() + 1180), 0.0f) << "the impulse comes out near the base delay";
  alone->dispose();

  // A preset brings back the delay part's line values too.
  chorus->setDelayFeedbackGain(1, 0.77);
  chorus->setLfoRate(3.0);
  auto other = makeRef<XBREVEffectChorus>(2);
  other->setSampleRate(48000);
  // The preset is a temporary that lives to the end of this statement, long enough for the raw
  // pointer to be used in the call.
  ASSERT_EQ(other->setCurrentEffectPreset(chorus->currentEffectPreset().get()), 0);
  EXPECT_DOUBLE_EQ(other->delayFeedbackGain(1), 0.77);
  EXPECT_DOUBLE_EQ(other->lfoRate(), 3.0);
  EXPECT_DOUBLE_EQ(other->lfoDepth(), 1.0);
  EXPECT_DOUBLE_EQ(other->delayTimeAsMSecs(), 24.0);
  for (auto* e : {chorus.get(), mono.get(), other.get()}) e->dispose();
}

// Feeds one impulse and goes on pulling after the input has ended. The output has to stay at exact
// zero for the pre-delay, begin within a second, and then lose level from window to window.
TEST_F(ChorusReverb, AnImpulseReverberatesAfterThePreDelayAndDiesAwayThroughTheTailPull) {
  const int rate = 44100;
  EffectRig rig(2, rate, impulse(2, 2048));
  ASSERT_EQ(rig.slot().loadInternalEfx(10, false), 0);
  auto* reverb = rig.effect<XBREVEffectReverbFDN>();
  ASSERT_TRUE(reverb);
  // Full balance leaves out the dry signal. Otherwise the impulse itself would be the first sound,
  // long before the pre-delay has passed.
  reverb->setEfxBalance(1.0f);
  const Channels out = rig.render(size_t(rate) * 40, 512);
  // The default pre-delay setting of 0.27 amounts to 27 ms. At 44100 Hz that is 1190.7 samples,
  // rounded up to 1191.
  const size_t preDelay = size_t(std::ceil(rate * 0.027));
  const size_t window = rate / 10;
  for (uint32_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(::testing::Message() << "channel " << c);
    size_t first = 0;
    while (first < out[c].size() && out[c][first] == 0.0f) ++first;
    EXPECT_GE(first, preDelay) << "nothing before the pre-delay";
    ASSERT_LT(first, size_t(rate)) << "the reverb answers";
    // Measuring starts 0.2 seconds in, at frame 8820, to leave the build-up out. Windows are 4410
    // frames long and do not overlap, so the first comparison is made with the window at 13230.
    double previous = meanSquareDb(out[c], size_t(rate) / 5, window);
    bool quiet = false;
    for (size_t from = size_t(rate) / 5 + window; from + window <= out[c].size() && !quiet; from += window) {
      const double db = meanSquareDb(out[c], from, window);
      ASSERT_LT(db, previous) << "window at " << from;
      previous = db;
      // The loop ends at the first window below -90 dB, so the demand for a steady fall does not
      // extend to the faint remainder.
      quiet = db < -90.0;
    }
    EXPECT_TRUE(quiet) << "below -90 dB within the tail; last window at " << previous << " dB";
  }
}

// Pulls the chain directly with the endless noise source as its feeder, adds up the energy minute
// by minute, and compares the later minutes with the second one.
TEST_F(ChorusReverb, TenMinutesOfFullScaleNoiseGiveAFiniteOutputThatDoesNotGrow) {
  auto feeder = makeRef<NoiseGiver>();
  auto chain = makeRef<XAudioSendsManager>(2, 1);
  chain->connectAudioEffectControlsChain(feeder.get());
  chain->setSampleRate(44100);
  chain->setIsON(true);
  // Id 11 gives the same class as id 10 in the test above, which the cast below confirms.
  ASSERT_EQ(chain->slot(0)->loadInternalEfx(11, false), 0);
  auto* reverb = dynamic_cast<XBREVEffectReverbFDN*>(chain->slot(0)->audioEffect().get());
  ASSERT_TRUE(reverb);
  reverb->setEfxBalance(1.0f);
  reverb->setDecayTime(1.0f);  // the longest decay
  // Far below the clipping, which would hide a growth.
  reverb->setChannelGain(-1, 0.01f);
  const uint64_t minute = 44100 * 60;
  std::vector<float> l(1024), r(1024);
  float* at[2] = {l.data(), r.data()};
  std::vector<double> meanSquare;
  double sum = 0, peak = 0;
  for (uint64_t pos = 0; pos < 10 * minute; pos += 1024) {
    const uint32_t got = chain->XSampleGiverGive(nullptr, at, 2, 1024, pos, false);
    ASSERT_EQ(got, 1024u);
    for (uint32_t i = 0; i < got; ++i) {
      ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << "frame " << pos + i;
      sum += double(l[i]) * l[i] + double(r[i]) * r[i];
      peak = std::max({peak, double(std::fabs(l[i])), double(std::fabs(r[i]))});
    }
    // True for the block in which a minute ends. A minute is 2646000 frames, not a multiple of
    // 1024, so the block starting at 2644992 and ending at 2646016 closes the first one. Entries
    // are plain sums whose lengths differ by at most a block, far less than the 5 percent allowed
    // below.
    if ((pos + 1024) / minute != pos / minute) {
      meanSquare.push_back(sum);
      sum = 0;
    }
  }
  // Disposing comes before the final checks, so a failing ASSERT there cannot skip it.
  chain->dispose();
  ASSERT_GE(meanSquare.size(), 9u);
  EXPECT_LT(peak, 1.0) << "never clipped";
  // The first minute includes the build-up from silence, so the second serves as the reference. It
  // must hold some energy for the comparison to mean anything.
  EXPECT_GT(meanSquare[1], 0.0);
  for (size_t m = 2; m < meanSquare.size(); ++m) EXPECT_LT(meanSquare[m], meanSquare[1] * 1.05) << "minute " << m + 1;
}

// Follows settings from the setters into the reverberators and the pre-delay lines, then through a
// preset into a second instance, and ends with the mono path.
TEST_F(ChorusReverb, ReverbDefaultsMappingsAndPreset) {
  auto reverb = makeRef<XBREVEffectReverbFDN>(2);
  EXPECT_EQ(reverb->audioEffectName(), "Reverb 1");
  EXPECT_EQ(reverb->effectID(), "XBREVEffectReverb");
  EXPECT_FLOAT_EQ(reverb->preDelayTime(), 0.27f);
  EXPECT_FLOAT_EQ(reverb->decayTime(), 0.63f);
  EXPECT_FLOAT_EQ(reverb->hfDump(), 0.38f);
  EXPECT_FLOAT_EQ(reverb->efxBalance(), 0.26f);
  // The expected value is 1 - exp(-3 * 0.63), about 0.849. Two thirds of it, about 0.566, is what
  // the matrix is expected to hold further down.
  EXPECT_NEAR(XBREVEffectReverbFDN::decaySetting(0.63f), 1 - std::exp(-1.89), 1e-6);
  EXPECT_NEAR(XBREVEffectReverbFDN::dampingSetting(0.38f), 0.14332, 1e-6);
  reverb->setSampleRate(48000);
  reverb->setIsON(true);
  std::vector<float> l(256, 0.0f), r(256, 0.0f);
  float* b[2] = {l.data(), r.data()};
  // Works in place on the same two silent buffers. The tests of the inner objects need such a call
  // first, because settings reach the reverberators while a buffer is processed.
  auto process = [&] { reverb->processAudioBuffers(b, b, 2, 256, 256, false, false); };
  process();
  // What reaches the reverberators, after the buffer that takes it.
  for (uint32_t side = 0; side < 2; ++side) {
    CFDNReverb* fdn = reverb->reverberator(side);
    ASSERT_TRUE(fdn);
    EXPECT_NEAR(fdn->GetMatrix(0, 0), 2.0 / 3.0 * (1 - std::exp(-1.89)), 1e-6);
    EXPECT_NEAR(fdn->Damper(0)->GetFrequency(), 0.14332, 1e-6);
  }
  auto counter = makeRef<ChangeCounter>();
  reverb->addReceiver(counter);
  // Unlike the chorus depth, a decay outside the range is dropped and not limited, and the
  // receiver is not told.
  reverb->setDecayTime(1.2f);
  EXPECT_EQ(counter->count, 0) << "out of range: ignored, nothing posted";
  EXPECT_FLOAT_EQ(reverb->decayTime(), 0.63f);
  reverb->setDecayTime(0.0f);
  reverb->setHfDump(-1.0f);
  reverb->setPreDelayTime(0.5f);
  // Each of the three accepted changes is posted once, and the refused 1.2 adds nothing.
  EXPECT_EQ(counter->count, 3);
  process();
  EXPECT_EQ(reverb->reverberator(0)->GetMatrix(0, 0), 0.0f);
  EXPECT_NEAR(reverb->reverberator(1)->Damper(0)->GetFrequency(), 0.1, 1e-6);
  // A setting of 0.5 stands for 50 ms, which is 2400 samples at 48000 Hz.
  EXPECT_DOUBLE_EQ(reverb->preDelayLine(1)->GetDelay(), 2400.0);
  // The non-zero answer reports the refusal, and the earlier 0.5 stays in force. By the same scale
  // 1.5 would need 7200 samples.
  EXPECT_NE(reverb->setPreDelayTime(1.5f), 0) << "past the line";
  EXPECT_FLOAT_EQ(reverb->preDelayTime(), 0.5f);

  reverb->setChannelGain(1, 0.5f);
  Ref<CfDictionary> preset = reverb->currentEffectPreset();
  // The key is written out as a literal, so renaming it in the effect would fail here before it
  // made stored presets unreadable.
  EXPECT_TRUE(preset->objectForKey("kXDSPSVFilterRGainID"));
  // This instance has no sample rate yet. The preset must still be accepted and its values must
  // read back, including a decay of 0 and a damping of -1, which sit at the low end of what was
  // set above.
  auto other = makeRef<XBREVEffectReverbFDN>(2);
  ASSERT_EQ(other->setCurrentEffectPreset(preset.get()), 0);
  EXPECT_FLOAT_EQ(other->preDelayTime(), 0.5f);
  EXPECT_FLOAT_EQ(other->decayTime(), 0.0f);
  EXPECT_FLOAT_EQ(other->hfDump(), -1.0f);
  EXPECT_FLOAT_EQ(other->channelGain(1), 0.5f);

  // Mono: the one channel goes through the left reverberator.
  auto mono = makeRef<XBREVEffectReverbFDN>(1);
  mono->setSampleRate(48000);
  mono->setIsON(true);
  mono->setEfxBalance(1.0f);
  // 8192 frames leave room for the response, since the default pre-delay takes 27 ms, or 1296
  // samples at 48000 Hz. Processing is in place and fully wet, so the energy counted below is the
  // reverb's and not that of the impulse put in.
  std::vector<float> m(8192, 0.0f);
  m[0] = 1.0f;
  float* mb[1] = {m.data()};
  ASSERT_EQ(mono->processAudioBuffers(mb, mb, 1, 8192, 8192, false, false), 8192u);
  double energy = 0;
  for (float v : m) energy += double(v) * v;
  EXPECT_GT(energy, 0.0);
  for (auto* e : {reverb.get(), other.get(), mono.get()}) e->dispose();
}

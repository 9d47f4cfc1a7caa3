// The delays against sox's delay of the same times, the decay of their
// echoes through the tail pull, their defaults, limits and presets.
#include <gtest/gtest.h>

#include <cmath>

#include "core/XFrameworkManager.h"
#include "dsp/CDigitalDelay.h"
#include "effects/EffectTestSupport.h"
#include "effects/TimeEffectTestSupport.h"
#include "effects/XBREVEffectDelay.h"
#include "effects/XBREVEffectMultiDelay.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/SystemLog.h"
#include "players/PlayerTestSupport.h"

using namespace fxtime;

namespace {

// These tests play sources through the delay effects in a rig and check the output, then set and
// read the effects' parameters and presets directly. The noise test compares each effect with sox,
// the impulse test measures how echo energy falls, and the last two tests cover limits and preset
// transfer. The fixture installs a fresh default framework manager for each test and clears it
// afterwards. Its two sox helpers share in.wav in the temporary directory, so noise() must run
// before soxDelay(), which delays whatever was written last.
class DelayFixture : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
  }
  void TearDown() override { XFrameworkManager::setDefaultXFrameworkManager({}); }
  // Stereo noise made by sox at the rate, read back.
  Channels noise(int rate, double seconds, double volume) {
    const std::string path = dir.file("in.wav");
    // Output is 32-bit float because the comparison allows a difference of only 1e-6, and a 16-bit
    // file would already round by more than that. The check is an EXPECT because a function that
    // returns a value cannot use ASSERT.
    EXPECT_EQ(0, playertest::sox("-n -r " + std::to_string(rate) + " -c 2 -e float -b 32 " + path + " synth " +
                                 std::to_string(seconds) + " whitenoise vol " + std::to_string(volume)));
    return playertest::readChannels(path);
  }
  // sox's delay of the input file by the times given per channel, in seconds.
  Channels soxDelay(const std::string& times) {
    // Each call overwrites the same file, which is fine because the samples are read into memory
    // before the next call.
    const std::string out = dir.file("sox-delay.wav");
    EXPECT_EQ(0, playertest::sox(dir.file("in.wav") + " -e float -b 32 " + out + " delay " + times));
    return playertest::readChannels(out);
  }
  // Reads past the end count as silence, so the shorter input and sox's output can be summed over
  // the longer expected length without bounds checks.
  static float at(const std::vector<float>& v, size_t i) { return i < v.size() ? v[i] : 0.0f; }
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
};

// Echo k of an impulse through a line of d frames: the energy from k d on
// (the damping smears each echo forward, never back).
std::vector<double> echoEnergies(const std::vector<float>& out, size_t d) {
  std::vector<double> e;
  // The count starts at 1 because the first d frames hold the source itself, not an echo, so entry
  // 0 of the result is echo 1. A last window that is not complete is dropped, as its energy would
  // come out too small.
  for (size_t k = 1; (k + 1) * d <= out.size(); ++k) {
    double sum = 0;
    // Squaring in double keeps the precision of late echoes, whose samples are very small.
    for (size_t i = k * d; i < (k + 1) * d; ++i) sum += double(out[i]) * out[i];
    e.push_back(sum);
  }
  return e;
}

}  // namespace

TEST_F(DelayFixture, WithoutFeedbackTheDelaysEqualSoxDelayMixedWithTheDryInputByTheBalance) {
  struct Case {
    const char* name;
    int id;
    int rate;
  };
  // Each effect runs at a different sample rate, so the conversion from milliseconds to frames is
  // tested along with the delay.
  for (const Case& k : {Case{"Delay", 7, 48000}, Case{"Dual Delay", 8, 44100}, Case{"MultiTap Delay", 9, 96000}}) {
    SCOPED_TRACE(k.name);
    // The multi-tap adds five signals in its wet part, which at volume 0.5 could peak at 2.5. At
    // 0.1 the sum stays within 0.5.
    const Channels in = noise(k.rate, 1.5, k.id == 9 ? 0.1 : 0.5);
    ASSERT_EQ(in.size(), 2u);
    EffectRig rig(2, k.rate, in);
    ASSERT_EQ(rig.slot().loadInternalEfx(k.id, false), 0);
    // The multi-tap also answers to this type, so one pointer reads the balance of all three
    // effects.
    auto* delay = rig.effect<XBREVEffectDelay>();
    ASSERT_TRUE(delay);
    // One extra second leaves room for the longest delay used, 500 ms, so no delayed frame is cut
    // off.
    Channels expected(2, std::vector<float>(in[0].size() + k.rate, 0.0f));
    const double balance = 0.2;
    // The balance is left at its default, and the expected mixes below are built on this value.
    EXPECT_FLOAT_EQ(delay->efxBalance(), balance);
    if (k.id == 9) {
      // The input plus four taps of their own times.
      auto* multi = rig.effect<XBREVEffectMultiDelay>();
      ASSERT_EQ(multi->numOfDelays(), 4u);
      // Wet samples are interleaved, with channel c of frame i at 2 * i + c, and summed in double
      // so that adding four taps brings no rounding of its own.
      std::vector<double> wet(expected[0].size() * 2, 0.0);
      for (uint32_t t = 0; t < 4; ++t) {
        XBREVEffectDelay* tap = multi->delayByIndex(t);
        // The taps get 100, 230, 360 and 490 ms on the first line and 60, 130, 200 and 270 ms on
        // the second. With all times different, a swapped line or tap would show.
        const double ms[2] = {100.0 + 130.0 * t, 60.0 + 70.0 * t};
        for (uint32_t line = 0; line < 2; ++line) {
          tap->setDelayTimeAsMSecs(line, ms[line]);
          // Without feedback a line gives a single echo, which is all that sox's delay produces.
          tap->setDelayFeedbackGain(line, 0.0);
        }
        // Every time used is a whole number of frames, for example 0.49 s at 96000 Hz is 47040, so
        // the effect and sox cannot differ by rounding.
        const Channels d = soxDelay(std::to_string(ms[0] / 1000.0) + " " + std::to_string(ms[1] / 1000.0));
        for (uint32_t c = 0; c < 2; ++c)
          for (size_t i = 0; i < expected[c].size(); ++i) wet[2 * i + c] += at(d[c], i);
      }
      // The multi-tap's wet part contains the input as well, so the input reaches the output at
      // 0.2 + 0.8 = 1 and each tap at 0.2.
      for (uint32_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < expected[c].size(); ++i)
          expected[c][i] = float(balance * (wet[2 * i + c] + at(in[c], i)) + (1 - balance) * at(in[c], i));
    } else {
      // These times are not set on the effect, so the dual delay case also proves its defaults of
      // 500 and 160 ms.
      std::string times = "0.5 0.16";  // the dual delay's own times
      if (k.id == 7) {
        // Called without a line index, the setter must reach both lines, since sox is told to
        // delay both channels by 0.3 s.
        delay->setDelayTimeAsMSecs(300.0);
        times = "0.3 0.3";
      }
      delay->setDelayFeedbackGain(0.0);
      const Channels d = soxDelay(times);
      for (uint32_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < expected[c].size(); ++i)
          expected[c][i] = float(balance * at(d[c], i) + (1 - balance) * at(in[c], i));
    }
    // The argument is the number of frames wanted after the source ends, here one second, so the
    // total matches the expected length.
    const Channels out = rig.render(expected[0].size() - in[0].size());
    ASSERT_EQ(out[0].size(), expected[0].size());
    for (uint32_t c = 0; c < 2; ++c)
      for (size_t i = 0; i < out[c].size(); ++i)
        ASSERT_NEAR(out[c][i], expected[c][i], 1e-6) << "channel " << c << " frame " << i;
  }
}

TEST_F(DelayFixture, EachEchoOfAnImpulseCarriesAtMostTheFeedbackSquaredOfTheEnergyBefore) {
  struct Case {
    int id;
    double feedback, damping;
  };
  // This is 500 ms only at the 44100 Hz given to the rig below.
  const size_t d = 22050;  // 500 ms
  // The cases run from no damping to full damping, and include a feedback of 1.0, where the bound
  // says only that energy must not grow.
  for (const Case& k :
       {Case{7, 0.5, 0.0}, Case{7, 0.9, 0.5}, Case{7, 1.0, 1.0}, Case{8, 0.32, 0.72}, Case{9, 0.6, 0.3}}) {
    SCOPED_TRACE(::testing::Message() << "effect " << k.id << " feedback " << k.feedback << " damping " << k.damping);
    // Small enough that four taps together stay clear of the clipping.
    Channels in = impulse(2, 1024);
    for (auto& v : in) v[0] = 0.2f;
    EffectRig rig(2, 44100, in);
    ASSERT_EQ(rig.slot().loadInternalEfx(k.id, false), 0);
    auto* delay = rig.effect<XBREVEffectDelay>();
    // A fully wet output leaves the first echo unscaled, so its energy can be compared with that
    // of the impulse.
    delay->setEfxBalance(1.0f);
    std::vector<XBREVEffectDelay*> units{delay};
    // The multi-tap's taps all alike: its echoes are theirs, added.
    if (auto* multi = rig.effect<XBREVEffectMultiDelay>()) {
      // The outer effect is taken out of the list because the line settings belong to its taps. It
      // keeps only the balance set above.
      units.clear();
      for (auto& tap : multi->delays()) units.push_back(tap.get());
    }
    for (XBREVEffectDelay* u : units)
      for (uint32_t line = 0; line < 2; ++line) {
        // Setting the delay in frames makes echo k start exactly at k * d, where echoEnergies
        // opens its window.
        u->setDelayTimeAsFrames(line, double(d));
        u->setDelayFeedbackGain(line, k.feedback);
        u->setDelayFeedbackHFDump(line, k.damping);
      }
    // The echoes after the source's frames come from the tail pull.
    const Channels out = rig.render(44100 * 10);
    for (uint32_t c = 0; c < 2; ++c) {
      const std::vector<double> e = echoEnergies(out[c], d);
      ASSERT_GE(e.size(), 15u);
      // The first echo has not yet been through the feedback path, so neither gain nor damping
      // applies. One line gives 0.2 squared, 0.04, and four equal taps add to 0.8 before squaring,
      // 0.64.
      EXPECT_NEAR(e[0], k.id == 9 ? 0.64 : 0.04, 1e-6) << "the first echo is the impulse";
      // With feedback 0.5, an echo of energy 0.04 may be followed by at most 0.01. The relative
      // margin absorbs float rounding, and the tiny absolute one covers echoes that have faded
      // almost to zero.
      for (size_t i = 1; i < e.size(); ++i)
        ASSERT_LE(e[i], k.feedback * k.feedback * e[i - 1] * (1 + 1e-6) + 1e-30)
            << "echo " << i + 1 << " channel " << c;
      // Silence would satisfy the upper bound too, so this proves that the feedback really
      // produces something.
      EXPECT_GT(e[1], 0.0) << "feedback makes a second echo";
    }
  }
}

TEST_F(DelayFixture, DefaultsLimitsAndConversions) {
  auto stereo = makeRef<XBREVEffectDelay>(2, 2, 2000);
  // The rate has to be set before times are read as frames, because the conversion depends on it.
  stereo->setSampleRate(44100);
  EXPECT_DOUBLE_EQ(stereo->delayTimeAsMSecs(0), 500.0);
  EXPECT_DOUBLE_EQ(stereo->delayFeedbackGain(0), 0.32);
  EXPECT_DOUBLE_EQ(stereo->delayFeedbackHFDump(0), 0.5);
  // 7056 frames at 44100 Hz are 160 ms, and 60000 / 160 gives the 375 BPM checked next.
  EXPECT_DOUBLE_EQ(stereo->delayTimeAsSamples(1), 7056.0);
  EXPECT_DOUBLE_EQ(stereo->delayTimeAsBPM(1), 375.0);
  EXPECT_DOUBLE_EQ(stereo->delayFeedbackGain(1), 0.46);
  EXPECT_DOUBLE_EQ(stereo->delayFeedbackHFDump(1), 0.72);
  EXPECT_FLOAT_EQ(stereo->efxBalance(), 0.2f);
  // With only the channel count given, the effect has a single line, and its default feedback is
  // 0.1 instead of 0.32.
  auto mono = makeRef<XBREVEffectDelay>(1);
  mono->setSampleRate(44100);
  EXPECT_EQ(mono->numOfDelayLines(), 1u);
  EXPECT_DOUBLE_EQ(mono->delayTimeAsMSecs(0), 500.0);
  EXPECT_DOUBLE_EQ(mono->delayFeedbackGain(0), 0.1);

  // The time is limited to the line's length instead of being refused. 2000 ms are 88200 frames at
  // this rate, and the full length is two frames more.
  stereo->setDelayTimeAsMSecs(0, 3000.0);
  EXPECT_DOUBLE_EQ(stereo->delayTimeAsSamples(0), 88202.0) << "the line's full length";
  // Feedback and damping are both held within 0 to 1, tested here from above and below.
  stereo->setDelayFeedbackGain(0, 1.5);
  EXPECT_DOUBLE_EQ(stereo->delayFeedbackGain(0), 1.0);
  stereo->setDelayFeedbackHFDump(0, -2.0);
  EXPECT_DOUBLE_EQ(stereo->delayFeedbackHFDump(0), 0.0);
  // A tempo of zero has no finite beat length, so it is taken as no delay.
  stereo->setDelayTimeAsBPM(0, 0.0);
  EXPECT_DOUBLE_EQ(stereo->delayTimeAsSamples(0), 0.0);
  // 40 frames are about 0.9 ms, which would be 66150 BPM. Times this short answer 0 instead.
  stereo->setDelayTimeAsFrames(0, 40.0);  // under 1 ms
  EXPECT_DOUBLE_EQ(stereo->delayTimeAsBPM(0), 0.0);
  // With two lines, index 5 is ignored by the setter and reads as 0, while delayLine answers null
  // from index 2 on.
  stereo->setDelayTimeAsMSecs(5, 100.0);
  EXPECT_DOUBLE_EQ(stereo->delayTimeAsSamples(5), 0.0) << "a line past the count";
  EXPECT_EQ(stereo->delayLine(2), nullptr);

  // The line takes what was set with the next buffer, not before.
  stereo->setDelayFeedbackGain(1, 0.25);
  // GetFeedback asks the line itself, which still holds its default until a buffer is processed.
  EXPECT_DOUBLE_EQ(stereo->delayLine(1)->GetFeedback(), 0.46);
  float l[64] = {}, r[64] = {};
  float* b[2] = {l, r};
  // The effect must be on, since one that is off processes nothing and would not hand the new
  // value to the line.
  stereo->setIsON(true);
  stereo->processAudioBuffers(b, b, 2, 64, 64, false, false);
  EXPECT_DOUBLE_EQ(stereo->delayLine(1)->GetFeedback(), 0.25);
  stereo->dispose();
  mono->dispose();
}

TEST_F(DelayFixture, PresetsCarryTheLinesInFramesAndIgnoreLinesPastTheCount) {
  auto a = makeRef<XBREVEffectDelay>(2, 2, 2000);
  a->setSampleRate(48000);
  a->setDelayTimeAsFrames(0, 1234.0);
  a->setDelayFeedbackGain(1, 0.7);
  a->setDelayFeedbackHFDump(1, 0.1);
  a->setEfxBalance(0.6f);
  a->setChannelGain(1, 0.5f);
  Ref<CfDictionary> preset = a->currentEffectPreset();
  EXPECT_EQ(preset->objectForKey("numOfDelayLines") ? 1 : 0, 1);

  auto b = makeRef<XBREVEffectDelay>(2, 2, 2000);
  b->setSampleRate(96000);
  ASSERT_EQ(b->setCurrentEffectPreset(preset.get()), 0);
  EXPECT_DOUBLE_EQ(b->delayTimeAsSamples(0), 1234.0) << "frames, whatever the rate";
  // At 96000 Hz b's own default would be 15360 frames, so 7680 can only have come from the preset.
  EXPECT_DOUBLE_EQ(b->delayTimeAsSamples(1), 7680.0);
  EXPECT_DOUBLE_EQ(b->delayFeedbackGain(1), 0.7);
  EXPECT_DOUBLE_EQ(b->delayFeedbackHFDump(1), 0.1);
  EXPECT_FLOAT_EQ(b->efxBalance(), 0.6f);
  EXPECT_FLOAT_EQ(b->channelGain(1), 0.5f);

  // Three line dictionaries on two lines: two are set, the third is logged.
  auto* data = dynamic_cast<CfArray*>(preset->objectForKey("dataArray"));
  ASSERT_TRUE(data);
  Ref<CfDictionary> third = CfDictionary::make();
  third->setObject("delayTimeAsSamples", CfNumber::fromDouble(99.0));
  data->appendObject(third);
  // Changing the second dictionary from 7680 to 555 shows that lines within the count are still
  // applied when there is one too many.
  static_cast<CfDictionary*>(data->objectAt(1))->setObject("delayTimeAsSamples", CfNumber::fromDouble(555.0));
  {
    // The capture lives only in this block, so it counts what this one call logs. The call still
    // answers 0, as a surplus dictionary is not an error for the caller.
    SystemLogCapture log;
    EXPECT_EQ(b->setCurrentEffectPreset(preset.get()), 0);
    size_t failures = 0;
    for (const std::string& line : log.lines())
      if (line.find("[XBREVEffectDelay setCurrentEffectPresetSelf] failed - err:'iErr'") != std::string::npos)
        ++failures;
    EXPECT_EQ(failures, 1u) << "one line for the dictionary past the lines";
  }
  EXPECT_DOUBLE_EQ(b->delayTimeAsSamples(1), 555.0);

  // A multi-tap preset restores every tap, and refuses a plain delay's.
  auto m = makeRef<XBREVEffectMultiDelay>(2);
  m->setSampleRate(48000);
  // Two later taps are changed, each in a different setting, so restoring only the first tap or
  // copying one tap to all would fail.
  m->delayByIndex(2)->setDelayTimeAsFrames(1, 321.0);
  m->delayByIndex(3)->setChannelGain(0, 0.25f);
  auto n = makeRef<XBREVEffectMultiDelay>(2);
  n->setSampleRate(48000);
  ASSERT_EQ(n->setCurrentEffectPreset(m->currentEffectPreset().get()), 0);
  EXPECT_DOUBLE_EQ(n->delayByIndex(2)->delayTimeAsSamples(1), 321.0);
  EXPECT_FLOAT_EQ(n->delayByIndex(3)->channelGain(0), 0.25f);
  EXPECT_EQ(n->setCurrentEffectPreset(preset.get()), kXAudioEffectPresetNotCompatible);
  for (auto* e : {a.get(), b.get()}) e->dispose();
  m->dispose();
  n->dispose();
}

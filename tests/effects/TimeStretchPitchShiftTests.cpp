// The time stretcher and pitch shifter over the Rubber Band units: a sox
// sine comes out 1/rate times as long at its own pitch, or as long at the
// shifted pitch (scipy's FFT peak), aligned with the input when the start
// delay is compensated; plus the limits, the remembered values, the
// preset and the units' descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/XFrameworkManager.h"
#include "effects/EffectTestSupport.h"
#include "effects/XAUPlugin.h"
#include "effects/XAUPluginsList.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XCAComponent.h"
#include "effects/XLV2ComponentSource.h"
#include "effects/XBREVEffectAUPitchShifter.h"
#include "effects/XBREVEffectAUTimeStretcher.h"
#include "effects/XBREVEffectsManager.h"
#include "engine/SourceTestSupport.h"
#include "platform/audiounit/RubberBandTimePitchUnit.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "players/PlayerTestSupport.h"

using playertest::Channels;
using playertest::readChannels;
using playertest::sox;

namespace {

// Every pull asks for this many frames, so pull() returns whole blocks: for 102900 wanted frames
// it stops at 201 blocks, 102912 frames.
constexpr uint32_t kBlock = 512;
// One slice of the unit: the tolerance of lengths and starts.
constexpr double kSlice = RubberBandTimePitchUnit::kMaxFramesPerSlice;
// Must equal the rate sox renders the sine at, because peakHz() turns FFT bins into hertz with it.
constexpr double kRate = 44100.0;

// The material, then silence; counts the largest request.
class MaterialGiver : public fxtest::RampGiver {
public:
  explicit MaterialGiver(Channels c) : data(std::move(c)) {}
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t pos, bool) override {
    // The stretching test reads this back to prove that a rate above 1 is not served by one
    // oversized upstream request.
    largestRequest = std::max(largestRequest, frames);
    for (uint32_t c = 0; c < ch; ++c) {
      // Channels beyond the material repeat its last one, so the mono sine feeds both channels of
      // a stereo effect. The material needs at least one channel, or size() - 1 would wrap.
      const std::vector<float>& s = data[std::min<size_t>(c, data.size() - 1)];
      // Frames are looked up by absolute position and no cursor is kept, so asking for the same
      // position twice gives the same frames.
      for (uint32_t i = 0; i < frames; ++i) b[c][i] = pos + i < s.size() ? s[pos + i] : 0.0f;
    }
    // The full count is answered even past the end, so the effect never sees a short read and can
    // go on pushing out its delayed tail.
    return frames;
  }
  Channels data;
  uint32_t largestRequest = 0;
};

// Pulls `total` frames of channel 0 in blocks.
std::vector<float> pull(XBREVEffect& effect, size_t total) {
  std::vector<float> out, l(kBlock), r(kBlock);
  float* at[2] = {l.data(), r.data()};
  while (out.size() < total) {
    // The position passed is the number of frames collected so far, so the effect sees one gapless
    // stream that starts at 0.
    const uint32_t got = effect.XSampleGiverGive(nullptr, at, 2, kBlock, out.size(), false);
    EXPECT_EQ(got, kBlock);
    // EXPECT_EQ does not leave the function; without this break an effect that gives nothing would
    // keep the loop running forever.
    if (got == 0) break;
    out.insert(out.end(), l.begin(), l.begin() + got);
  }
  return out;
}

// The first and one past the last frame whose 256-frame RMS is above half the tone's.
std::pair<size_t, size_t> toneSpan(const std::vector<float>& x, double toneRms) {
  // A window of 256 frames holds almost six periods of a 1000 Hz tone, which keeps its RMS steady.
  // At a sharp edge the half-RMS threshold is passed once about a quarter of the window is
  // covered, as sqrt(1/4) = 0.5. The result is therefore some 64 frames off the true edge, far
  // less than the slice the callers allow.
  constexpr size_t w = 256;
  // With no loud window these values stay, last lies before first, and the callers' unsigned last
  // - first wraps to a huge length that fails their check.
  size_t first = x.size(), last = 0;
  for (size_t i = 0; i + w <= x.size(); i += 16) {
    double e = 0;
    for (size_t k = 0; k < w; ++k) e += double(x[i + k]) * x[i + k];
    if (std::sqrt(e / w) > 0.5 * toneRms) {
      // Positions are window centres, so a tone that sounds from frame 0 is reported at 128, not
      // 0.
      first = std::min(first, i + w / 2);
      last = i + w / 2;
    }
  }
  return {first, last};
}

// scipy's frequency of the strongest bin of x[from, from + n), and the bin width.
std::pair<double, double> peakHz(const std::string& dir, const std::vector<float>& x, size_t from, size_t n) {
  // Each call overwrites the same file in the test's own directory. The caller must keep from + n
  // within x.
  const std::string raw = dir + "/peak.f32";
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(x.data() + from), std::streamsize(n * 4));
  std::string answer;
  EXPECT_EQ(0, brevtest::RunCommand("/usr/bin/python3 -c \"import numpy as np, scipy.fft as f\n"
                                    "a = np.fromfile('" +
                                        raw +
                                        "', dtype=np.float32)\n"
                                        "print(int(np.argmax(np.abs(f.rfft(a)))))\"",
                                    &answer));
  // For n = 16384 a bin is 44100 / 16384 = 2.69 Hz wide. A 1000 Hz tone falls between bin 371
  // (998.6 Hz) and bin 372 (1001.3 Hz), which is why the tests allow one bin of error.
  const double bin = kRate / double(n);
  return {std::atoi(answer.c_str()) * bin, bin};
}

// Sets up the default framework manager and then the effects manager before a test makes its
// effects, and takes them down in the reverse order once the effects are disposed.
class TimePitch : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    XBREVEffectsManager::allocBREVEffectsManager();
    const std::string in = dir.file("sine.wav");
    ASSERT_EQ(0, sox("-n -r 44100 -c 1 -e float -b 32 " + in + " synth 2 sine 1000 vol 0.5"));
    sine = readChannels(in);
    // Two seconds at 44100 Hz; the expected lengths in the tests derive from this count.
    ASSERT_EQ(sine[0].size(), 88200u);
  }
  void TearDown() override {
    // Effects go first, while both managers still exist.
    for (auto& e : effects) e->dispose();
    XBREVEffectsManager::deallocBREVEffectsManager();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Returns the concrete type so that a test can call the setters of its effect. Tests that only
  // look at settings pass {} and leave the effect without an upstream.
  template <class E>
  Ref<E> keep(const Ref<E>& e, const Ref<MaterialGiver>& giver) {
    effects.push_back(e);
    // The effect holds its upstream weakly.
    givers.push_back(giver);
    if (giver) e->setSampleGiver(CfRef::retain(giver.get()));
    e->setIsON(true);
    return e;
  }
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  std::vector<Ref<XBREVEffect>> effects;
  std::vector<Ref<MaterialGiver>> givers;
  Channels sine;
  // RMS of a sine of peak 0.5, about 0.354; it must follow the vol 0.5 given to sox.
  const double toneRms = 0.5 / std::sqrt(2.0);
};

}  // namespace

TEST_F(TimePitch, StretchingChangesTheLengthAndKeepsThePitch) {
  for (float rate : {0.5f, 1.5f}) {
    SCOPED_TRACE("rate " + std::to_string(rate));
    auto giver = makeRef<MaterialGiver>(sine);
    auto ts = keep(makeRef<XBREVEffectAUTimeStretcher>(2, float(kRate)), giver);
    ts->setRate(rate);
    // 88200 input frames become 176400 at rate 0.5 and 58800 at rate 1.5.
    const double expected = double(sine[0].size()) / rate;
    // The extra second leaves room for the tail, so that the end of the tone is found inside the
    // output and not at its cut.
    const std::vector<float> out = pull(*ts, size_t(expected) + 44100);
    const auto [first, last] = toneSpan(out, toneRms);
    EXPECT_LE(double(first), kSlice) << "the output starts late";
    EXPECT_NEAR(double(last - first), expected, kSlice);
    const size_t n = 16384;
    // Starting 4096 frames into the tone keeps the onset out of the spectrum. Even the shortest
    // output, 58800 frames, has room for the 4096 + 16384 frames needed.
    const auto [hz, bin] = peakHz(dir.path(), out, first + 4096, n);
    EXPECT_NEAR(hz, 1000.0, bin);
    // At rate 1.5 a block of 512 output frames uses up about 768 input frames, yet no single
    // request may exceed one slice.
    EXPECT_LE(giver->largestRequest, RubberBandTimePitchUnit::kMaxFramesPerSlice);
  }
}

TEST_F(TimePitch, ShiftingMovesThePitchAndKeepsTheLength) {
  for (float cents : {700.0f, -700.0f}) {
    SCOPED_TRACE("cents " + std::to_string(cents));
    auto ps = keep(makeRef<XBREVEffectAUPitchShifter>(2, float(kRate)), makeRef<MaterialGiver>(sine));
    ps->setPitch(cents);
    const std::vector<float> out = pull(*ps, sine[0].size() + 44100);
    const auto [first, last] = toneSpan(out, toneRms);
    EXPECT_LE(double(first), kSlice);
    EXPECT_NEAR(double(last - first), double(sine[0].size()), kSlice);
    const auto [hz, bin] = peakHz(dir.path(), out, first + 4096, 16384);
    // 1200 cents are an octave: +700 gives about 1498.3 Hz and -700 about 667.4 Hz.
    EXPECT_NEAR(hz, 1000.0 * std::pow(2.0, cents / 1200.0), bin);
  }
}

TEST_F(TimePitch, WithoutCompensationTheOutputIsLateByTheLatency) {
  auto ps = keep(makeRef<XBREVEffectAUPitchShifter>(2, float(kRate)), makeRef<MaterialGiver>(sine));
  // A new shifter starts from the pitch last set in the run, so 0 is set explicitly here.
  ps->setPitch(0.0f);
  ps->setMustCompensateLatency(false);
  // Called after the compensation is switched off and before the first pull, so the stream starts
  // under the new setting.
  ps->cleanProcessorHistory();
  const std::vector<float> out = pull(*ps, sine[0].size() + 44100);
  const uint32_t latency = ps->IOLatency();
  EXPECT_GT(latency, 0u);
  const auto [first, last] = toneSpan(out, toneRms);
  EXPECT_NEAR(double(first), double(latency), kSlice);
  (void)last;
}

// A tone that starts after 10000 frames of silence, through each unit at
// ratio 1: compensated, the output's onset lies where the input's does;
// without compensation it is late by the latency the unit reports.
TEST_F(TimePitch, WithLatencyCompensationTheOutputStartsAlignedWithTheInput) {
  constexpr size_t kStart = 10000;
  Channels tone(1, std::vector<float>(kStart + 44100, 0.0f));
  // The phase counts from kStart, so the tone rises from zero without a click that could pass for
  // an earlier onset.
  for (size_t i = kStart; i < tone[0].size(); ++i)
    tone[0][i] = 0.5f * float(std::sin(2.0 * M_PI * 1000.0 * double(i - kStart) / kRate));
  // The first sample above half the peak. The input reaches it four frames into the sine (0.27
  // after 0.21), so in is 10004. If nothing is loud enough, the answer is x.size().
  auto onset = [](const std::vector<float>& x) {
    return size_t(std::find_if(x.begin(), x.end(), [](float v) { return std::abs(v) > 0.25f; }) - x.begin());
  };
  const size_t in = onset(tone[0]);
  for (bool stretcher : {true, false}) {
    for (bool compensate : {true, false}) {
      SCOPED_TRACE(std::string(stretcher ? "time stretcher" : "pitch shifter") +
                   (compensate ? ", compensated" : ", not compensated"));
      Ref<XBREVEffectAUWrapper> e;
      if (stretcher) {
        auto ts = makeRef<XBREVEffectAUTimeStretcher>(2, float(kRate));
        // Set explicitly, since the constructor takes over the rate last used in the run.
        ts->setRate(1.0f);
        e = ts;
      } else {
        auto ps = makeRef<XBREVEffectAUPitchShifter>(2, float(kRate));
        ps->setPitch(0.0f);
        e = ps;
      }
      keep(e, makeRef<MaterialGiver>(tone));
      e->setMustCompensateLatency(compensate);
      e->cleanProcessorHistory();
      const std::vector<float> out = pull(*e, tone[0].size());
      const uint32_t latency = e->IOLatency();
      EXPECT_GT(latency, 0u) << "the start delay is reported as latency";
      const double expected = double(in) + (compensate ? 0.0 : double(latency));
      // Eight frames are less than a fifth of the tone's 44.1-frame period, so this is a much
      // finer check than the one-slice tolerance of the other tests.
      EXPECT_NEAR(double(onset(out)), expected, 8.0) << "latency " << latency;
    }
  }
}

TEST_F(TimePitch, SettersClipAndNewEffectsStartFromTheLastValues) {
  auto ts = keep(makeRef<XBREVEffectAUTimeStretcher>(2, float(kRate)), {});
  auto ps = keep(makeRef<XBREVEffectAUPitchShifter>(2, float(kRate)), {});
  struct Case {
    const char* what;
    std::function<void()> set;
    std::function<double()> get;
    double expected;
  };
  // The order matters: the cases run top to bottom on the same two effects, and the last value set
  // for each parameter is what the new effects below must start from. The unit cases read the
  // hosted unit's parameter to show that a setter reaches it.
  const std::vector<Case> cases = {
      {"rate 4", [&] { ts->setRate(4.0f); }, [&] { return ts->rate(); }, 2.0},
      {"rate 0.01", [&] { ts->setRate(0.01f); }, [&] { return ts->rate(); }, 0.03125},
      {"overlap 100", [&] { ts->setOverlap(100); }, [&] { return ts->overlap(); }, 32},
      {"overlap 1", [&] { ts->setOverlap(1); }, [&] { return ts->overlap(); }, 3},
      {"overlap 7.9", [&] { ts->setOverlap(7.9f); }, [&] { return ts->overlap(); }, 7},
      {"pitch 3000", [&] { ps->setPitch(3000); }, [&] { return ps->pitch(); }, 2400},
      {"pitch -3000", [&] { ps->setPitch(-3000); }, [&] { return ps->pitch(); }, -2400},
      {"shifter overlap 40", [&] { ps->setOverlap(40); }, [&] { return ps->overlap(); }, 32},
      {"unit rate", [&] { ts->setRate(1.5f); }, [&] { return ts->auPlugIn()->unitParameter(0); }, 1.5},
      {"unit cents", [&] { ps->setPitch(-700); }, [&] { return ps->auPlugIn()->unitParameter(1); }, -700},
      {"unit overlap", [&] { ps->setOverlap(9); }, [&] { return ps->auPlugIn()->unitParameter(4); }, 9},
      {"unit transients", [&] { ts->setTransientPreservation(false); },
       [&] { return ts->auPlugIn()->unitParameter(7); }, 0},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_DOUBLE_EQ(c.get(), c.expected) << c.what;
  }
  // The last rate 1.5, pitch -700 and overlaps 7 and 9 carry over.
  auto ts2 = keep(makeRef<XBREVEffectAUTimeStretcher>(2, float(kRate)), {});
  auto ps2 = keep(makeRef<XBREVEffectAUPitchShifter>(2, float(kRate)), {});
  EXPECT_FLOAT_EQ(ts2->rate(), 1.5f);
  EXPECT_EQ(ts2->overlap(), 7u);
  EXPECT_TRUE(ts2->peakLocking());
  EXPECT_FLOAT_EQ(ps2->pitch(), -700.0f);
  EXPECT_EQ(ps2->overlap(), 9u);
  // At rate 1.5 the stretcher needs 1000 * 1.5 input frames for 1000 output frames; at 0.5 it
  // needs half as many.
  EXPECT_EQ(ts2->numOfFramesToGive(1000), 1500u);
  ts2->setRate(0.5f);
  EXPECT_EQ(ts2->numOfFramesToGive(1000), 500u);
  EXPECT_EQ(ts2->effectID(), "XBREVEffectAUTimeStretcher");
  EXPECT_EQ(ps2->effectID(), "XBREVEffectAUPitchShifter");
  // Back to the defaults for the other tests of this run.
  ts2->setRate(1.0f);
  ts2->setOverlap(32);
  ps2->setPitch(0);
  ps2->setOverlap(32);
}

TEST_F(TimePitch, MaterialAbove48kHzRunsTheUnitAt48kHz) {
  // Made for 96 kHz: the effect and its unit answer 48000, while the source rate stays as given.
  auto ts = keep(makeRef<XBREVEffectAUTimeStretcher>(2, 96000.0f), {});
  EXPECT_DOUBLE_EQ(ts->sampleRate(), 48000.0);
  EXPECT_DOUBLE_EQ(ts->auPlugIn()->sampleRate(), 48000.0);
  EXPECT_FLOAT_EQ(ts->sourceSampleRate(), 96000.0f);
  EXPECT_EQ(ts->sourceFrameLength(), 0u);
  EXPECT_FLOAT_EQ(ts->bpmTempo(), 120.0f);
}

TEST_F(TimePitch, PresetKeepsRateOverlapAndPeakLockingAsFloats) {
  auto ts = keep(makeRef<XBREVEffectAUTimeStretcher>(2, float(kRate)), {});
  ts->setRate(0.75f);
  ts->setOverlap(12);
  ts->setPeakLocking(false);
  ts->setTransientPreservation(false);
  auto preset = CfDictionary::make();
  ts->currentEffectPresetSelf(*preset);
  // The whole-numbered overlap and the on/off peak locking are also stored as 32-bit floats, so a
  // reader of the preset must expect that type for all three.
  for (const char* key : {"rate", "overlap", "peakLocking"}) {
    auto* n = dynamic_cast<CfNumber*>(preset->objectForKey(key));
    // Fatal, because n is dereferenced next; a missing key and a value of another class both end
    // up null here.
    ASSERT_NE(n, nullptr) << key;
    EXPECT_EQ(n->numberType(), CfNumberType::Float32) << key;
  }
  EXPECT_EQ(preset->objectForKey("transientPreservation"), nullptr);
  auto other = keep(makeRef<XBREVEffectAUTimeStretcher>(2, float(kRate)), {});
  // A new stretcher already starts from the last values, 0.75 and 12. Moving it away first proves
  // that the checks below see the preset's values and not the remembered ones.
  other->setRate(1.0f);
  other->setOverlap(32);
  other->setTransientPreservation(true);
  EXPECT_EQ(other->setCurrentEffectPresetSelf(*preset), 0);
  EXPECT_FLOAT_EQ(other->rate(), 0.75f);
  EXPECT_EQ(other->overlap(), 12u);
  EXPECT_FALSE(other->peakLocking());
  // The preset has no such key, so the value set above must survive loading.
  EXPECT_TRUE(other->transientPreservation());
  // A damaged value changes nothing.
  preset->setObject("rate", CfString::fromUTF8("fast"));
  // Differs from the preset's former 0.75, so an unchanged 1.25 shows that the failed load left
  // the rate alone.
  other->setRate(1.25f);
  EXPECT_NE(other->setCurrentEffectPresetSelf(*preset), 0);
  EXPECT_FLOAT_EQ(other->rate(), 1.25f);
  other->setRate(1.0f);
  other->setOverlap(32);
}

TEST(RubberBandTimePitchUnit, AnswersOnlyItsOwnDescriptionsAndParameters) {
  EXPECT_NE(RubberBandTimePitchUnit::makeForDescription(kXPluginTypeFormatConverter, kXTimePitchSubTypeNew,
                                                        kXSystemManufacturer),
            nullptr);
  EXPECT_NE(RubberBandTimePitchUnit::makeForDescription(kXPluginTypeFormatConverter, kXTimePitchSubTypeClassic,
                                                        kXSystemManufacturer),
            nullptr);
  // Each of these two changes one field of a description accepted above, first the type and then
  // the manufacturer.
  EXPECT_EQ(RubberBandTimePitchUnit::makeForDescription(0x61756678, kXTimePitchSubTypeNew, kXSystemManufacturer),
            nullptr);
  EXPECT_EQ(RubberBandTimePitchUnit::makeForDescription(kXPluginTypeFormatConverter, kXTimePitchSubTypeNew, 0),
            nullptr);
  RubberBandTimePitchUnit unit(kXTimePitchSubTypeNew);
  EXPECT_EQ(unit.setParameter(2, 1.0f), -10878);
  // No channels and a zero sample rate are both refused, and a refused call leaves the unit
  // uninitialised.
  EXPECT_EQ(unit.initialize(0, 44100.0), -50);
  EXPECT_EQ(unit.initialize(2, 0.0), -50);
  EXPECT_FALSE(unit.isInitialized());
  // Uninitialised, the input passes through.
  float l[4] = {9, 9, 9, 9};
  float* out[1] = {l};
  // Has no captures, so it converts to a plain function pointer. The buffer starts at 9, so a 1 in
  // the last frame proves that all four were written.
  auto ones = [](void*, float* const* b, uint32_t, uint32_t frames) -> uint32_t {
    std::fill(b[0], b[0] + frames, 1.0f);
    return frames;
  };
  EXPECT_EQ(unit.render(out, 1, 4, ones, nullptr), 4u);
  EXPECT_EQ(l[3], 1.0f);
  EXPECT_EQ(unit.initialize(1, 44100.0), 0);
  EXPECT_GT(unit.latency(), 0u);
}

// The units come from the plug-ins manager's lookup by description, are
// hosted by a plug-in opened on that component, and are never listed.
TEST_F(TimePitch, TheUnitsAreFoundByDescriptionHostedByAPluginAndNeverListed) {
  auto ts = keep(makeRef<XBREVEffectAUTimeStretcher>(2, float(kRate)), makeRef<MaterialGiver>(sine));
  auto ps = keep(makeRef<XBREVEffectAUPitchShifter>(2, float(kRate)), makeRef<MaterialGiver>(sine));
  // The pairs hold plain pointers; ts, ps and the fixture's list keep the effects alive through
  // the loop.
  for (auto [effect, subType] : {std::pair<XBREVEffectAUWrapper*, uint32_t>{ts.get(), kXTimePitchSubTypeNew},
                                 std::pair<XBREVEffectAUWrapper*, uint32_t>{ps.get(), kXTimePitchSubTypeClassic}}) {
    Ref<XCAComponent> c = effect->xCAComponent();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->component().type, kXPluginTypeFormatConverter);
    EXPECT_EQ(c->component().subType, subType);
    EXPECT_EQ(c->component().manufacturer, kXSystemManufacturer);
    ASSERT_TRUE(effect->auPlugIn());
    // Nothing has been pulled yet, so the unit is ready before the first render.
    EXPECT_TRUE(effect->auPlugIn()->isInitialized());
    ASSERT_TRUE(effect->auPlugIn()->timePitchUnit());
    EXPECT_EQ(effect->auPlugIn()->timePitchUnit()->subType(), subType);
    EXPECT_FALSE(effect->auPlugIn()->wantsMidi());
  }
  // A manufacturer of 0 is matched literally, not as a wildcard.
  EXPECT_FALSE(XAUPluginsManager::findComponent(kXPluginTypeFormatConverter, kXTimePitchSubTypeNew, 0));
  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  // Hides the fixture's framework manager of the same name inside this test.
  XAUPluginsManager* manager = XAUPluginsManager::allocDefaultAUPluginsManager();
  ASSERT_EQ(manager->buildPluginList(), 0);
  for (uint32_t m = 0; m < manager->numOfEffectsManufacturers(); ++m) {
    const std::string maker = manager->effectManufacturerName(m);
    for (uint32_t i = 0; i < manager->numOfEffectsByManufacturer(maker); ++i)
      EXPECT_NE(manager->effectByManufacturer(maker, i)->component().type, kXPluginTypeFormatConverter);
  }
  EXPECT_EQ(manager->effectsListByManufacturer("System"), nullptr);
  // The lookup by description still finds the unit after the list was built from another source
  // without it.
  EXPECT_TRUE(
      XAUPluginsManager::findComponent(kXPluginTypeFormatConverter, kXTimePitchSubTypeClassic, kXSystemManufacturer));
  XAUPluginsManager::deallocDefaultAUPluginsManager();
  XAUPluginsManager::setComponentSource(nullptr);
}

// The equalisers, the resonant filter and the stereo widener loaded into
// slots by effect ID and pulled offline over sox-made files; checked against
// sox's equalizer, scipy's lfilter and FFT, and sndfile-cmp.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <functional>

#include "dsp/C7BandGraphicEQ.h"
#include "dsp/CStateVariableFilter.h"
#include "effects/EffectTestSupport.h"
#include "effects/XBREVEffectGraphicEQ.h"
#include "effects/XBREVEffectParametricFilter.h"
#include "effects/XBREVEffectParametricFilterBank.h"
#include "effects/XBREVEffectSVFilter.h"
#include "effects/XBREVEffectStereoizer.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioDriverLink.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "players/PlayerTestSupport.h"

using playertest::Channels;
using playertest::readChannels;
using playertest::sox;
using playertest::writeWav;

namespace {

// Gives a block of channels from memory; silence past its end.
class MemoryGiver : public CfObject, public XSampleGiver {
public:
  explicit MemoryGiver(Channels c) : data(std::move(c)) {}
  void XSampleGiverPreFill(XSampleGiver*, uint64_t) override {}
  // Keeps no reading position: the caller's pos alone picks the frames, so blocks can be pulled in
  // any order and a new pass simply starts at 0 again. The answer is the full frame count even
  // past the end, where the block is filled with zeros.
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t pos, bool) override {
    for (uint32_t c = 0; c < ch; ++c)
      for (uint32_t i = 0; i < frames; ++i) {
        // A request for more channels than are stored repeats the last one: mono data asked for
        // channel 1 gives min(1, 0) = 0. The data must hold at least one channel, since size() - 1
        // would wrap for none.
        const auto& v = data[std::min<size_t>(c, data.size() - 1)];
        b[c][i] = pos + i < v.size() ? v[pos + i] : 0.0f;
      }
    return frames;
  }
  uint32_t XSampleGiverGiveTail(XSampleGiver*, float* const*, uint32_t, uint32_t, uint64_t, bool) override { return 0; }
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver*) override { return 0; }
  // Passes the count on unchanged, so this source adds no frames of its own to what the chain asks
  // for.
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver*, uint32_t prev) override { return prev; }
  Ref<CfObject> XSampleGiverFeeder() override { return {}; }
  uint64_t XSampleGiverCurrentReadingPosition(XSampleGiver*) override { return 0; }
  Channels data;
};

// The audio driver running on its default device (the null device where no
// hardware exists) at a rate.
struct RunningDriver {
  // Any step that fails leaves running false instead of reporting, so a test has to check running
  // before it relies on the device. The rate is set on the opened driver and before the start.
  explicit RunningDriver(double rate) {
    if (XAudioDriver::createXAudioDriverStaticInstance() != 0) return;
    driver = XAudioDriver::currentAudioDriver();
    if (!driver || driver->doOpenDriver() != 0) return;
    // A start that answers 0 is not taken as enough: the flag comes from the driver itself.
    if (driver->setIOSampleRate(float(rate)) && driver->doStart() == 0) running = driver->isRunning();
  }
  // Stops before the static instance is given up. The Ref member is released only after this body,
  // so the object is still held during both calls. The null check covers a creation that failed.
  ~RunningDriver() {
    if (driver) driver->doStop();
    XAudioDriver::disposeXAudioDriverStaticInstance();
  }
  Ref<XAudioDriver> driver;
  bool running = false;
};

// Level from frame `from` to the end, relative to 1.0, as 10 log10 of the mean square. A sine of
// amplitude 0.1 has a mean square of 0.005 and gives about -23 dB. `from` must lie below the size,
// or the mean divides by zero; tests use it to skip the settling time.
double rmsdB(const std::vector<float>& v, size_t from) {
  double s = 0;
  for (size_t i = from; i < v.size(); ++i) s += double(v[i]) * v[i];
  return 10.0 * std::log10(s / double(v.size() - from));
}

// One slot with a built-in effect behind a file's frames, at the file's rate.
class BuiltinEffectSlot : public ::testing::Test {
protected:
  // Builds a new chain with the rate already set before the effect is loaded. The feeder is handed
  // over as a bare pointer, and the fixture's member holds a reference to it while the chain
  // pulls. Tests that load again dispose the old chain first.
  void load(int32_t effectID, const Channels& input, double rate) {
    feeder = makeRef<MemoryGiver>(input);
    chain = makeRef<XAudioSendsManager>(uint32_t(input.size()), 1);
    chain->connectAudioEffectControlsChain(feeder.get());
    chain->setSampleRate(rate);
    chain->setIsON(true);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(chain->slot(0)->loadInternalEfx(effectID, false), 0);
    ASSERT_TRUE(chain->slot(0)->audioEffect());
  }
  // Runs also when a test left early through an ASSERT. Tests that disposed the chain without
  // clearing the pointer have dispose() called a second time here.
  void TearDown() override {
    if (chain) chain->dispose();
  }
  template <class T>
  T& effect() {
    // T must be the class of the effect now in the slot. The reference belongs to the slot's
    // effect, so it has to be fetched again after another effect is loaded.
    auto* e = dynamic_cast<T*>(chain->slot(0)->audioEffect().get());
    EXPECT_TRUE(e);
    return *e;
  }
  // Pulls `frames` (all of the input when 0) in blocks of `block`, offline
  // or on the real-time path.
  Channels render(size_t frames = 0, uint32_t block = 512, bool async = false) {
    // The channel count comes from the loaded input, so load() or an equal setup has to come
    // first.
    const uint32_t ch = uint32_t(feeder->data.size());
    if (frames == 0) frames = feeder->data[0].size();
    Channels out(ch, std::vector<float>(frames));
    std::vector<std::vector<float>> buf(ch, std::vector<float>(block));
    std::vector<float*> at(ch);
    for (uint32_t c = 0; c < ch; ++c) at[c] = buf[c].data();
    for (size_t pos = 0; pos < frames; pos += block) {
      // The last block may be short: 6000 frames in blocks of 256 make 23 full blocks and one of
      // 112.
      const uint32_t k = uint32_t(std::min<size_t>(block, frames - pos));
      // EXPECT and not ASSERT, because ASSERT needs a function that returns void. Positions are
      // passed explicitly, so each render starts at the first input frame, while the effect keeps
      // whatever history it has.
      EXPECT_EQ(chain->XSampleGiverGive(nullptr, at.data(), ch, k, pos, async), k) << pos;
      for (uint32_t c = 0; c < ch; ++c) std::copy(buf[c].begin(), buf[c].begin() + k, out[c].begin() + long(pos));
    }
    return out;
  }
  // Renders a file through the slot into another file.
  void renderFile(const std::string& in, const std::string& out, int32_t effectID,
                  const std::function<void()>& configure = {}) {
    int rate = 0;
    Channels input = readChannels(in, &rate);
    ASSERT_FALSE(input.empty()) << in;
    load(effectID, input, rate);
    // The settings can only be made now, since the effect does not exist before load(). The chain
    // stays loaded after the render; callers dispose it before the next round.
    if (configure) configure();
    ASSERT_TRUE(writeWav(out, render(), rate));
  }
  brevtest::TempDir dir;
  Ref<MemoryGiver> feeder;
  Ref<XAudioSendsManager> chain;
};

// The script is put between double quotes on the command line, so it must not contain any itself;
// the scripts here use single quotes. Warnings are switched off because callers read the output as
// numbers.
std::string python(const std::string& script) {
  std::string out;
  EXPECT_EQ(0, brevtest::RunCommand("/usr/bin/python3 -W ignore -c \"" + script + "\"", &out)) << out;
  return out;
}

}  // namespace

TEST_F(BuiltinEffectSlot, EachIDLoadsItsEffectWithItsNameAndDefaults) {
  struct Case {
    int32_t id;
    const char* name;
    const char* effectID;
  } cases[] = {{1, "Parametric EQ", "XBREVEffectParametricFilterBank"},
               {2, "Graphical EQ", "XBREVEffectGraphicEQ"},
               {3, "Resonant Filter", "XBREVEffectSVFilter"},
               {6, "Stereoizer", "XBREVEffectStereoizer"}};
  for (const Case& c : cases) {
    // Sixteen silent frames are enough, as nothing is rendered here.
    load(c.id, Channels(2, std::vector<float>(16)), 48000);
    EXPECT_EQ(chain->slot(0)->currentPluginName(), c.name);
    // The Ref keeps the effect alive over the chain's dispose() at the end of the round.
    Ref<XAudioEffect> e = chain->slot(0)->audioEffect();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->effectID(), c.effectID);
    EXPECT_TRUE(e->isON());
    chain->dispose();
  }
  load(3, Channels(2, std::vector<float>(16)), 48000);
  auto& f = effect<XBREVEffectSVFilter>();
  EXPECT_EQ(f.filterType(), 0);
  EXPECT_EQ(f.filterSlope(), 2);
  EXPECT_EQ(f.filterCutoff(), 1.0f);
  EXPECT_EQ(f.audioEffectName(), "ResLowPass Filter");
  // 9600 Hz is a fifth of the 48000 Hz the slot was loaded at.
  EXPECT_DOUBLE_EQ(f.maxCutOffFreq(), 9600.0);
}

// Fresh equalisers have all bands at 0 dB and need no setting, but the filter starts at slope 2
// and has to be put to 0. Any arithmetic on the samples, even a gain very near 1, could show up as
// a difference.
TEST_F(BuiltinEffectSlot, FreshEqualisersAndTheFilterAtSlopeZeroReturnTheInputBitForBit) {
  const std::string in = dir.file("noise.wav");
  // 32-bit float files, so that neither reading nor writing rounds the samples.
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e float -b 32 " + in + " synth 3 whitenoise vol 0.7"));
  for (int32_t id : {1, 2, 3}) {
    const std::string out = dir.file("out" + std::to_string(id) + ".wav");
    renderFile(in, out, id, [&] {
      if (id == 3) {
        ASSERT_EQ(effect<XBREVEffectSVFilter>().setFilterSlope(0), 0);
      }
    });
    std::string said;
    // sndfile-cmp answers 0 only when the audio data are equal, so the comparison does not rest on
    // this fixture's own reader.
    EXPECT_EQ(0, brevtest::RunCommand("sndfile-cmp '" + in + "' '" + out + "'", &said)) << "ID " << id << ": " << said;
    chain->dispose();
    chain = {};
  }
}

// Compares with sox at the centre frequency only, where both are meant to have exactly the band's
// gain. The shape around the centre is covered by the sweep test.
TEST_F(BuiltinEffectSlot, AParametricBandAtItsCentreGainsWhatSoxsEqualizerGainsThere) {
  struct Case {
    double hz, gain, q;  // gain and Q normalised
  } cases[] = {{1000, 1.0, 0.3}, {2000, 0.0, 0.0}, {200, 0.75, 1.0}, {10000, 0.25, 0.5}};
  for (const Case& c : cases) {
    const std::string in = dir.file("sine.wav"), ours = dir.file("ours.wav"), theirs = dir.file("sox.wav");
    // The small amplitude leaves room for the largest boost: +18 dB is a factor of about 7.9,
    // which takes 0.05 to about 0.4.
    ASSERT_EQ(0, sox("-n -r 44100 -c 1 -e float -b 32 " + in + " synth 1 sine " + std::to_string(c.hz) + " vol 0.05"));
    renderFile(in, ours, 1, [&] {
      auto& eq = effect<XBREVEffectParametricFilterBank>();
      eq.setEqFilterFreqValue(4, c.hz);
      eq.setEqFilterGainNormalizedValue(4, c.gain);
      eq.setEqFilterQNormalizedValue(4, c.q);
    });
    const double gaindB = XBREVEffectParametricFilter::gaindB(c.gain);
    // sox gets the Q in real units through the bank's own mapping 14.5 q + 0.5: the normalised 0.3
    // becomes 4.85, 0 becomes 0.5 and 1 becomes 15.
    ASSERT_EQ(0, sox(in + " " + theirs + " equalizer " + std::to_string(c.hz) + " " + std::to_string(14.5 * c.q + 0.5) +
                     "q " + std::to_string(gaindB)));
    const Channels a = readChannels(ours), b = readChannels(theirs), x = readChannels(in);
    // Measured over the second half only, after the filters have settled from silence.
    const size_t from = a[0].size() / 2;
    // First the gain against the input, then the level against sox's output: the first would catch
    // a wrong gain even if both programs agreed on it.
    EXPECT_NEAR(rmsdB(a[0], from) - rmsdB(x[0], from), gaindB, 0.1) << c.hz;
    EXPECT_NEAR(rmsdB(a[0], from), rmsdB(b[0], from), 0.1) << c.hz;
    chain->dispose();
    chain = {};
  }
}

// The sweep passes through the whole band, so this checks the curve and the phase sample by
// sample, not just the level at one frequency.
TEST_F(BuiltinEffectSlot, ASweepThroughOneBandEqualsTheResonatorAddedByItsGain) {
  const std::string in = dir.file("sweep.wav"), ours = dir.file("ours.wav");
  ASSERT_EQ(0, sox("-n -r 48000 -c 2 -e float -b 32 " + in + " synth 2 sine 20:20000 vol 0.1"));
  renderFile(in, ours, 1, [&] {
    auto& eq = effect<XBREVEffectParametricFilterBank>();
    eq.setEqFilterFreqValue(2, 1500.0);
    eq.setEqFilterGainNormalizedValue(2, 0.9);
    eq.setEqFilterQNormalizedValue(2, 0.4);
    // Checks the mapping before the render, as the model below uses the same figures: (0.9 - 0.5)
    // x 36 = 14.4 dB and 14.5 x 0.4 + 0.5 = 6.3.
    EXPECT_NEAR(eq.eqFilterFreqHzValue(2), 1500.0, 1e-9);
    EXPECT_NEAR(eq.eqFilterGaindBValue(2), 14.4, 1e-9);
    EXPECT_NEAR(eq.eqFilterQValue(2), 6.3, 1e-9);
  });
  // The model adds a two-pole resonator to the dry input. At the centre its numerator and
  // denominator are equal, so its gain is exactly 1 and the sum is 1 + w. Here w = 10^(14.4 / 20)
  // - 1, about 4.25, which makes 5.25 or 14.4 dB. The poles lie at radius r, about 0.987.
  const std::string err = python(
      "import numpy as np; from scipy.io import wavfile; from scipy.signal import lfilter\n"
      "_, x = wavfile.read('" +
      in + "'); _, y = wavfile.read('" + ours +
      "')\n"
      "f = 1500.0 / 48000.0; Q = 14.5 * 0.4 + 0.5; r = np.exp(-np.pi * f / (Q + 1))\n"
      "b = (1 - r) * np.array([1.0, 0.0, -r]); a = np.array([1.0, -2 * r * np.cos(2 * np.pi * f), r * r])\n"
      "w = 10 ** float(np.float32(14.4 / 20)) - 1\n"
      "x = x.astype(np.float64); model = x + w * lfilter(b, a, x, axis=0)\n"
      "print(np.max(np.abs(model - y)))");
  // The largest single-sample error counts, not an average. Output that does not begin with a
  // number makes stod throw, which also fails the test.
  EXPECT_LT(std::stod(err), 1e-5) << err;
}

TEST_F(BuiltinEffectSlot, AGraphicBandChangesASineAtItsCentreByItsGainAsSoxDoes) {
  // Indexed by band number, so the order has to be that of the equaliser's bands.
  const double centre[] = {60, 150, 400, 1000, 2400, 6000, 15000};
  struct Case {
    uint32_t band;
    float gain;
  } cases[] = {{0, 12.0f}, {3, -9.0f}, {5, 6.0f}, {6, -18.0f}};
  // Boosts and cuts in the lowest, middle and highest bands; gains are plain dB here, not
  // normalised values.
  for (const Case& c : cases) {
    const std::string in = dir.file("sine.wav"), ours = dir.file("ours.wav"), theirs = dir.file("sox.wav");
    ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e float -b 32 " + in + " synth 1 sine " + std::to_string(centre[c.band]) +
                     " vol 0.1"));
    renderFile(in, ours, 2, [&] {
      auto& eq = effect<XBREVEffectGraphicEQ>();
      // Linked, so that the gain set on channel 0 reaches both; the loop below measures both
      // channels.
      eq.setLinkAllChannels(true);
      eq.setEqGain(0, c.band, c.gain);
    });
    ASSERT_EQ(
        0, sox(in + " " + theirs + " equalizer " + std::to_string(centre[c.band]) + " 1q " + std::to_string(c.gain)));
    const Channels a = readChannels(ours), b = readChannels(theirs), x = readChannels(in);
    const size_t from = a[0].size() / 2;
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_NEAR(rmsdB(a[ch], from) - rmsdB(x[ch], from), c.gain, 0.2) << "band " << c.band;
      EXPECT_NEAR(rmsdB(a[ch], from), rmsdB(b[ch], from), 0.2) << "band " << c.band;
    }
    chain->dispose();
    chain = {};
  }
}

TEST_F(BuiltinEffectSlot, TheGraphicBandsKeepTheirCentresAtOtherRates) {
  // A 1000 Hz sine at 96 kHz: the 1000 Hz band boosts it, the 2400 Hz band
  // leaves it nearly alone.
  for (double rate : {48000.0, 96000.0}) {
    // One second of mono, as many frames as the rate.
    Channels sine(1, std::vector<float>(size_t(rate)));
    for (size_t i = 0; i < sine[0].size(); ++i) sine[0][i] = float(0.1 * std::sin(2 * M_PI * 1000.0 * i / rate));
    for (uint32_t band : {3u, 4u}) {
      load(2, sine, rate);
      effect<XBREVEffectGraphicEQ>().setEqGain(0, band, 12.0f);
      const Channels out = render();
      const double change = rmsdB(out[0], out[0].size() / 2) - rmsdB(sine[0], sine[0].size() / 2);
      // Coefficients made for 44100 Hz but used at 96000 Hz would move the 1000 Hz centre up to
      // about 2177 Hz, and the full 12 dB would no longer appear at 1000 Hz.
      if (band == 3)
        EXPECT_NEAR(change, 12.0, 0.05) << rate;
      else
        EXPECT_LT(change, 6.0) << rate;
      chain->dispose();
    }
  }
}

TEST_F(BuiltinEffectSlot, TheWidenerKeepsTheFirstChannelAndOnlyTurnsThePhaseOfTheSecond) {
  const std::string in = dir.file("noise.wav"), ours = dir.file("ours.wav");
  // The noise is followed by silence long enough for the all-pass to ring out.
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -e float -b 32 " + in + " synth 1 whitenoise vol 0.5 pad 0 1"));
  // Nothing is configured, so the widener runs at its default depth.
  renderFile(in, ours, 6);
  const Channels x = readChannels(in), y = readChannels(ours);
  ASSERT_EQ(x[0], y[0]) << "the first channel bit for bit";
  // Compares magnitudes over the whole file, silence included, so that the all-pass tail is part
  // of the spectrum. Bins below a thousandth of the peak are left out, where the ratio of two tiny
  // values would mean little.
  const std::string said = python(
      "import numpy as np; from scipy.io import wavfile; from scipy.fft import rfft\n"
      "_, x = wavfile.read('" +
      in + "'); _, y = wavfile.read('" + ours +
      "')\n"
      "X = np.abs(rfft(x[:, 1].astype(np.float64))); Y = np.abs(rfft(y[:, 1].astype(np.float64)))\n"
      "keep = X > 1e-3 * X.max()\n"
      "print(np.max(np.abs(20 * np.log10(Y[keep] / X[keep]))), np.max(np.abs(x[:, 1] - y[:, 1])))");
  // Starting values that fail both limits, in case nothing is read into them.
  double spectrum = 1e9, waveform = 0;
  ASSERT_EQ(2, std::sscanf(said.c_str(), "%lf %lf", &spectrum, &waveform)) << said;
  // The two checks belong together: an untouched channel would pass the first one, and a plain
  // change of level would pass the second.
  EXPECT_LT(spectrum, 0.1);
  EXPECT_GT(waveform, 0.1) << "the second channel's waveform changes";
}

// The expected times follow 1.33 x (5 + 25 x depth) ms: depth 0.5 gives 1.33 x 17.5 = 23.275,
// depth 0 gives 6.65 and depth 1 gives 39.9. Fixed frame counts would meet them at one rate only.
TEST_F(BuiltinEffectSlot, TheWidenerDelaysAreInMillisecondsAtEveryRateWithAndWithoutADriver) {
  struct Depth {
    double depth, ms;
  } depths[] = {{0.5, 23.275}, {0.0, 6.65}, {1.0, 39.9}};
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    for (int way = 0; way < 3; ++way) {
      // 0: no driver, rate given to the chain before the load; 1: after it;
      // 2: a running driver at the rate, no rate given.
      std::unique_ptr<RunningDriver> driver;
      if (way == 2) {
        driver = std::make_unique<RunningDriver>(rate);
        ASSERT_TRUE(driver->running) << rate;
        // Makes sure the driver really runs at the asked rate, as the widener has no other source
        // for it in this way.
        ASSERT_EQ(XAudioDriverLink::current()->currentOutputSampleRate(), rate);
      }
      // Built by hand instead of through load(), which sets the rate before the effect in every
      // case.
      feeder = makeRef<MemoryGiver>(Channels(2, std::vector<float>(64)));
      chain = makeRef<XAudioSendsManager>(2, 1);
      chain->connectAudioEffectControlsChain(feeder.get());
      if (way == 0) chain->setSampleRate(rate);
      ASSERT_EQ(chain->slot(0)->loadInternalEfx(6, false), 0);
      if (way == 1) chain->setSampleRate(rate);
      auto& w = effect<XBREVEffectStereoizer>();
      // Checked first because the delays below are worked out from this rate.
      ASSERT_EQ(w.sampleRate(), rate) << way;
      // The line holds one second, 44100 frames at 44100 Hz, well above the longest delay of 39.9
      // ms.
      EXPECT_NEAR(w.lineLength(1) * 1000.0 / rate, 1000.0, 0.1) << rate << " way " << way;
      for (const Depth& d : depths) {
        w.setDepth(d.depth);
        chain->setIsON(true);
        // A buffer is run after each change of depth, before the delays are read.
        render(64);
        // In whole frames: within half a frame.
        const double halfFrameMs = 500.0 / rate * 1.001;
        // At 44100 Hz, 23.275 ms is 1026.43 frames. The line takes 1026, or 23.265 ms, which is
        // off by 0.010 ms against a limit of 0.011. The factor 1.001 leaves room for
        // floating-point error at exactly half a frame.
        EXPECT_NEAR(w.lineDelay(1) * 1000.0 / rate, d.ms, halfFrameMs)
            << rate << " way " << way << " depth " << d.depth;
        // The first channel's delay is shorter by the factor 1.33: 17.5 ms where the second has
        // 23.275.
        EXPECT_NEAR(w.lineDelay(0) * 1000.0 / rate, d.ms / 1.33, halfFrameMs);
        EXPECT_EQ(w.lineDelay(1), std::round(w.lineDelay(1)));
      }
      // And the parametric equaliser's default stays 2000 Hz.
      ASSERT_EQ(chain->slot(0)->loadInternalEfx(1, false), 0);
      EXPECT_NEAR(effect<XBREVEffectParametricFilterBank>().eqFilterFreqHzValue(0), 2000.0, 1e-6) << way;
      // The chain goes before the driver, which is destroyed at the end of this scope.
      chain->dispose();
    }
  }
}

TEST_F(BuiltinEffectSlot, ARateChangeRemakesTheWidenerAndKeepsTheParametricBandsInHz) {
  load(6, Channels(2, std::vector<float>(64)), 48000);
  effect<XBREVEffectStereoizer>().setDepth(1.0);
  // The depth is not set again after the change, so it has to survive the remake. 39.9 ms at 96
  // frames per ms is 3830.4 frames, rounded to 3830, within half a frame.
  chain->setSampleRate(96000);
  render(64);
  EXPECT_NEAR(effect<XBREVEffectStereoizer>().lineDelay(1) / 96.0, 39.9, 0.5 / 96.0);
  ASSERT_EQ(chain->slot(0)->loadInternalEfx(1, false), 0);
  auto& eq = effect<XBREVEffectParametricFilterBank>();
  // Set while the chain is at 96000 Hz, where 440 Hz is a fraction of about 0.0046. At 44100 Hz
  // the same pitch needs about 0.0100, so the stored fraction must be worked out anew.
  eq.setEqFilterFreqValue(1, 440.0);
  chain->setSampleRate(44100);
  EXPECT_NEAR(eq.eqFilterFreqHzValue(1), 440.0, 1e-9);
  EXPECT_NEAR(eq.eqFilterFreqNormalizedValue(1), 440.0 / 44100.0, 1e-12);
}

TEST_F(BuiltinEffectSlot, EachEffectGivesInRealTimeWhatItGivesOffline) {
  Channels noise(2, std::vector<float>(6000));
  uint32_t x = 1;
  // A repeatable noise without a library generator; the unsigned product wraps by definition. The
  // shift leaves 23 bits, and taking away 2^22 and dividing by 2^24 gives values from -0.25 up to
  // just below 0.25. The state x runs on, so the two channels differ.
  for (auto& ch : noise)
    for (float& v : ch) v = float(int32_t((x = x * 1664525u + 1013904223u) >> 9) - (1 << 22)) / float(1 << 24);
  for (int32_t id : {1, 2, 3, 6}) {
    Channels out[2];
    for (bool async : {false, true}) {
      // Loaded afresh for each path, so that both start without history and can be compared from
      // the first frame.
      load(id, noise, 48000);
      XAudioEffect* e = chain->slot(0)->audioEffect().get();
      // At most one of these casts succeeds for an ID, which lets one body serve all effects. The
      // equalisers need a band away from 0 dB, or they would return the input.
      if (auto* p = dynamic_cast<XBREVEffectParametricFilterBank*>(e)) p->setEqFilterGainNormalizedValue(1, 0.9);
      if (auto* g = dynamic_cast<XBREVEffectGraphicEQ*>(e)) g->setEqGain(1, 4, 9.0f);
      if (auto* f = dynamic_cast<XBREVEffectSVFilter*>(e)) f->setFilterCutoff(0.5f);
      e->setEfxBalance(0.8f);
      out[async] = render(0, 256, async);
      chain->dispose();
    }
    EXPECT_EQ(out[0], out[1]) << "ID " << id;
    // Without this, an effect that did nothing on either path would pass the comparison above.
    EXPECT_NE(out[0], noise) << "ID " << id << " changes the sound";
  }
}

TEST_F(BuiltinEffectSlot, PresetFilesOfEachEffectLoadIntoAnotherOfItsKind) {
  for (int32_t id : {1, 2, 3, 6}) {
    load(id, Channels(2, std::vector<float>(16)), 44100);
    XAudioEffect* e = chain->slot(0)->audioEffect().get();
    // Each effect gets a setting of its own kind away from the default, so that a preset which was
    // not applied could not look like one that was.
    if (auto* p = dynamic_cast<XBREVEffectParametricFilterBank*>(e)) p->setEqFilterQNormalizedValue(5, 0.7);
    if (auto* g = dynamic_cast<XBREVEffectGraphicEQ*>(e)) g->setEqGain(1, 6, -12.0f);
    if (auto* f = dynamic_cast<XBREVEffectSVFilter*>(e)) {
      ASSERT_EQ(f->setFilterType(2), 0);
    }
    if (auto* w = dynamic_cast<XBREVEffectStereoizer*>(e)) w->setDepth(0.9);
    e->setChannelGain(1, 0.25f);
    const std::string file = dir.file("preset" + std::to_string(id) + ".aupreset");
    ASSERT_EQ(e->savePreset(CfURL::fromFilePath(file).get()), 0);
    // Taken before the dispose below, as e is a bare pointer to the slot's effect.
    Ref<CfDictionary> saved = e->currentEffectPreset();
    chain->dispose();
    load(id, Channels(2, std::vector<float>(16)), 44100);
    XAudioEffect* fresh = chain->slot(0)->audioEffect().get();
    ASSERT_EQ(fresh->loadPreset(CfURL::fromFilePath(file).get()), 0) << id;
    // Compares the whole dictionaries, so every value the preset carries has to come back from the
    // file.
    EXPECT_TRUE(fresh->currentEffectPreset()->isEqual(saved.get())) << "ID " << id;
    chain->dispose();
  }
}

TEST(ParametricEQ, AccessorsMapValuesAndIgnoreBandsBeyondTheLast) {
  auto eq = makeRef<XBREVEffectParametricFilterBank>(2);
  eq->setSampleRate(48000);
  // The mapping is (g - 0.5) x 36 dB with g held to 0..1, so 0.75 gives 9 and 1.7 gives 18. Close
  // to the middle it snaps to 0: 0.49 would otherwise give -0.36 dB.
  struct Gain {
    double g, dB;
  } gains[] = {{0.49, 0.0}, {0.51, 0.0}, {1.0, 18.0}, {0.0, -18.0}, {1.7, 18.0}, {-3.0, -18.0}, {0.75, 9.0}};
  for (const Gain& g : gains) {
    eq->setEqFilterGainNormalizedValue(0, g.g);
    EXPECT_DOUBLE_EQ(eq->eqFilterGaindBValue(0), g.dB) << g.g;
  }
  eq->setEqFilterQNormalizedValue(0, 0.0);
  EXPECT_DOUBLE_EQ(eq->eqFilterQValue(0), 0.5);
  eq->setEqFilterQNormalizedValue(0, 1.0);
  EXPECT_DOUBLE_EQ(eq->eqFilterQValue(0), 15.0);
  eq->setEqFilterFreqValue(0, 1000.0);
  EXPECT_DOUBLE_EQ(eq->eqFilterFreqNormalizedValue(0), 1000.0 / 48000.0);
  EXPECT_DOUBLE_EQ(eq->eqFilterFreqHzValue(0), 1000.0);
  // Six bands, numbered 0 to 5. Beyond them the setters do nothing and the getters answer 0.
  EXPECT_FALSE(eq->filterByIndex(6));
  eq->setEqFilterGainNormalizedValue(6, 1.0);
  EXPECT_EQ(eq->eqFilterGaindBValue(6), 0.0);
  EXPECT_EQ(eq->eqFilterFreqHzValue(6), 0.0);
  // Reset: every band back to 2000 Hz, 0 dB, Q 0.5.
  eq->reset();
  for (uint32_t b = 0; b < 6; ++b) {
    EXPECT_DOUBLE_EQ(eq->eqFilterFreqHzValue(b), 2000.0);
    EXPECT_EQ(eq->eqFilterGaindBValue(b), 0.0);
    EXPECT_DOUBLE_EQ(eq->eqFilterQValue(b), 0.5);
  }
  // Frames in and out that differ make nothing.
  std::vector<float> l(64), r(64);
  float* at[2] = {l.data(), r.data()};
  EXPECT_EQ(eq->processAudioBuffersSelf(at, 2, 64, 32, 8192), 0u);
  eq->dispose();
}

TEST(ParametricEQ, APresetCarriesTheBandsAsFractionsAndIgnoresExtraBands) {
  auto a = makeRef<XBREVEffectParametricFilterBank>(2);
  a->setSampleRate(44100);
  a->setEqFilterFreqValue(3, 5000.0);
  a->setEqFilterGainNormalizedValue(3, 0.8);
  a->setEqFilterQNormalizedValue(3, 0.6);
  a->setChannelGain(1, 0.5f);
  Ref<CfDictionary> preset = a->currentEffectPreset();
  EXPECT_FALSE(preset->objectForKey("efxBalance"));
  auto* data = dynamic_cast<CfArray*>(preset->objectForKey("dataArray"));
  ASSERT_TRUE(data);
  // A seventh band's entry is ignored.
  data->appendObject(CfRef::retain(data->objectAt(3)));
  // The other rate tells a stored fraction from stored Hz: 5000 / 44100 is about 0.1134, which at
  // 96000 Hz means some 10884 Hz. A change of rate on a live bank keeps the Hz instead.
  auto b = makeRef<XBREVEffectParametricFilterBank>(2);
  b->setSampleRate(96000);
  ASSERT_EQ(b->setCurrentEffectPreset(preset.get()), 0);
  EXPECT_DOUBLE_EQ(b->eqFilterFreqNormalizedValue(3), 5000.0 / 44100.0) << "the fraction, not the Hz";
  EXPECT_DOUBLE_EQ(b->eqFilterGainNormalizedValue(3), 0.8);
  EXPECT_DOUBLE_EQ(b->eqFilterQNormalizedValue(3), 0.6);
  EXPECT_FLOAT_EQ(b->channelGain(1), 0.5f);
  // Another effect's preset is refused.
  auto other = makeRef<XBREVEffectGraphicEQ>(2);
  EXPECT_EQ(b->setCurrentEffectPreset(other->currentEffectPreset().get()), kXAudioEffectPresetNotCompatible);
  for (auto* e : {a.get(), b.get()}) e->dispose();
  other->dispose();
}

TEST(EqualiserPresets, DamagedValuesAreRefusedAndChangeNothing) {
  // Each case damages one value of a valid preset.
  const std::vector<std::function<void(CfDictionary&)>> damages = {
      [](CfDictionary& p) { p.setObject("dataArray", CfNumber::fromInt64(3)); },
      [](CfDictionary& p) {
        dynamic_cast<CfArray*>(p.objectForKey("dataArray"))->set(1, CfNumber::fromInt64(1).get());
      },
      [](CfDictionary& p) {
        // The last entry is damaged so that a loader which applied values while reading would
        // already have changed the earlier bands. The parametric bank lists one dictionary per
        // band; the graphic one lists an array of bands per channel, of which 6 is the last.
        auto* a = dynamic_cast<CfArray*>(p.objectForKey("dataArray"));
        CfObject* last = a->objectAt(a->count() - 1);
        if (auto* d = dynamic_cast<CfDictionary*>(last)) d->setObject("eq_Gain", CfString::fromUTF8("loud"));
        if (auto* bands = dynamic_cast<CfArray*>(last))
          dynamic_cast<CfDictionary*>(bands->objectAt(6))->setObject("eqGain", CfString::fromUTF8("loud"));
      },
      [](CfDictionary& p) { p.setObject("channelGainR", CfString::fromUTF8("half")); },
  };
  for (size_t i = 0; i < damages.size(); ++i) {
    for (int kind = 0; kind < 2; ++kind) {
      // Held by the base class, so that the same damages and checks run on both equalisers.
      Ref<XBREVEffect> source, target;
      if (kind == 0) {
        auto p = makeRef<XBREVEffectParametricFilterBank>(2);
        p->setSampleRate(48000);
        // Every band is away from 0 dB, so even one band taken over from the damaged preset would
        // show in the fresh target.
        for (uint32_t b = 0; b < 6; ++b) p->setEqFilterGainNormalizedValue(b, 0.9);
        source = p;
        target = makeRef<XBREVEffectParametricFilterBank>(2);
      } else {
        auto g = makeRef<XBREVEffectGraphicEQ>(2);
        for (uint32_t b = 0; b < 7; ++b) g->setEqGain(1, b, 9.0f);
        source = g;
        target = makeRef<XBREVEffectGraphicEQ>(2);
      }
      target->setSampleRate(48000);
      Ref<CfDictionary> preset = source->currentEffectPreset();
      damages[i](*preset);
      // The state to compare with is taken before the attempt.
      Ref<CfDictionary> before = target->currentEffectPreset();
      EXPECT_EQ(target->setCurrentEffectPreset(preset.get()), kXAudioEffectPresetNotCompatible) << i << " " << kind;
      EXPECT_TRUE(target->currentEffectPreset()->isEqual(before.get())) << "damage " << i << " kind " << kind;
      source->dispose();
      target->dispose();
    }
  }
}

TEST(GraphicEQ, GainsAreClippedLinkedAndReset) {
  auto eq = makeRef<XBREVEffectGraphicEQ>(2);
  EXPECT_EQ(eq->numOfEQs(), 2u);
  // 24 dB is beyond the range and is held to 18.
  eq->setEqGain(0, 2, 24.0f);
  EXPECT_NEAR(eq->eqGain(0, 2), 18.0f, 1e-4);
  EXPECT_EQ(eq->eqGain(1, 2), 0.0f) << "unlinked: one channel";
  // Band 7 and channel 2 are each one past the end: the calls are ignored and the getters answer
  // 0.
  eq->setEqGain(0, 7, 3.0f);
  eq->setEqGain(2, 1, 3.0f);
  EXPECT_EQ(eq->eqGain(0, 7), 0.0f);
  EXPECT_EQ(eq->eqGain(2, 1), 0.0f);
  eq->setLinkAllChannels(true);
  // Set on channel 1 this time, to show that linking works from either channel.
  eq->setEqGain(1, 3, -6.0f);
  EXPECT_NEAR(eq->eqGain(0, 3), -6.0f, 1e-4);
  EXPECT_NEAR(eq->eqGain(1, 3), -6.0f, 1e-4);
  // Linked, a preset whose channels differ leaves the second channel's gains on both.
  auto src = makeRef<XBREVEffectGraphicEQ>(2);
  src->setEqGain(0, 5, 4.0f);
  src->setEqGain(1, 5, -4.0f);
  ASSERT_EQ(eq->setCurrentEffectPreset(src->currentEffectPreset().get()), 0);
  EXPECT_NEAR(eq->eqGain(0, 5), -4.0f, 1e-4);
  EXPECT_NEAR(eq->eqGain(1, 5), -4.0f, 1e-4);
  eq->reset();
  for (uint32_t c = 0; c < 2; ++c)
    for (uint32_t b = 0; b < 7; ++b) EXPECT_EQ(eq->eqGain(c, b), 0.0f);
  eq->dispose();
  EXPECT_EQ(eq->numOfEQs(), 0u);
  src->dispose();
}

TEST(GraphicEQ, TheBandFiltersAt44100AreTheFixedTable) {
  C7BandGraphicEQ eq;
  // Goes to another rate first, so that the second call has to bring the table back and cannot
  // merely leave the initial values in place.
  ASSERT_EQ(eq.SetFilterSampleRate(96000.0f), 0);
  ASSERT_EQ(eq.SetFilterSampleRate(44100.0f), 0);
  for (uint32_t b = 0; b < 7; ++b)
    for (uint32_t k = 0; k < 5; ++k)
      EXPECT_EQ(eq.FilterCoefficients(b)[k], C7BandGraphicEQ::BandCoefficients(b)[k]) << b << " " << k;
  EXPECT_EQ(eq.SetFilterSampleRate(0.0f), kCXErrParam);
}

TEST(ResonantFilter, SettersClipRefuseAndScaleTheStagesAsTheSlopeChanges) {
  auto f = makeRef<XBREVEffectSVFilter>(2, 0, 2);
  f->setIsON(true);
  f->setFilterCutoff(1.7f);
  EXPECT_EQ(f->filterCutoff(), 1.0f);
  f->setFilterCutoff(-0.2f);
  EXPECT_EQ(f->filterCutoff(), 0.0f);
  EXPECT_EQ(f->setFilterSlope(5), kCXErrParam);
  EXPECT_EQ(f->filterSlope(), 2);
  EXPECT_EQ(f->stageGainScaledB(), 0.0f);
  f->setFilterResonance(0.5f);
  // Going from slope 2 to 4 at resonance 0.5 lowers the gain scale of the stages by 2 dB.
  ASSERT_EQ(f->setFilterSlope(4), 0);
  EXPECT_EQ(f->stageGainScaledB(), -2.0f);
  // The stages take it at the next buffer.
  std::vector<float> l(64), r(64);
  float* at[2] = {l.data(), r.data()};
  ASSERT_EQ(f->processAudioBuffers(at, at, 2, 64, 64, false, false), 64u);
  // Stage 3 of the second channel is the last of four, used at slope 4. 0.7 lowered by 2 dB is
  // about 0.556.
  EXPECT_NEAR(f->stage(1, 3)->OutputGain(), 0.7 * std::pow(10.0, -2.0 / 20.0), 1e-6);
  // The same value as before: the call itself resets the scale, whether or not the resonance
  // differs.
  f->setFilterResonance(0.5f);
  ASSERT_EQ(f->processAudioBuffers(at, at, 2, 64, 64, false, false), 64u);
  EXPECT_NEAR(f->stage(0, 0)->OutputGain(), 0.7, 1e-9) << "a resonance change resets the stage gain";
  ASSERT_EQ(f->setFilterType(4), 0);
  EXPECT_EQ(f->audioEffectName(), "Band Reject Filter");
  EXPECT_EQ(f->setFilterType(5), kCXErrParam);
  EXPECT_EQ(f->filterType(), 4);
  // Parameters arrive as floats, and whole-number settings are cut off, not rounded: 2.7 becomes
  // slope 2 and 1.2 becomes type 1.
  f->setParameterValue(2, 2.7f);
  EXPECT_EQ(f->filterSlope(), 2);
  f->setParameterValue(3, 1.2f);
  EXPECT_EQ(f->filterType(), 1);
  f->setParameterValue(0, 0.25f);
  EXPECT_EQ(f->filterCutoff(), 0.25f);
  // A preset round trip; one without a slope sets slope 0.
  Ref<CfDictionary> preset = f->currentEffectPreset();
  auto g = makeRef<XBREVEffectSVFilter>(2);
  ASSERT_EQ(g->setCurrentEffectPreset(preset.get()), 0);
  EXPECT_EQ(g->filterType(), 1);
  EXPECT_EQ(g->filterSlope(), 2);
  EXPECT_EQ(g->filterCutoff(), 0.25f);
  preset->removeObjectForKey("kXDSPSVFilterSlopeID");
  ASSERT_EQ(g->setCurrentEffectPreset(preset.get()), 0);
  // The slope was 2 just before, so a missing key really sets 0 and does not keep the old value.
  EXPECT_EQ(g->filterSlope(), 0);
  f->dispose();
  g->dispose();
}

TEST(ResonantFilter, TheTypesPassAndStopWhereTheyShould) {
  // Cutoff 0.8: about 0.4 x 0.52^3 = 0.056 of the rate, some 2.7 kHz at 48 kHz.
  auto tone = [](XBREVEffectSVFilter& f, double hz) {
    constexpr uint32_t n = 4096;
    std::vector<float> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = float(0.25 * std::sin(2 * M_PI * hz * i / 48000.0));
    float* at[1] = {v.data()};
    // Clears the history so that a tone starts from silence.
    f.cleanProcessorHistory();
    EXPECT_EQ(f.processAudioBuffers(at, at, 1, n, n, false, false), n);
    // The output level less that of the sine itself, which is about -15.05 dB at amplitude 0.25.
    // The 2048 frames measured are not whole periods of 100 Hz but about 4.3, one reason for
    // limits instead of exact values.
    return rmsdB(v, n / 2) - 20 * std::log10(0.25 / std::sqrt(2.0));
  };
  // Each band-pass stage peaks at 1 / q = -6 dB at resonance 0; the
  // high-pass stages rise a little towards the top of the band.
  struct Case {
    int32_t type;
    double hz, lo, hi;  // dB
  } cases[] = {{0, 100, -0.5, 0.5}, {0, 15000, -200, -20}, {1, 100, -200, -20}, {1, 8000, -2, 8},
               {2, 2700, -13, -11}, {2, 100, -200, -30},   {3, 100, -0.5, 0.5}, {4, 100, -200, -20}};
  // All cases use two stages, so the band-pass at its centre is expected near 2 x -6 = -12 dB,
  // between -13 and -11.
  for (const Case& c : cases) {
    auto f = makeRef<XBREVEffectSVFilter>(1, c.type, 2);
    f->setIsON(true);
    f->setFilterCutoff(0.8f);
    const double dB = tone(*f, c.hz);
    EXPECT_GT(dB, c.lo) << c.type << " at " << c.hz;
    EXPECT_LT(dB, c.hi) << c.type << " at " << c.hz;
    f->dispose();
  }
}

TEST(Stereoizer, FreshWidenerAndMonoEffect) {
  auto w = makeRef<XBREVEffectStereoizer>(2);
  w->setSampleRate(44100);
  EXPECT_EQ(w->depth(), 0.5);
  EXPECT_EQ(w->numOfDelayLines(), 2u);
  // This is the delay before rounding to whole frames: the tolerance of 0.001 ms is much finer
  // than half a frame, 0.011 ms.
  EXPECT_NEAR(w->delayFrames(1, 0.5) / 44.1, 23.275, 1e-3);
  Ref<CfDictionary> preset = w->currentEffectPreset();
  auto v = makeRef<XBREVEffectStereoizer>(2);
  w->setDepth(0.2);
  w->setEfxBalance(0.4f);
  // Taken again after the changes, as the dictionary fetched earlier is of the default state.
  preset = w->currentEffectPreset();
  ASSERT_EQ(v->setCurrentEffectPreset(preset.get()), 0);
  EXPECT_EQ(v->depth(), 0.2);
  EXPECT_FLOAT_EQ(v->efxBalance(), 0.4f);
  // A mono widener passes its channel unchanged.
  auto mono = makeRef<XBREVEffectStereoizer>(1);
  mono->setSampleRate(48000);
  mono->setIsON(true);
  std::vector<float> x(512), y(512);
  for (uint32_t i = 0; i < 512; ++i) x[i] = float(std::sin(i * 0.1)) * 0.5f;
  float* in[1] = {x.data()};
  // A separate output that starts as zeros, so equality shows that the effect really wrote the
  // samples.
  float* out[1] = {y.data()};
  ASSERT_EQ(mono->processAudioBuffers(in, out, 1, 512, 512, false, false), 512u);
  EXPECT_EQ(x, y);
  for (auto* e : {w.get(), v.get(), mono.get()}) e->dispose();
}

TEST_F(BuiltinEffectSlot, ABandAtZeroDBIsLeftOutAndStartsFromSilenceWhenItsGainComesBack) {
  const std::string in = dir.file("noise.wav");
  ASSERT_EQ(0, sox("-n -r 48000 -c 1 -e float -b 32 " + in + " synth 1 whitenoise vol 0.1"));
  Channels x = readChannels(in);
  load(1, x, 48000);
  auto& eq = effect<XBREVEffectParametricFilterBank>();
  eq.setEqFilterFreqValue(2, 1500.0);
  eq.setEqFilterQNormalizedValue(2, 0.4);
  eq.setEqFilterGainNormalizedValue(2, 0.5);
  // Every band at 0 dB: the input passes bit for bit.
  const size_t half = 24064;
  std::vector<float> buf(512);
  float* at[1] = {buf.data()};
  std::vector<float> first, second;
  for (size_t pos = 0; pos < x[0].size(); pos += 512) {
    // The change has to fall on a block start to be met at all: 24064 is 47 x 512.
    if (pos == half) eq.setEqFilterGainNormalizedValue(2, 0.9);
    const uint32_t k = uint32_t(std::min<size_t>(512, x[0].size() - pos));
    ASSERT_EQ(chain->XSampleGiverGive(nullptr, at, 1, k, pos, false), k);
    (pos < half ? first : second).insert((pos < half ? first : second).end(), buf.begin(), buf.begin() + k);
  }
  ASSERT_EQ(first.size(), half);
  // Compared exactly: a band at 0 dB must be skipped, not run with a weight of zero or nearly so.
  for (size_t i = 0; i < half; ++i) ASSERT_EQ(first[i], x[0][i]) << i;
  // From the change on: the band's resonator from silence, added by its gain.
  const std::string part = dir.file("part.wav"), ours = dir.file("ours.wav");
  ASSERT_TRUE(writeWav(part, Channels{std::vector<float>(x[0].begin() + long(half), x[0].end())}, 48000));
  ASSERT_TRUE(writeWav(ours, Channels{second}, 48000));
  // lfilter starts with zero state at the first frame after the change. Had the band kept running
  // while it was left out, its ringing from the earlier noise would show as an error at the
  // beginning, fading over a few hundred frames.
  const std::string err = python(
      "import numpy as np; from scipy.io import wavfile; from scipy.signal import lfilter\n"
      "_, x = wavfile.read('" +
      part + "'); _, y = wavfile.read('" + ours +
      "')\n"
      "f = 1500.0 / 48000.0; Q = 14.5 * 0.4 + 0.5; r = np.exp(-np.pi * f / (Q + 1))\n"
      "b = (1 - r) * np.array([1.0, 0.0, -r]); a = np.array([1.0, -2 * r * np.cos(2 * np.pi * f), r * r])\n"
      "w = 10 ** float(np.float32(14.4 / 20)) - 1\n"
      "x = x.astype(np.float64); model = x + w * lfilter(b, a, x)\n"
      "print(np.max(np.abs(model - y)))");
  EXPECT_LT(std::stod(err), 1e-5) << err;
}

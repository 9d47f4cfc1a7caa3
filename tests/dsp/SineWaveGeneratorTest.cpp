#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "core/XFrameworkManager.h"
#include "core/XReceiver.h"
#include "dsp/XSineWaveGenerator.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"

namespace {

class MessageCounter : public XReceiver {
public:
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef&) override {
    if (message == kXWaveformGeneratorPrmChanged) ++prmChanged;
    return 0;
  }
  int prmChanged = 0;
};

using Channels = std::vector<std::vector<float>>;

// Renders `frames` frames through both passes in `cycle`-frame cycles,
// accumulating into `out` from frame `at` on.
uint32_t render(XSineWaveGenerator& g, Channels& out, uint32_t at, uint32_t frames, uint32_t cycle = 512) {
  uint32_t got = 0;
  for (uint32_t done = 0; done < frames; done += cycle) {
    const uint32_t n = std::min(cycle, frames - done);
    std::vector<float*> bufs;
    for (auto& c : out) bufs.push_back(c.data() + at + done);
    got += g.fillAudioBuffers(uint64_t(at + done), bufs.data(), uint32_t(out.size()), n, 48000.0f, true);
  }
  return got;
}

// The oscillator's table error at a phase (in cycles): linear interpolation
// between table points, except in the last table step, which holds
// table[8191] rather than interpolating towards table[0]. The read index
// accumulates in single precision, so a phase a few table points on either
// side of a whole cycle may still be read from that step.
double tableError(double cycles) {
  const double position = (cycles - std::floor(cycles)) * 8192.0;
  return position > 8187.0 || position < 4.0 ? 2.0 * M_PI / 8192.0 + 1e-6 : 2e-6;
}

// Checks out[c][from ...) against gain * sin(2 pi (startCycles + f k / rate)).
void expectSine(const Channels& out, size_t from, size_t to, double startCycles, double f, double rate, double gain,
                const std::string& what) {
  for (size_t c = 0; c < out.size(); ++c)
    for (size_t k = from; k < to; ++k) {
      const double cycles = startCycles + f * double(k - from) / rate;
      ASSERT_NEAR(out[c][k], gain * std::sin(2.0 * M_PI * cycles), gain * tableError(cycles) + 1e-7)
          << what << " channel " << c << " frame " << k;
    }
}

double soxStat(const std::string& file, int channel, const char* field) {
  std::string text;
  EXPECT_EQ(brevtest::RunCommand("sox " + file + " -n remix " + std::to_string(channel) + " stat 2>&1", &text), 0)
      << text;
  std::smatch m;
  std::regex re(std::string(field) + ":\\s*([-0-9.eE+]+)");
  EXPECT_TRUE(std::regex_search(text, m, re)) << text;
  return m.size() > 1 ? std::stod(m[1].str()) : -1.0;
}

}  // namespace

TEST(SineWaveGenerator, RendersTheSineAtTheSourceRateAndGain) {
  struct Case {
    uint32_t channels;
    double rate, frequency;
    float gain;
  } cases[] = {{2, 44100, 440, 1.0f}, {2, 48000, 1000, 0.5f}, {1, 96000, 60, 0.25f}, {3, 22050, 5000, 0.8f}};
  for (const Case& c : cases) {
    auto g = makeRef<XSineWaveGenerator>(c.channels, c.frequency, 0.0);
    g->setSampleRate(c.rate);
    EXPECT_EQ(g->sampleRate(), c.rate);
    EXPECT_EQ(g->sineOscillator()->sampleRate(), c.rate);
    g->setGain(c.gain);
    g->cleanProcessorHistory();  // start at the stored gain, no ramp
    g->setIsON(true);
    Channels out(c.channels, std::vector<float>(20000, 0.0f));
    // The output rate handed in (48000) is not the rate rendered at.
    EXPECT_EQ(render(*g, out, 0, 20000), 20000u);
    expectSine(out, 0, 20000, 0.0, c.frequency, c.rate, c.gain, std::to_string(c.frequency) + " Hz");
  }
}

TEST(SineWaveGenerator, SampleRateChangesOnlyForANewPositiveRate) {
  auto g = makeRef<XSineWaveGenerator>(2);
  g->setSampleRate(48000);
  const double inc = g->sineOscillator()->incValue();
  EXPECT_NEAR(inc, 440.0 * 8192.0 / 48000.0, 1e-12);
  for (double bad : {0.0, -44100.0, 48000.0}) {
    g->setSampleRate(bad);
    EXPECT_EQ(g->sampleRate(), 48000.0);
    EXPECT_EQ(g->sineOscillator()->sampleRate(), 48000.0);
  }
  g->setSampleRate(44100);
  EXPECT_EQ(g->sineOscillator()->sampleRate(), 44100.0);
  EXPECT_NEAR(g->sineOscillator()->incValue(), 440.0 * 8192.0 / 44100.0, 1e-12);
}

TEST(SineWaveGenerator, ParameterChangesTakeEffectAtTheNextCycleAndAreBroadcast) {
  const double rate = 48000;
  auto g = makeRef<XSineWaveGenerator>(2);
  auto log = makeRef<MessageCounter>();
  g->addReceiver(log);
  g->setSampleRate(rate);
  g->setIsON(true);
  Channels out(2, std::vector<float>(4 * 512, 0.0f));

  ASSERT_EQ(render(*g, out, 0, 512), 512u);
  g->setFrequency(1000);
  EXPECT_EQ(log->prmChanged, 1);
  EXPECT_EQ(g->frequency(), 1000.0);
  ASSERT_EQ(render(*g, out, 512, 512), 512u);
  g->setFineTune(12);  // clipped to one semitone
  EXPECT_EQ(g->fineTune(), 1.0);
  const double tuned = 1000.0 * std::pow(2.0, 1.0 / 12.0);
  EXPECT_DOUBLE_EQ(g->oscFrequency(), tuned);
  ASSERT_EQ(render(*g, out, 1024, 512), 512u);
  g->setPhase(0.25);  // stored, not applied
  EXPECT_EQ(g->phase(), 0.25);
  ASSERT_EQ(render(*g, out, 1536, 512), 512u);
  EXPECT_EQ(log->prmChanged, 3);

  // Each cycle continues the phase the previous one reached.
  const double c1 = 440.0 * 512 / rate, c2 = c1 + 1000.0 * 512 / rate;
  expectSine(out, 0, 512, 0.0, 440, rate, 1.0, "440 Hz");
  expectSine(out, 512, 1024, c1, 1000, rate, 1.0, "1000 Hz");
  expectSine(out, 1024, 2048, c2, tuned, rate, 1.0, "fine tuned");
}

TEST(SineWaveGenerator, OffProducesNothingAndHoldsThePhase) {
  const double rate = 48000;
  auto g = makeRef<XSineWaveGenerator>(2, 1000.0, 0.0);
  g->setSampleRate(rate);
  g->setUseVMeters(true);
  Channels out(2, std::vector<float>(3 * 512, 0.25f));

  // Created off: nothing is added to what the buffers hold.
  EXPECT_EQ(render(*g, out, 0, 512), 0u);
  EXPECT_FALSE(g->hasFramesIntoOutputBuffers());
  for (auto& c : out)
    for (size_t k = 0; k < 512; ++k) ASSERT_EQ(c[k], 0.25f);

  g->setIsON(true);
  ASSERT_EQ(render(*g, out, 512, 512), 512u);
  const double peak = g->meterPeakValue(0);
  EXPECT_GT(peak, 0.9);
  g->setIsON(false);
  EXPECT_EQ(render(*g, out, 1024, 512), 0u);
  // The meters were reset: the shown peak only falls back from the last one.
  EXPECT_LT(g->meterPeakValue(0), 0.81 * peak);
  for (auto& c : out)
    for (size_t k = 1024; k < 1536; ++k) ASSERT_EQ(c[k], 0.25f);

  // Back on: the tone resumes where it stopped.
  g->setIsON(true);
  Channels next(2, std::vector<float>(512, 0.0f));
  ASSERT_EQ(render(*g, next, 0, 512), 512u);
  expectSine(next, 0, 512, 1000.0 * 512 / rate, 1000, rate, 1.0, "resumed");
}

TEST(SineWaveGenerator, FirstPassLimitsMuteMetersAndBuses) {
  const double rate = 48000;
  auto g = makeRef<XSineWaveGenerator>(2, 1000.0, 0.0);
  g->setSampleRate(rate);
  ASSERT_EQ(g->allocateAudioBuffers(2, 512), 0);
  g->setGain(0.5f);
  g->cleanProcessorHistory();
  g->setUseVMeters(true);
  g->setMuted(true);
  g->setIsON(true);

  auto busA = makeRef<XAudioGenerator>(2);
  auto busB = makeRef<XAudioGenerator>(2);
  EXPECT_EQ(g->fillOutputAudioBuffers(busA.get(), 0, 4096, 48000.0f), 512u);
  // A second bus in the same cycle gets the same block; the tone does not advance twice.
  EXPECT_EQ(g->fillOutputAudioBuffers(busB.get(), 0, 4096, 48000.0f), 512u);
  EXPECT_NEAR(g->sineOscillator()->readIndex(), std::fmod(512 * g->sineOscillator()->incValue(), 8192.0), 1e-9);

  // Muted: the meters saw the tone, the buses get silence.
  EXPECT_NEAR(g->meterPeakValue(0), 0.5, 2e-3);
  EXPECT_NEAR(g->meterPeakValue(1), 0.5, 2e-3);
  std::vector<float> a(512, 0.0f), b(512, 0.0f);
  float* bufs[2] = {a.data(), b.data()};
  EXPECT_EQ(g->fillAudioBuffers(busA.get(), bufs, 2, 512, true), 512u);
  for (size_t k = 0; k < 512; ++k) ASSERT_EQ(a[k], 0.0f) << k;
}

TEST(SineWaveGenerator, MonoFoldUsesTheSettingsGain) {
  auto fm = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(fm);
  fm->setMultiToMonoAudioBufferChGain(1.0f);
  const double rate = 44100;
  auto g = makeRef<XSineWaveGenerator>(2, 440.0, 0.0);
  g->setSampleRate(rate);
  g->setChannelGain(1, 0.5f);
  g->cleanProcessorHistory();
  g->setMonoMode(true);
  g->setIsON(true);
  Channels out(2, std::vector<float>(2048, 0.0f));
  ASSERT_EQ(render(*g, out, 0, 2048), 2048u);
  // (left + right) times the settings gain 1, not 1 / channels.
  expectSine(out, 0, 2048, 0.0, 440, rate, 1.5, "mono");
  XFrameworkManager::setDefaultXFrameworkManager({});
}

TEST(SineWaveGenerator, MissingOscillatorGivesNothingAndIsReportedFromTheTick) {
  auto g = makeRef<XSineWaveGenerator>(2);
  g->setSineOscillator({});
  EXPECT_EQ(g->frequency(), 440.0);
  EXPECT_EQ(g->oscFrequency(), 440.0);
  EXPECT_EQ(g->fineTune(), 0.0);
  EXPECT_EQ(g->phase(), 0.0);
  g->setIsON(true);
  SystemLogCapture capture;
  EXPECT_EQ(g->fillOutputAudioBuffers(nullptr, 0, 512, 48000.0f), 0u);
  EXPECT_TRUE(capture.lines().empty());  // never logged on the audio thread
  g->doTimePoll(0);
  const auto lines = capture.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("XAudioInput fillOutputAudioBuffers"), std::string::npos) << lines.front();
  EXPECT_NE(lines.front().find("nilP"), std::string::npos) << lines.front();
}

TEST(SineWaveGenerator, SoxMeasuresFrequencyAndAmplitudeOfTheRenderedFile) {
  const double rate = 44100;
  auto g = makeRef<XSineWaveGenerator>(2, 1000.0, 0.0);
  g->setSampleRate(rate);
  g->setGain(0.5f);
  g->cleanProcessorHistory();
  g->setIsON(true);
  const uint32_t frames = 2 * 44100;
  Channels out(2, std::vector<float>(frames, 0.0f));
  ASSERT_EQ(render(*g, out, 0, frames), frames);

  brevtest::TempDir dir;
  const std::string path = dir.file("tone.wav");
  SF_INFO info{};
  info.samplerate = int(rate);
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(f) << sf_strerror(nullptr);
  std::vector<float> inter(size_t(frames) * 2);
  for (size_t i = 0; i < frames; ++i) inter[2 * i] = out[0][i], inter[2 * i + 1] = out[1][i];
  ASSERT_EQ(sf_writef_float(f, inter.data(), frames), sf_count_t(frames));
  sf_close(f);

  for (int channel : {1, 2}) {
    EXPECT_NEAR(soxStat(path, channel, "Rough\\s+frequency"), 1000.0, 10.0);
    EXPECT_NEAR(soxStat(path, channel, "Maximum amplitude"), 0.5, 1e-3);
    EXPECT_NEAR(soxStat(path, channel, "Minimum amplitude"), -0.5, 1e-3);
    EXPECT_NEAR(soxStat(path, channel, "RMS\\s+amplitude"), 0.5 / std::sqrt(2.0), 1e-3);
  }
}

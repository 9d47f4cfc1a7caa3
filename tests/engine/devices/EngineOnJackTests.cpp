// The whole engine on a real device: a JACK server on its dummy backend (or
// the null device when no server runs), the driver, output buses, a live
// input and sources, checked from outside (jack_capture, sox) and from our
// own output recorder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "dsp/XSineWaveGenerator.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioInput.h"
#include "engine/XAudioOutputManager.h"
#include "engine/XAudioOutputRecorderProtocol.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "support/JackCaptureAnalysis.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"
#include "support/TempDir.h"

namespace {

QCoreApplication& app() { return brevtest::jackTestApp(); }
void spin(int ms) { brevtest::spinEvents(ms); }
bool machineHasSoundCards() {
  std::ifstream cards("/proc/asound/cards");
  std::stringstream s;
  s << cards.rdbuf();
  return !s.str().empty() && s.str().find("no soundcards") == std::string::npos;
}

// The same pseudo-random value for the same frame position, on every channel.
class NoiseSource : public XAudioGenerator {
public:
  NoiseSource() : XAudioGenerator(2) {}
  using XAudioGenerator::fillOutputAudioBuffers;
  uint32_t fillOutputAudioBuffers(uint64_t pos, uint32_t frames, float rate) override {
    return fillOutputAudioBuffersFromGiver(pos, frames, rate);
  }
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t pos, bool) override {
    for (uint32_t i = 0; i < frames; ++i) {
      uint64_t x = (pos + i) * 6364136223846793005ull + 1442695040888963407ull;
      x ^= x >> 29;
      const float v = static_cast<float>(static_cast<double>(x % 20001) / 20000.0 - 0.5);
      for (uint32_t c = 0; c < ch; ++c) b[c][i] = v;
    }
    setXSampleGiverLastNumOfFramesIGot(frames);
    return frames;
  }
};

// Keeps the driver's final output, up to its capacity, without allocating.
class CaptureRecorder : public CfObject, public XAudioOutputRecorderProtocol {
public:
  explicit CaptureRecorder(size_t frames) : left(frames), right(frames) {}
  OSStatus fillInAudioBuffers(uint64_t, const float* const* b, uint32_t channels, uint32_t frames) override {
    calls.fetch_add(1, std::memory_order_relaxed);
    size_t at = used.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < frames && at < left.size() && channels >= 2; ++i, ++at) {
      left[at] = b[0][i];
      right[at] = b[1][i];
    }
    used.store(at, std::memory_order_release);
    return 0;
  }
  std::vector<float> left, right;
  std::atomic<size_t> used{0};
  std::atomic<uint64_t> calls{0};
};

bool openOnJack(const Ref<XAudioDriver>& driver) { return brevtest::openDriverOnJack(driver); }

class EngineOnJack : public ::testing::Test {
protected:
  void SetUp() override {
    app();
    driver = brevtest::createDriverForJackServer(256);
    ASSERT_TRUE(driver);
  }
  void TearDown() override {
    for (auto& b : buses) b->dispose();
    buses.clear();
    XAudioDriver::disposeXAudioDriverStaticInstance();
    driver = {};
  }
  Ref<XAudioOutputManager> addBus(int32_t id) {
    auto bus = makeRef<XAudioOutputManager>(2, 8, id);
    EXPECT_EQ(bus->signInAudioDriver(), 0);
    buses.push_back(bus);
    return bus;
  }

  Ref<XAudioDriver> driver;
  std::vector<Ref<XAudioOutputManager>> buses;
};

// Reads a float WAV written by jack_capture.
std::vector<std::vector<float>> readChannels(const std::string& path, int& rate) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  std::vector<std::vector<float>> out;
  if (!f) return out;
  rate = info.samplerate;
  std::vector<float> inter(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  sf_readf_float(f, inter.data(), info.frames);
  sf_close(f);
  out.assign(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(info.frames)));
  for (sf_count_t i = 0; i < info.frames; ++i)
    for (int c = 0; c < info.channels; ++c)
      out[static_cast<size_t>(c)][static_cast<size_t>(i)] = inter[static_cast<size_t>(i * info.channels + c)];
  return out;
}

}  // namespace

TEST_F(EngineOnJack, PlaysAToneOnTheMainBusThatJackCaptureRecords) {
  // A period of 1024 frames: the dummy server's cycles keep to time on a
  // machine busy with the rest of the suite, where 256 report xruns.
  XAudioDriver::disposeXAudioDriverStaticInstance();
  driver = brevtest::createDriverForJackServer(1024);
  ASSERT_TRUE(driver);
  JackTestServer server(48000, 1024);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_TRUE(openOnJack(driver)) << "the driver did not open the JACK device";
  EXPECT_EQ(driver->outputDeviceSampleRate(), 48000.0);
  EXPECT_EQ(driver->audioBufferIOSize(), 1024u);

  Ref<XAudioOutputManager> bus0 = addBus(0);
  auto tone = makeRef<XSineWaveGenerator>(2, 1000.0);
  tone->setSampleRate(48000.0);
  tone->setGain(0.5f);
  tone->addAudioOutputManager(bus0);
  tone->setIsON(true);
  ASSERT_EQ(driver->doStart(), 0);

  // One capture of 3 s of our two output ports.
  brevtest::TempDir dir;
  const std::string wav = dir.file("capture.wav");
  const std::string cmd =
      "timeout 30 jack_capture --daemon -d 3 -f wav -p brevane:out_0 -p brevane:out_1 '" + wav + "' >/dev/null 2>&1";
  auto captureOnce = [&] {
    std::atomic<bool> captured{false};
    int status = -1;
    std::thread capture([&] {
      status = std::system(cmd.c_str());
      captured = true;
    });
    // Keep the main loop turning while the capture runs (timers, alerts).
    for (int i = 0; i < 400 && !captured; ++i) spin(100);
    capture.join();
    return status;
  };
  // A loaded machine loses, repeats or delays cycles whoever the clients
  // are; what is judged is the longest stretch of the tone without such a
  // break, and a second of it is required (captured again up to five times).
  std::vector<std::vector<float>> ch;
  std::pair<size_t, size_t> steady{0, 0};
  int rate = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    ASSERT_EQ(captureOnce(), 0);
    ch = readChannels(wav, rate);
    ASSERT_EQ(ch.size(), 2u);
    // The steady part: skip the first half second.
    steady = brevtest::longestSteadyStretch(ch[0], 24000, {1000.0}, 48000.0);
    if (steady.second - steady.first >= 48000) break;
  }
  driver->doStop();
  tone->dispose();

  ASSERT_EQ(rate, 48000);
  ASSERT_GE(ch[0].size(), 48000u * 2);
  ASSERT_GE(steady.second - steady.first, 48000u) << "no steady second in five captures";
  const size_t from = steady.first, to = steady.second;
  double sumSq = 0;
  int crossings = 0;
  size_t longestSilence = 0, silence = 0;
  for (size_t i = from; i < to; ++i) {
    const double v = ch[0][i];
    sumSq += v * v;
    if (ch[0][i - 1] < 0.0f && ch[0][i] >= 0.0f) ++crossings;
    silence = std::fabs(v) < 1e-6 ? silence + 1 : 0;
    longestSilence = std::max(longestSilence, silence);
  }
  const double seconds = static_cast<double>(to - from) / 48000.0;
  EXPECT_NEAR(std::sqrt(sumSq / static_cast<double>(to - from)), 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_NEAR(crossings / seconds, 1000.0, 2.0);
  // A 1 kHz tone at 48 kHz touches zero for at most a couple of samples.
  EXPECT_LE(longestSilence, 2u) << "a gap in the steady part";
}

TEST_F(EngineOnJack, OutputLoopedBackThroughALiveInputArrivesOnePeriodLater) {
  JackTestServer server(48000, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_TRUE(openOnJack(driver));
  ASSERT_GE(driver->numOfOutputChannels(), 2u);
  ASSERT_GE(driver->numOfInputChannels(), 1u);
  ASSERT_TRUE(driver->inputIsActive());

  // Bus 0 carries the noise to device channel 0 only; bus 1 carries the live
  // input (device input 0) to device channel 1 only.
  Ref<XAudioOutputManager> bus0 = addBus(0);
  Ref<XAudioOutputManager> bus1 = addBus(1);
  ASSERT_EQ(bus0->redirectOutputTo(0, 0), 0);
  ASSERT_EQ(bus0->redirectOutputTo(1, -1), 0);
  ASSERT_EQ(bus1->redirectOutputTo(0, 1), 0);
  ASSERT_EQ(bus1->redirectOutputTo(1, -1), 0);

  auto noise = makeRef<NoiseSource>();
  noise->addAudioOutputManager(bus0);
  noise->setIsON(true);
  auto input = makeRef<XAudioInput>(2, 8);
  input->doSetExclusivePlayOnAudioBusID(1);
  input->addAudioOutputManager(bus1);
  input->setIsON(true);

  auto recorder = makeRef<CaptureRecorder>(48000 * 4);
  driver->addAudioOutputRecorder(recorder);
  ASSERT_EQ(driver->doStart(), 0);
  // Our ports exist once the stream runs: connect our first output back to our first input.
  ASSERT_EQ(std::system("jack_connect brevane:out_0 brevane:in_0"), 0);
  for (int i = 0; i < 100 && recorder->used.load() < recorder->left.size(); ++i) spin(100);
  driver->doStop();
  driver->removeAudioOutputRecorder(recorder);
  noise->dispose();
  input->dispose();

  const size_t n = recorder->used.load();
  ASSERT_GT(n, 48000u * 2);
  // Cross-correlate a steady stretch of the sent channel with the returned one.
  const size_t from = 48000, len = 24000;
  int bestLag = -1;
  double best = 0, energy = 0;
  for (size_t i = from; i < from + len; ++i) energy += double(recorder->left[i]) * recorder->left[i];
  for (int lag = 0; lag <= 2048; ++lag) {
    double s = 0;
    for (size_t i = from; i < from + len; ++i) s += double(recorder->left[i]) * recorder->right[i + size_t(lag)];
    if (s > best) {
      best = s;
      bestLag = lag;
    }
  }
  EXPECT_EQ(bestLag, 256);
  // What comes back is the same signal, not a trace of it.
  EXPECT_NEAR(best / energy, 1.0, 0.01);
}

TEST(EngineOnNullDevice, StartsOnTheNullDeviceAndRunsCyclesAtItsClockRate) {
  const std::string none = "brev-none-" + std::to_string(getpid());
  setenv("JACK_DEFAULT_SERVER", none.c_str(), 1);
  if (machineHasSoundCards()) GTEST_SKIP() << "this machine has a sound card";
  app();
  ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  ASSERT_EQ(driver->doOpenDriver(), 0);
  ASSERT_EQ(driver->outputAudioDeviceID(), kAudioNullDeviceID);
  ASSERT_EQ(driver->defaultOutputAudioDeviceID(), kAudioNullDeviceID);
  auto bus = makeRef<XAudioOutputManager>(2, 8, 0);
  ASSERT_EQ(bus->signInAudioDriver(), 0);
  const double rate = driver->outputDeviceSampleRate();
  ASSERT_GT(rate, 0.0);

  ASSERT_EQ(driver->doStart(), 0);
  spin(200);
  const uint64_t p0 = driver->currentOutputPosition();
  const auto t0 = std::chrono::steady_clock::now();
  spin(2000);
  const uint64_t p1 = driver->currentOutputPosition();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  driver->doStop();
  bus->dispose();
  XAudioDriver::disposeXAudioDriverStaticInstance();

  const double framesPerSecond = static_cast<double>(p1 - p0) / elapsed;
  // Paced by the clock: close to the nominal rate (bounds loose for loaded machines).
  EXPECT_NEAR(framesPerSecond, rate, rate * 0.1);
}

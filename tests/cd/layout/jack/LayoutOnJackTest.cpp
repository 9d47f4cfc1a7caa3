// A 44.1 kHz CD layout played on a JACK server at 48 kHz (dummy backend):
// jack_capture records our ports and numpy's FFT finds the file's tone at
// its own pitch (over the capture's longest stretch without a break); two
// overlapping regions are heard summed; a cycle keeps the transport inside
// it while the other region is edited. (The stop's ramp is checked on the
// direct pull.)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audiofile/XAudioSelection.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "platform/corefoundation/CfURL.h"
#include "support/JackCaptureAnalysis.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"

namespace {

void spin(int ms) { brevtest::spinEvents(ms); }
int sox(const std::string& args) { return brevtest::RunCommand("sox -D " + args + " 2>/dev/null"); }

// The strongest frequencies of the left channel (Hann window, zero-padded
// FFT, parabolic peak), strongest first.
constexpr const char kPeaks[] = R"(import subprocess, sys
import numpy as np
raw = subprocess.run(['sox', sys.argv[1], '-t', 'f32', '-'], check=True, capture_output=True).stdout
x = np.frombuffer(raw, dtype=np.float32).reshape(-1, 2)[:, 0].astype(np.float64)
x = x[int(sys.argv[3]):int(sys.argv[4])]
n = len(x) * 8
s = np.abs(np.fft.rfft(x * np.hanning(len(x)), n))
out = []
for _ in range(int(sys.argv[2])):
    k = int(np.argmax(s))
    a, b, c = np.log(s[k - 1] + 1e-30), np.log(s[k] + 1e-30), np.log(s[k + 1] + 1e-30)
    out.append((k + 0.5 * (a - c) / (a - 2 * b + c)) * 48000.0 / n)
    s[max(0, k - 400):k + 400] = 0
print(' '.join('%.6f' % f for f in out))
)";

class LayoutOnJack : public ::testing::Test {
protected:
  void SetUp() override {
    brevtest::jackTestApp();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    driver = brevtest::createDriverForJackServer(256);
    ASSERT_TRUE(driver);
  }
  void TearDown() override {
    if (layout) layout->dispose();
    if (bus) bus->dispose();
    XAudioDriver::disposeXAudioDriverStaticInstance();
    driver = {};
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Records our two ports; again (up to three times) while no second of
  // the recording is one steady mix of the tones `hz`: a loaded machine
  // loses, repeats or delays cycles, which breaks the recording's time line
  // and would move a pitch measured across it. What is judged is the
  // longest stretch without such a break (see longestSteadyStretch).
  std::string capture(double seconds, const std::vector<double>& hz) {
    const std::string wav = dir.file("capture.wav");
    const std::string cmd = "timeout 30 jack_capture --daemon -d " + std::to_string(seconds) +
                            " -f wav -p brevane:out_0 -p brevane:out_1 '" + wav + "' >/dev/null 2>&1";
    for (int attempt = 0; attempt < 3; ++attempt) {
      std::atomic<bool> done{false};
      int status = -1;
      std::thread t([&] {
        status = std::system(cmd.c_str());
        done = true;
      });
      for (int i = 0; i < 600 && !done; ++i) spin(50);
      t.join();
      EXPECT_EQ(status, 0);
      // After the first 0.1 s.
      clean = brevtest::longestSteadyStretch(brevtest::readLeft(wav), 4800, hz, 48000.0);
      dropouts = clean.second - clean.first < 48000;
      if (!dropouts) break;
    }
    return wav;
  }
  bool dropouts = false;
  std::pair<size_t, size_t> clean{0, 0};
  std::vector<double> peaks(const std::string& wav, int count) {
    const std::string script = dir.file("peaks.py");
    FILE* f = std::fopen(script.c_str(), "w");
    std::fputs(kPeaks, f);
    std::fclose(f);
    // Over the capture's longest stretch without a dropout.
    const std::string out =
        brevtest::outputOf("/usr/bin/python3 '" + script + "' '" + wav + "' " + std::to_string(count) + " " +
                           std::to_string(clean.first) + " " + std::to_string(clean.second));
    std::vector<double> v;
    size_t at = 0;
    while (at < out.size() && !std::isspace(static_cast<unsigned char>(out[at]))) {
      size_t used = 0;
      v.push_back(std::stod(out.substr(at), &used));
      at += used;
      while (at < out.size() && std::isspace(static_cast<unsigned char>(out[at]))) ++at;
    }
    return v;
  }
  void stopAndWait() {
    layout->doStop(false);
    for (int i = 0; i < 100 && layout->isPlaying(); ++i) {
      spin(20);
      layout->doTimePoll(0);
    }
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioDriver> driver;
  Ref<XAudioOutputManager> bus;
  Ref<XAudioCDLayout> layout;
};

}  // namespace

TEST_F(LayoutOnJack, TheLayoutPlaysAtItsPitchOverlapsSumAndACycleHolds) {
  JackTestServer server(48000, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_TRUE(brevtest::openDriverOnJack(driver));
  const std::string low = dir.file("low.wav"), high = dir.file("high.wav");
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -b 16 '" + low + "' synth 30 sine 1000 vol 0.3"));
  ASSERT_EQ(0, sox("-n -r 44100 -c 2 -b 16 '" + high + "' synth 12 sine 1500 vol 0.3"));
  layout = makeRef<XAudioCDLayout>(2, 0);
  Ref<XError> error;
  ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(low).get(), -1, nullptr, {}, true, nullptr, &error));
  ASSERT_TRUE(
      layout->appendAudioCDRegionByURL(CfURL::fromFilePath(high).get(), 0, nullptr, {}, false, nullptr, &error));
  // The 1500 Hz region lies over the last 12 s of the 1000 Hz one, without fades.
  Ref<XAudioCDAudioRegion> a = layout->audioCDRegionAtIndex(0), b = layout->audioCDRegionAtIndex(1);
  for (const auto& r : {a, b}) {
    layout->setAudioCDRegionFadeInMode(r->uniqueID(), 0, false);
    layout->setAudioCDRegionFadeOutMode(r->uniqueID(), 0, false);
  }
  layout->shiftAudioCDRegion(b->uniqueID(), -int64_t(12 * 44100));
  for (const auto& r : {a, b}) {
    layout->setAudioCDRegionFadeInLength(r->uniqueID(), 0);
    layout->setAudioCDRegionFadeOutLength(r->uniqueID(), 0);
  }
  ASSERT_EQ(layout->audioCDLength(), a->endFrameValue());

  bus = makeRef<XAudioOutputManager>(2, 8, 0);
  ASSERT_EQ(bus->signInAudioDriver(), 0);
  layout->addAudioOutputManager(bus);
  layout->setIsON(true);
  ASSERT_EQ(driver->doStart(), 0);

  // 1000 Hz alone, resampled from 44.1 to 48 kHz: the file's pitch.
  layout->doGoTo(a->offset() + 44100);
  layout->doPlay(1);
  spin(200);
  std::string wav = capture(3, {1000.0});
  ASSERT_FALSE(dropouts) << "no steady second in three captures (longest " << clean.second - clean.first << " frames)";
  std::vector<double> f = peaks(wav, 1);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NEAR(f[0], 1000.0, 0.1);
  stopAndWait();

  // Where the regions overlap both tones sound, each at its pitch.
  layout->doGoTo(b->offset() + 22050);
  layout->doPlay(1);
  spin(200);
  wav = capture(2.5, {1000.0, 1500.0});
  ASSERT_FALSE(dropouts) << "no steady second in three captures (longest " << clean.second - clean.first << " frames)";
  f = peaks(wav, 2);
  ASSERT_EQ(f.size(), 2u);
  std::sort(f.begin(), f.end());
  EXPECT_NEAR(f[0], 1000.0, 0.1);
  EXPECT_NEAR(f[1], 1500.0, 0.15);
  stopAndWait();
  ASSERT_FALSE(layout->isPlaying());

  // A cycle of 0.25 s: after a second of play the transport is still
  // playing, inside the cycle, while the other region is edited.
  const uint64_t s = a->offset() + 44100, len = 11025;
  layout->setAudioSelection(s, len);
  layout->setCycleON(true);
  ASSERT_EQ(layout->cycleEnd(), s + len);
  layout->doGoTo(s);
  layout->doPlay(1);
  for (int i = 0; i < 50; ++i) {
    spin(20);
    layout->doTimePoll(0);
    if (i == 10 && layout->willSetAudioCDRegionGain(b->uniqueID())) layout->setAudioCDRegionGain(b->uniqueID(), 0.5f);
    if (i == 20 && layout->willSetAudioCDRegionFadeInLength(b->uniqueID()))
      layout->setAudioCDRegionFadeInLength(b->uniqueID(), 4410);
    if (i == 30) layout->shiftAudioCDRegion(b->uniqueID(), 4410);
  }
  EXPECT_FLOAT_EQ(b->gain(), 0.5f);
  EXPECT_TRUE(layout->isPlaying());
  EXPECT_GE(layout->currentPosition(), s);
  EXPECT_LE(layout->currentPosition(), s + len);

  stopAndWait();
  EXPECT_FALSE(layout->isPlaying());
  driver->doStop();
}

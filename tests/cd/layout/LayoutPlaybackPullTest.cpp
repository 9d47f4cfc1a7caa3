// The layout's real-time pull called as the output bus calls it, block by
// block at 48 kHz from a 44.1 kHz layout: the tone keeps its pitch (numpy's
// FFT) because the resampler carries its phase across blocks, a cycle keeps
// the position inside it, and a stop ramps the last samples down.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <fstream>
#include <vector>

#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"
#include "LayoutTestSupport.h"

namespace {

constexpr const char kPeak[] = R"(import sys
import numpy as np
x = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
n = len(x) * 8
s = np.abs(np.fft.rfft(x * np.hanning(len(x)), n))
k = int(np.argmax(s))
a, b, c = np.log(s[k - 1]), np.log(s[k]), np.log(s[k + 1])
print('%.6f' % ((k + 0.5 * (a - c) / (a - 2 * b + c)) * 48000.0 / n))
)";

class LayoutPlaybackPull : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    const std::string tone = dir.file("tone.wav");
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -e floating-point -b 32 '" + tone + "' synth 8 sine 1000 vol 0.5"));
    layout = makeRef<XAudioCDLayout>(2, 0);
    Ref<XError> error;
    ASSERT_TRUE(
        layout->appendAudioCDRegionByURL(CfURL::fromFilePath(tone).get(), -1, nullptr, {}, true, nullptr, &error));
    layout->setIsON(true);
  }
  void TearDown() override {
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // One engine cycle of 256 frames; the left channel appended to `out`.
  uint32_t pull(std::vector<float>* out) {
    const uint32_t n = layout->fillOutputAudioBuffers(time += 256, 256, 48000.0f);
    if (out) out->insert(out->end(), layout->outputAudioBuffers()[0], layout->outputAudioBuffers()[0] + n);
    return n;
  }
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDLayout> layout;
  uint64_t time = 0;
};

TEST_F(LayoutPlaybackPull, ResampledBlocksKeepThePitchAndThePosition) {
  const uint64_t from = layout->audioCDRegionAtIndex(0)->offset() + 4410;
  layout->doGoTo(from);
  layout->doPlay(1);
  std::vector<float> left;
  // At the device's pace: the regions' files are read ahead on a thread of
  // their own, which a pull faster than real time would overtake.
  const int blocks = 48000 * 2 / 256;
  for (int i = 0; i < blocks; ++i) {
    ASSERT_EQ(pull(&left), 256u);
    std::this_thread::sleep_for(std::chrono::microseconds(5333));
  }
  // The layout frames consumed are the output frames at the layout's rate.
  const double consumed = double(layout->currentPosition() - from);
  EXPECT_NEAR(consumed, blocks * 256 * 44100.0 / 48000.0, 2.0);
  left.erase(left.begin(), left.begin() + 256);  // the fade-in
  const std::string raw = dir.file("left.f32"), script = dir.file("peak.py");
  std::ofstream(raw, std::ios::binary)
      .write(reinterpret_cast<const char*>(left.data()), std::streamsize(left.size() * 4));
  std::ofstream(script) << kPeak;
  const double f = std::stod(brevtest::outputOf("/usr/bin/python3 '" + script + "' '" + raw + "'"));
  EXPECT_NEAR(f, 1000.0, 0.1);
  // No step between blocks: neighbouring samples of a 1 kHz tone at 48 kHz
  // differ by at most 2 pi 1000 / 48000 of the amplitude.
  float worst = 0;
  for (size_t i = 1; i < left.size(); ++i) {
    worst = std::max(worst, std::fabs(left[i] - left[i - 1]));
  }
  EXPECT_LT(worst, 0.5f * 2.0f * 3.1416f * 1000.0f / 48000.0f * 1.05f);
}

TEST_F(LayoutPlaybackPull, ACycleHoldsThePositionAndAStopRampsToSilence) {
  const uint64_t s = layout->audioCDRegionAtIndex(0)->offset() + 44100, len = 11025;
  layout->setAudioSelection(s, len);
  layout->setCycleON(true);
  ASSERT_EQ(layout->cycleEnd(), s + len);
  layout->doGoTo(s);
  layout->doPlay(1);
  for (int i = 0; i < 400; ++i) {
    ASSERT_EQ(pull(nullptr), 256u);
    ASSERT_GE(layout->currentPosition(), s) << i;
    ASSERT_LT(layout->currentPosition(), s + len) << i;
  }
  EXPECT_TRUE(layout->isPlaying());
  std::vector<float> left;
  pull(&left);
  const float last = left.back();
  ASSERT_GT(std::fabs(last), 0.0f);
  layout->doStop(false);
  left.clear();
  pull(&left);  // the ramp from the last sample down
  ASSERT_EQ(left.size(), 256u);
  EXPECT_FLOAT_EQ(left[0], last);
  for (size_t i = 0; i < 256; ++i) EXPECT_NEAR(left[i], last - last * float(i) / 256.0f, 1e-6f) << i;
  left.clear();
  pull(&left);  // then silence
  for (float v : left) EXPECT_EQ(v, 0.0f);
}

TEST_F(LayoutPlaybackPull, WindingDoublesThePitchAndAnotherRateIsResampled) {
  struct Case {
    int32_t state;
    float outRate;
    double layoutFramesPerOutputFrame;
  } cases[] = {{kXAudioTransportUserPlaying, 44100.0f, 1.0},
               {kXAudioTransportUserPlaying, 48000.0f, 44100.0 / 48000.0},
               {kXAudioTransportUserFastForward, 48000.0f, 2 * 44100.0 / 48000.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const uint64_t from = layout->audioCDRegionAtIndex(0)->offset();
    layout->doStop(false);
    layout->doGoTo(from);
    layout->doPlay(1);
    layout->setCurrentPlayingState(c.state);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(layout->fillOutputAudioBuffers(time += 256, 256, c.outRate), 256u);
    EXPECT_NEAR(double(layout->currentPosition() - from), 40 * 256 * c.layoutFramesPerOutputFrame, 2.0);
  }
}

}  // namespace

// A layout playing on the null device at 48 kHz while the main thread edits
// it as a person would (gains, fades, shifts, a region added and removed,
// a cycle set and cleared, a jump): the audio thread keeps pulling, the
// position keeps moving and the model ends where the edits left it. Built
// with ThreadSanitizer, the same run shows whether the pull and the edits
// share data without the layout's lock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../../effects/NullDriverSupport.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "engine/XAudioOutputManager.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "platform/corefoundation/CfURL.h"
#include "support/TempDir.h"
#include "LayoutTestSupport.h"

namespace {

class LayoutEditsDuringPlayback : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
  }
  void TearDown() override {
    if (layout) layout->dispose();
    if (bus) bus->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Waits (bounded) until playback has moved `frames` past where it is.
  bool movesOn(uint64_t frames) {
    const uint64_t before = layout->currentPosition();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
      layout->doTimePoll(0);
      const uint64_t p = layout->currentPosition();
      if (p >= before + frames || p + frames <= before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Stops and waits (bounded) for the stopped state.
  void stopped() {
    layout->doStop(false);
    for (int i = 0; i < 200 && layout->isPlaying(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      layout->doTimePoll(0);
    }
  }
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioOutputManager> bus;
  Ref<XAudioCDLayout> layout;
};

TEST_F(LayoutEditsDuringPlayback, TheAudioThreadPlaysOnWhileTheMainThreadEdits) {
  fxtest::NullDriver null;
  if (!null.driver() || !null.setOutputRate(48000)) GTEST_SKIP() << "no null device";
  const std::string a = dir.file("a.wav"), b = dir.file("b.wav"), c = dir.file("c.wav");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + a + "' synth 20 sine 500 vol 0.3"));
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + b + "' synth 20 sine 700 vol 0.3"));
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + c + "' synth 4 sine 900 vol 0.3"));
  layout = makeRef<XAudioCDLayout>(2, 0);
  Ref<XError> error;
  ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(a).get(), -1, nullptr, {}, true, nullptr, &error));
  ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(b).get(), -1, nullptr, {}, true, nullptr, &error));
  bus = makeRef<XAudioOutputManager>(2, 8, 0);
  ASSERT_EQ(bus->signInAudioDriver(), 0);
  layout->addAudioOutputManager(bus);
  layout->setIsON(true);
  ASSERT_EQ(null.driver()->doStart(), 0);

  const Ref<XAudioCDAudioRegion> first = layout->audioCDRegionAtIndex(0);
  const Ref<XAudioCDAudioRegion> second = layout->audioCDRegionAtIndex(1);
  layout->doGoTo(first->offset() + 44100);
  // Idle regions hold no read buffers; the play makes them for the audio thread.
  const auto ready = [](const Ref<XAudioCDAudioRegion>& r) { return r->audioCDRegionPlayer()->holdsStorage(); };
  EXPECT_FALSE(ready(first));
  EXPECT_FALSE(ready(second));
  layout->doPlay(1);
  ASSERT_TRUE(movesOn(2000)) << "playback runs on the null device";
  EXPECT_TRUE(ready(first));
  EXPECT_TRUE(ready(second));

  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(layout->willSetAudioCDRegionGain(second->uniqueID()));
    layout->setAudioCDRegionGain(second->uniqueID(), round % 2 ? 1.0f : 0.5f);
    layout->setAudioCDRegionFadeInMode(second->uniqueID(), 0, false);
    ASSERT_TRUE(layout->willSetAudioCDRegionFadeInLength(second->uniqueID()));
    layout->setAudioCDRegionFadeInLength(second->uniqueID(), uint64_t(4410 * (round + 1)));
    layout->shiftAudioCDRegion(second->uniqueID(), round % 2 ? 22050 : -22050);
    EXPECT_TRUE(movesOn(1000)) << "after the gain, fade and shift";

    const uint64_t lengthBefore = layout->audioCDLength();
    ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(c).get(), -1, nullptr, {}, true, nullptr, &error));
    EXPECT_GT(layout->audioCDLength(), lengthBefore);
    EXPECT_TRUE(ready(layout->audioCDRegionAtIndex(2))) << "a region added while playing is read at once";
    EXPECT_TRUE(movesOn(1000)) << "after an append";
    layout->removeAudioCDRegion(layout->audioCDRegionAtIndex(2)->uniqueID());
    EXPECT_EQ(layout->numOfAudioCDRegions(), 2);
    EXPECT_EQ(layout->audioCDLength(), lengthBefore);
    // The removal sends the playhead where the region was, the end here,
    // where playback stops: play again from the first region.
    stopped();
    layout->doGoTo(first->offset() + 44100);
    layout->doPlay(1);
    EXPECT_TRUE(movesOn(1000)) << "after a removal";

    const uint64_t s = first->offset() + 88200;
    layout->setAudioSelection(s, 22050);
    layout->setCycleON(true);
    layout->doGoTo(s);
    EXPECT_TRUE(movesOn(1000)) << "inside a cycle";
    EXPECT_GE(layout->currentPosition(), s);
    EXPECT_LE(layout->currentPosition(), s + 22050);
    layout->setCycleON(false);
    layout->doGoTo(first->offset() + 44100);
    EXPECT_TRUE(layout->isPlaying());
  }

  stopped();
  EXPECT_FALSE(layout->isPlaying());
  EXPECT_FALSE(ready(first)) << "the stop leaves the buffers to the next play";
  EXPECT_FALSE(ready(second));
  null.driver()->doStop();
  // The edits' last values, as set while playing.
  EXPECT_FLOAT_EQ(second->gain(), 0.5f);
  EXPECT_EQ(second->fadeInLength(), uint64_t(4410 * 3));
}

}  // namespace

// The live input: render step, pull interface, two buses in one cycle,
// notifications, archiving and disposal, fed by its own input manager.

#include <gtest/gtest.h>

#include "IOManagerTestSupport.h"
#include "effects/XAudioSendsManager.h"
#include "engine/XAudioInput.h"
#include "engine/XAudioInputManager.h"
#include "engine/XAudioOutputManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

using enginetest::MessageLog;
using iotest::allEqual;
using iotest::Buffers;

namespace {

// Fixture for an input whose own manager is fed by hand, taking the place of a device callback. A
// test delivers a block first and then renders it.
class LiveInput : public iotest::DriverFixture {
protected:
  static Ref<XAudioInput> playing(uint32_t slots = 0) {
    auto live = makeRef<XAudioInput>(2, slots);
    live->setIsON(true);
    live->setUseVMeters(true);
    // Drops the gain history so that the first block already has its final level and can be
    // compared sample by sample.
    live->cleanProcessorHistory();
    return live;
  }
  // Device input whose sample i of channel c is (position + i) / 1e5 + c.
  static void deliver(XAudioInput& live, uint64_t position, uint32_t frames) {
    Buffers in(2, frames);
    // The value depends on position, sample and channel, so a shifted, stale or swapped block is
    // detected. Sample 17 at position 256 is 0.00273 in channel 0 and 1.00273 in channel 1.
    for (uint32_t c = 0; c < 2; ++c)
      for (uint32_t i = 0; i < frames; ++i) in.data[c][i] = float(position + i) / 1e5f + float(c);
    ASSERT_EQ(live.audioInputManager()->fillInAudioBuffers(position, in.array(), 2, frames), 0);
  }
  // Must use the same formula as deliver, or the comparisons lose their meaning.
  static float expected(uint64_t position, uint32_t i, uint32_t c) { return float(position + i) / 1e5f + float(c); }
};

}  // namespace

TEST_F(LiveInput, CreatedWithItsOwnSignedInManager) {
  auto live = makeRef<XAudioInput>(2, 8);
  EXPECT_EQ(live->title()->toUTF8(), "AudioInput");
  ASSERT_TRUE(live->audioInputManager());
  EXPECT_TRUE(live->audioInputManager()->signedToAudioDriver());
  // Creating the input is enough to register its manager with the driver.
  EXPECT_EQ(driver->numOfAudioInputManagers(), 1u);
  EXPECT_EQ(live->sampleRate(), XAudioDriver::currentInputSampleRate());
  ASSERT_TRUE(live->audioSendsManager());
  EXPECT_TRUE(live->audioSendsManager()->isON());
  EXPECT_EQ(live->inputLatency(), driver->inputLatency());
}

TEST_F(LiveInput, OffGivesNothingAndEmptyMeters) {
  auto live = playing();
  deliver(*live, 0, 256);
  // This fill puts a level on the meters. Without it the zeros checked below would prove nothing.
  ASSERT_EQ(live->fillOutputAudioBuffers(0, 256, 48000.0f), 256u);
  live->setIsON(false);
  // Switched off, the input reports no frames, and the meters fall to 0 instead of holding the
  // last level.
  EXPECT_EQ(live->fillOutputAudioBuffers(256, 256, 48000.0f), 0u);
  EXPECT_EQ(live->meterPeakValue(0), 0.0);
  EXPECT_EQ(live->meterPeakValue(1), 0.0);
}

TEST_F(LiveInput, MutedReportsSilentFramesButMetersTheLevel) {
  auto live = playing();
  live->setMuted(true);
  deliver(*live, 0, 256);
  // Muting keeps the frame count, so a bus still sees a block, but its samples are zeros.
  EXPECT_EQ(live->fillOutputAudioBuffers(0, 256, 48000.0f), 256u);
  EXPECT_TRUE(live->hasFramesIntoOutputBuffers());
  std::vector<float> out0(live->outputAudioBuffers()[0], live->outputAudioBuffers()[0] + 256);
  EXPECT_TRUE(allEqual(out0, 0.0f, 0, 256));
  // The delivered values rise through the block, so the peak is the last sample: 255 / 1e5 + 1 =
  // 1.00255. The meter reads the level before the mute.
  EXPECT_NEAR(live->meterPeakValue(1), expected(0, 255, 1), 1e-5);
}

TEST_F(LiveInput, RenderReadsTheLatestBlockAndGivePadsWithZeros) {
  auto live = playing(8);
  deliver(*live, 0, 256);
  // Only 100 of the 256 delivered frames are rendered, which leaves the pull below with less than
  // it asks for.
  EXPECT_EQ(live->fillOutputAudioBuffers(0, 100, 48000.0f), 100u);
  EXPECT_EQ(live->numOfFramesIntoInputBuffers(), 100u);
  EXPECT_EQ(live->currentPosition(), 100u);
  EXPECT_NEAR(live->outputAudioBuffers()[1][99], expected(0, 99, 1), 1e-6);

  Buffers got(2, 256, 7.0f);
  // The pull interface fills the whole request: 100 rendered frames, then 156 zeros over the 7s,
  // and it reports all 256.
  EXPECT_EQ(live->XSampleGiverGive(nullptr, got.array(), 2, 256, 0, true), 256u);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_NEAR(got.data[0][i], expected(0, i, 0), 1e-6) << i;
  EXPECT_TRUE(allEqual(got.data[0], 0.0f, 100, 256));
  EXPECT_TRUE(allEqual(got.data[1], 0.0f, 100, 256));

  Buffers tail(2, 64, 7.0f);
  // The tail is silence of the requested length, not a return of 0.
  EXPECT_EQ(live->XSampleGiverGiveTail(nullptr, tail.array(), 2, 64, 0, true), 64u);
  EXPECT_TRUE(allEqual(tail.data[1], 0.0f, 0, 64));
  // The input needs exactly as many frames as are asked for, with no extra ones in advance.
  EXPECT_EQ(live->XSampleGiverTotNumOfRequiredFrames(nullptr, 33), 33u);
  EXPECT_FALSE(live->XSampleGiverFeeder());
}

TEST_F(LiveInput, OnTwoBusesItRendersOncePerCycleAndBothBusesGetTheSameBlock) {
  auto live = playing(8);
  // Bus 1 has to be switched on for this input, while bus 0 gets its block without such a call.
  live->doSetPlayOnAudioBusID(1, true);
  Ref<XAudioOutputManager> main = XAudioOutputManager::create(2, 0, 0);
  Ref<XAudioOutputManager> aux = XAudioOutputManager::create(2, 0, 1);
  live->addAudioOutputManager(main);
  live->addAudioOutputManager(aux);
  constexpr uint32_t kBlock = 256;
  for (uint64_t cycle = 0; cycle < 4; ++cycle) {
    const uint64_t pos = cycle * kBlock;
    // The device block must be in place before the first bus asks, because that request triggers
    // the cycle's only render.
    deliver(*live, pos, kBlock);
    Buffers a(2, kBlock), b(2, kBlock);
    EXPECT_EQ(main->fillOutAudioBuffers(pos, a.array(), 2, kBlock, 48000.0f), kBlock);
    EXPECT_EQ(aux->fillOutAudioBuffers(pos, b.array(), 2, kBlock, 48000.0f), kBlock);
    // The position moves by one block per cycle although two buses asked. A second render would
    // move it by two.
    EXPECT_EQ(live->currentPosition(), pos + kBlock) << "cycle " << cycle;
    EXPECT_EQ(a.data, b.data) << "cycle " << cycle;
    EXPECT_NEAR(a.data[0][17], expected(pos, 17, 0), 1e-6);
    // Channel 1 carries values of 1.0 and above, and the bus output stops at 1.0. In the first
    // cycle 1.00255 comes out as 1.0.
    EXPECT_NEAR(a.data[1][kBlock - 1], std::min(1.0f, expected(pos, kBlock - 1, 1)), 1e-6);
  }
}

TEST_F(LiveInput, FollowsTheDriversOutputRate) {
  auto live = playing();
  auto log = makeRef<MessageLog>();
  live->addReceiver(log);
  live->setSampleRate(48000.0);
  // Setting the rate by hand may already have sent this message, so later counts are taken
  // relative to this one.
  const int before = log->count(kXAudioGeneratorSampleRateChanged);

  auto stranger = makeRef<XController>();
  NotificationCenter::defaultCenter().post(kXAudioDriverSampleRateDidChange, stranger);
  EXPECT_EQ(live->sampleRate(), 48000.0);

  const double driverRate = XAudioDriver::currentOutputSampleRate();
  // The test needs a driver rate other than 48000, or the change below could not be seen.
  ASSERT_NE(driverRate, 48000.0);
  NotificationCenter::defaultCenter().post(kXAudioDriverSampleRateDidChange, driver);
  EXPECT_EQ(live->sampleRate(), driverRate);
  EXPECT_EQ(log->count(kXAudioGeneratorSampleRateChanged), before + 1);
  // A second post with the same rate sends no further message: only a real change is passed on.
  NotificationCenter::defaultCenter().post(kXAudioDriverSampleRateDidChange, driver);
  EXPECT_EQ(log->count(kXAudioGeneratorSampleRateChanged), before + 1);
}

TEST_F(LiveInput, HearsOnlyItsOwnManagersChanges) {
  auto a = playing(), b = playing();
  auto logA = makeRef<MessageLog>(), logB = makeRef<MessageLog>();
  a->addReceiver(logA);
  b->addReceiver(logB);
  // The redirect is announced by b's manager. The input a listens to its own manager alone, so its
  // log stays empty.
  b->audioInputManager()->redirectInputTo(0, 1);
  EXPECT_EQ(logA->count(kXAudioInputAudioDriverSwitchedToDevice), 0);
  EXPECT_EQ(logB->count(kXAudioInputAudioDriverSwitchedToDevice), 1);
}

TEST_F(LiveInput, InactiveInputClearsTheHistory) {
  auto live = playing();
  deliver(*live, 0, 128);
  live->fillOutputAudioBuffers(0, 128, 48000.0f);
  driver->setInputIsActive(true);
  // The notification carries no state here. The input looks at the driver's active flag and, while
  // that is true, keeps its rendered block.
  NotificationCenter::defaultCenter().post(kXAudioDriverCheckInputActive, driver);
  EXPECT_TRUE(live->hasFramesIntoOutputBuffers());
  driver->setInputIsActive(false);
  NotificationCenter::defaultCenter().post(kXAudioDriverCheckInputActive, driver);
  EXPECT_FALSE(live->hasFramesIntoOutputBuffers());
}

TEST_F(LiveInput, ArchiveRoundTripSignsInANewManager) {
  // The class has to be registered before the archive is read back, or the unarchiver could not
  // create it.
  XAudioInput::registerArchiveClass();
  auto live = playing(8);
  live->setChannelGain(1, 0.5f);
  std::string err;
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(live, &err);
  ASSERT_FALSE(bytes.empty()) << err;

  for (bool mutedOnRestore : {false, true}) {
    // This switch is shared by all inputs, so it is put back right after the unarchive, before a
    // failed check can leave the test.
    XAudioInput::setAudioInputMutedOnProjectRestore(mutedOnRestore);
    auto back = refCast<XAudioInput>(
        KeyedUnarchiver::unarchive(bytes, {XAudioInput::kClassName, XAudioSendsManager::kClassName}, &err));
    XAudioInput::setAudioInputMutedOnProjectRestore(false);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->muted(), mutedOnRestore);
    EXPECT_FLOAT_EQ(back->channelGain(1), 0.5f);
    EXPECT_EQ(back->title()->toUTF8(), "AudioInput");
    ASSERT_TRUE(back->audioInputManager());
    EXPECT_TRUE(back->audioInputManager()->signedToAudioDriver());
    // The restored input must have a manager of its own. Sharing one would tie its channel map to
    // the original's.
    EXPECT_NE(back->audioInputManager().get(), live->audioInputManager().get());
    ASSERT_TRUE(back->audioSendsManager());
    EXPECT_TRUE(back->audioSendsManager()->isON());
    // The saved device is not connected here: the default map stays.
    EXPECT_EQ(back->audioInputManager()->inputRedirection(0), 0);
    // Takes the restored input's manager off the driver before the next round creates another.
    back->dispose();
  }
}

TEST_F(LiveInput, DisposeOrDestructionLeavesTheDriver) {
  auto live = playing();
  EXPECT_EQ(driver->numOfAudioInputManagers(), 1u);
  live->dispose();
  EXPECT_FALSE(live->isON());
  EXPECT_FALSE(live->audioInputManager());
  EXPECT_EQ(driver->numOfAudioInputManagers(), 0u);
  // Filling after dispose is allowed and gives 0 frames, even though the manager is gone.
  EXPECT_EQ(live->fillOutputAudioBuffers(0, 64, 48000.0f), 0u);
  {
    // Here dispose is not called. Letting go of the last reference at the end of the scope must
    // also remove the manager from the driver.
    auto dropped = playing();
    EXPECT_EQ(driver->numOfAudioInputManagers(), 1u);
  }
  EXPECT_EQ(driver->numOfAudioInputManagers(), 0u);
}

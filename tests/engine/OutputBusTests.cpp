// The output bus: the mix into device buffers, its channel map, sign-in,
// saved settings and project restore, against a driver without devices.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/CXException.h"
#include "IOManagerTestSupport.h"
#include "core/XError.h"
#include "effects/XAudioSendsManager.h"
#include "engine/XAudioOutputManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"

using enginetest::MessageLog;
using enginetest::ToneSource;
using iotest::allEqual;
using iotest::Buffers;
using iotest::PostCounter;

namespace {

// A source with one constant per channel.
class ChannelSource : public XAudioGenerator {
public:
  // The base is built from values.size(), so the source has exactly one channel for each constant.
  explicit ChannelSource(std::vector<float> values)
      : XAudioGenerator(static_cast<uint32_t>(values.size())), values_(values) {}
  using XAudioGenerator::fillOutputAudioBuffers;
  // Counts the request before any frame is made, which lets a test tell a source that was skipped
  // from one that rendered but was not mixed.
  uint32_t fillOutputAudioBuffers(uint64_t pos, uint32_t frames, float rate) override {
    ++renders;
    return fillOutputAudioBuffersFromGiver(pos, frames, rate);
  }
  // Indexes values_ by channel without a check, so it must not be asked for more channels than
  // there are constants.
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames, uint64_t,
                            bool) override {
    for (uint32_t c = 0; c < channels; ++c) std::fill(buffers[c], buffers[c] + frames, values_[c]);
    return frames;
  }
  int renders = 0;

private:
  std::vector<float> values_;
};

// A new source starts switched off, so it has to be turned on before a bus will mix it.
Ref<ChannelSource> playingSource(std::vector<float> values) {
  auto s = makeRef<ChannelSource>(std::move(values));
  s->setIsON(true);
  s->cleanProcessorHistory();
  return s;
}

// The bus is not signed in to the driver here. Tests call fillOutAudioBuffers themselves and play
// the part of the device cycle.
Ref<XAudioOutputManager> makeBus(int32_t busID = 0, uint32_t slots = 0) {
  Ref<XAudioOutputManager> bus = XAudioOutputManager::create(2, slots, busID);
  bus->cleanProcessorHistory();
  bus->setUseVMeters(true);
  return bus;
}

// Matches any part of a line, so text the logger puts around the message does not matter.
bool hasLine(const SystemLogCapture& log, const std::string& text) {
  for (const auto& l : log.lines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// Reads channels 0 and 1 only, which is the whole map of the two-channel bus from makeBus.
std::vector<int32_t> mapOf(const XAudioOutputManager& bus) {
  return {bus.outputRedirection(0), bus.outputRedirection(1)};
}

class OutputBus : public iotest::DriverFixture {};

}  // namespace

TEST_F(OutputBus, CreatedOnWithDefaultMapAndChain) {
  Ref<XAudioOutputManager> bus = makeBus(3, 8);
  ASSERT_TRUE(bus);
  EXPECT_TRUE(bus->isON());
  EXPECT_EQ(bus->busID(), 3);
  EXPECT_EQ(mapOf(*bus), (std::vector<int32_t>{0, 1}));
  ASSERT_TRUE(bus->audioSendsManager());
  EXPECT_TRUE(bus->audioSendsManager()->isON());
  EXPECT_FALSE(bus->audioSendsManager()->mustCompensateLatency());
  // Channel 2 is past the end of a two-channel bus and reads as -1, the same value that marks a
  // channel routed nowhere.
  EXPECT_EQ(bus->outputRedirection(2), -1);

  // The capture must exist before the failing create call, or its warning would not be among the
  // lines.
  SystemLogCapture log;
  EXPECT_FALSE(XAudioOutputManager::create(0, 0, 0));
  EXPECT_TRUE(hasLine(log, "WARNING: [XAudioOutputManager init] calling init with numOfChannels = 0"));
}

TEST_F(OutputBus, MixAddsSourcesIntoTheDeviceAndMeters) {
  Ref<XAudioOutputManager> bus = makeBus(0, 8);
  auto a = playingSource({0.25f, -0.5f});
  auto b = playingSource({0.125f, 0.125f});
  auto elsewhere = playingSource({0.9f, 0.9f});
  // This source is attached to the bus but plays only on bus ID 1, while the bus has ID 0. It
  // therefore counts in the list of three and must still stay out of the mix.
  elsewhere->doSetExclusivePlayOnAudioBusID(1);
  for (auto& s : {a, b, elsewhere}) s->addAudioOutputManager(bus);
  ASSERT_EQ(bus->audioGeneratorList().size(), 3u);

  // The device buffer starts at 0.1 instead of silence, so a bus that overwrote the buffer rather
  // than adding to it would fail.
  Buffers dev(2, 512, 0.1f);
  EXPECT_EQ(bus->fillOutAudioBuffers(0, dev.array(), 2, 512, 48000.0f), 512u);
  // Left sums to 0.25 + 0.125 = 0.375 and right to -0.5 + 0.125 = -0.375, each on top of the 0.1
  // already there.
  EXPECT_TRUE(allEqual(dev.data[0], 0.1f + 0.375f, 0, 512));
  EXPECT_TRUE(allEqual(dev.data[1], 0.1f - 0.375f, 0, 512));
  EXPECT_EQ(elsewhere->renders, 0);  // not on this bus: neither rendered nor mixed
  // The meters show the bus's own mix as a magnitude: 0.375 on both sides, not the 0.475 found in
  // the left device channel, and without the sign on the right.
  EXPECT_NEAR(bus->meterPeakValue(0), 0.375, 1e-6);
  EXPECT_NEAR(bus->meterPeakValue(1), 0.375, 1e-6);

  // Removing a source drops it from the mix.
  a->removeAudioOutputManager(bus);
  // Fresh buffers keep the first pass out of the result, so only b's 0.125 may remain.
  Buffers dev2(2, 512);
  bus->fillOutAudioBuffers(512, dev2.array(), 2, 512, 48000.0f);
  EXPECT_TRUE(allEqual(dev2.data[0], 0.125f, 0, 512));
  // A null source is refused with -50 and does not bring the bus down.
  EXPECT_EQ(bus->removeAudioGenerator(nullptr), -50);
}

TEST_F(OutputBus, TooManyFramesAreCutTo8192AndLogged) {
  Ref<XAudioOutputManager> bus = makeBus();
  auto s = playingSource({0.5f, 0.5f});
  s->addAudioOutputManager(bus);
  // The buffers hold all 9000 frames, so the 808 frames past the limit can be checked as
  // untouched.
  Buffers dev(2, 9000);
  SystemLogCapture log;
  // The return value is the number of frames really mixed, 8192, which tells the caller that the
  // rest was left out.
  EXPECT_EQ(bus->fillOutAudioBuffers(0, dev.array(), 2, 9000, 48000.0f), 8192u);
  EXPECT_TRUE(allEqual(dev.data[0], 0.5f, 0, 8192));
  EXPECT_TRUE(allEqual(dev.data[0], 0.0f, 8192, 9000));
  // The audio thread does not log: the line comes with the next poll tick.
  bus->doTimePoll(0);
  EXPECT_TRUE(hasLine(log, "ERROR in [XAudioOutputManager fillOutAudioBuffers]: TOO MANY FRAMES"));
}

TEST_F(OutputBus, OffBusIsSkippedMutedBusStillRendersItsSources) {
  Ref<XAudioOutputManager> bus = makeBus();
  auto s = playingSource({0.5f, 0.5f});
  s->addAudioOutputManager(bus);
  // The 0.2 in the buffer is a marker: if a bus that should stay out wrote anything, even silence,
  // the value would change.
  Buffers dev(2, 256, 0.2f);
  // Not queried here: a query keeps the shown peak, which then falls off slowly.
  ASSERT_EQ(bus->fillOutAudioBuffers(0, dev.array(), 2, 256, 48000.0f), 256u);

  bus->setMuted(true);
  Buffers muted(2, 256, 0.2f);
  // A muted bus reports 0 frames and leaves the device buffer as it was.
  EXPECT_EQ(bus->fillOutAudioBuffers(256, muted.array(), 2, 256, 48000.0f), 0u);
  EXPECT_TRUE(allEqual(muted.data[0], 0.2f, 0, 256));
  EXPECT_TRUE(allEqual(muted.data[1], 0.2f, 0, 256));
  EXPECT_EQ(bus->meterPeakValue(0), 0.0);
  // One render came from the open pass and one from the muted pass, so the source was pulled
  // although nothing was heard from it.
  EXPECT_EQ(s->renders, 2);

  // Mute is lifted before the bus is switched off, so the result below comes from the off state
  // alone.
  bus->setMuted(false);
  bus->setIsON(false);
  Buffers off(2, 256, 0.2f);
  EXPECT_EQ(bus->fillOutAudioBuffers(512, off.array(), 2, 256, 48000.0f), 0u);
  EXPECT_TRUE(allEqual(off.data[0], 0.2f, 0, 256));
  // The count stays at 2: unlike a muted bus, a bus that is off does not pull its sources.
  EXPECT_EQ(s->renders, 2);
}

TEST_F(OutputBus, ChannelMapSendsEachBusChannelToItsDeviceChannel) {
  // The driver needs more outputs than the cycle passes in. redirectOutputTo clamps to the
  // driver's channels, so with only two outputs the 5 in the table would be stored as 1 and the
  // case beyond the cycle's channels would never be reached.
  setChannels(2, 8);
  struct Case {
    int32_t map0, map1;
    uint32_t deviceChannels;
    float want0, want1;  // added into device channels 0 and 1
  };
  // Bus channel 0 carries 1.5 (clipped to 1.0), channel 1 carries 0.25.
  const Case cases[] = {
      {0, 1, 2, 1.0f, 0.25f},   // straight
      {1, 0, 2, 0.25f, 1.0f},   // swapped
      {-1, -1, 2, 0.0f, 0.0f},  // nowhere: into the dummy
      {5, 1, 2, 0.0f, 0.25f},   // beyond this cycle's device channels
      {0, 0, 2, 1.25f, 0.0f},   // both on one channel: clipped per channel, then summed
  };
  for (const Case& c : cases) {
    // Each case gets its own bus and source, so no map or processing history carries over from the
    // case before.
    Ref<XAudioOutputManager> bus = makeBus();
    auto s = playingSource({1.5f, 0.25f});
    s->addAudioOutputManager(bus);
    bus->redirectOutputTo(0, c.map0);
    bus->redirectOutputTo(1, c.map1);
    Buffers dev(c.deviceChannels, 128);
    // All 128 frames are reported even when both channels go nowhere: the count tells what was
    // processed, not what reached the device.
    EXPECT_EQ(bus->fillOutAudioBuffers(0, dev.array(), c.deviceChannels, 128, 48000.0f), 128u);
    EXPECT_TRUE(allEqual(dev.data[0], c.want0, 0, 128)) << c.map0 << "," << c.map1;
    EXPECT_TRUE(allEqual(dev.data[1], c.want1, 0, 128)) << c.map0 << "," << c.map1;
  }
}

TEST_F(OutputBus, TwoBusesAddUpAfterTheirOwnClip) {
  Ref<XAudioOutputManager> one = makeBus(0), two = makeBus(1);
  auto s = playingSource({1.5f, -3.0f});
  auto t = playingSource({0.5f, 0.5f});
  // s keeps the default, bus 0, and t moves to bus 1, so each bus has one source to mix.
  t->doSetExclusivePlayOnAudioBusID(1);
  s->addAudioOutputManager(one);
  t->addAudioOutputManager(two);
  // Both buses write into the same buffers, as they would within one device cycle, so the second
  // adds to the result of the first.
  Buffers dev(2, 64);
  one->fillOutAudioBuffers(0, dev.array(), 2, 64, 48000.0f);
  two->fillOutAudioBuffers(0, dev.array(), 2, 64, 48000.0f);
  // The sum may pass 1.0 because each bus clips only its own mix. Clipping the total would give
  // 1.0 here.
  EXPECT_TRUE(allEqual(dev.data[0], 1.5f, 0, 64));   // 1.0 + 0.5
  EXPECT_TRUE(allEqual(dev.data[1], -0.5f, 0, 64));  // -1.0 + 0.5
}

TEST_F(OutputBus, GainAndMonoApplyBeforeTheClipAndTheMeters) {
  Ref<XAudioOutputManager> bus = makeBus();
  auto s = playingSource({0.8f, 0.2f});
  s->addAudioOutputManager(bus);
  // Channel -1 stands for all channels, so both sides are halved: 0.8 to 0.4 and 0.2 to 0.1.
  bus->setChannelGain(-1, 0.5f);
  // The history is cleared after the gain change, since the check below wants the new gain on
  // every frame from 0 on.
  bus->cleanProcessorHistory();
  bus->setMonoMode(true);
  Buffers dev(2, 128);
  bus->fillOutAudioBuffers(0, dev.array(), 2, 128, 48000.0f);
  // (0.4 + 0.1) / 2 on both channels.
  EXPECT_TRUE(allEqual(dev.data[0], 0.25f, 0, 128));
  EXPECT_TRUE(allEqual(dev.data[1], 0.25f, 0, 128));
  EXPECT_NEAR(bus->meterPeakValue(1), 0.25, 1e-6);
}

TEST_F(OutputBus, RedirectClampsRefusesOutOfRangeAndAlwaysAnnounces) {
  Ref<XAudioOutputManager> bus = makeBus();
  auto log = makeRef<MessageLog>();
  bus->addReceiver(log);
  // Counts only the posts that carry this bus as their sender.
  PostCounter changed(kXAudioIOManagerIOChanged, bus.get());

  // A device channel that is too high is no error: 7 is clamped to 1, the last of the two outputs,
  // and the call returns 0.
  EXPECT_EQ(bus->redirectOutputTo(0, 7), 0);
  EXPECT_EQ(bus->outputRedirection(0), 1);
  EXPECT_EQ(bus->redirectOutputTo(1, -1), 0);
  EXPECT_EQ(bus->outputRedirection(1), -1);
  // The bus channel, unlike the device channel, is not clamped. Channel 2 does not exist on a
  // two-channel bus and gives -50.
  EXPECT_EQ(bus->redirectOutputTo(2, 0), -50);
  // Three calls give three messages and three posts, so the refused call is announced as well.
  // Receivers cannot take the message as proof that the map changed.
  EXPECT_EQ(log->count(kXRedirectIOCmd), 3);
  EXPECT_EQ(changed.count, 3);

  // A device without outputs forces -1.
  setChannels(2, 0);
  // The call still returns 0, so the caller must read the map to learn that channel 0 now goes
  // nowhere.
  EXPECT_EQ(bus->redirectOutputTo(0, 0), 0);
  EXPECT_EQ(bus->outputRedirection(0), -1);
}

TEST_F(OutputBus, ResetFollowsTheDeviceAndTheDefaultAssignment) {
  struct Case {
    bool useDefaults;
    int32_t left, right;
    uint32_t deviceOutputs;
    std::vector<int32_t> want;
  };
  // The defaults count only when the flag is set, and each side is clamped by itself: 3 and 5 on
  // four outputs become 3 and 3. With no outputs a reset gives 0 and 0, whereas redirectOutputTo
  // gives -1.
  const Case cases[] = {
      {false, 0, 1, 2, {0, 1}}, {false, 0, 1, 1, {0, 0}}, {false, 0, 1, 0, {0, 0}},
      {true, 1, 0, 2, {1, 0}},  {true, 3, 5, 4, {3, 3}},  {true, 0, 1, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    Ref<XAudioOutputManager> bus = makeBus();
    auto log = makeRef<MessageLog>();
    bus->addReceiver(log);
    // These settings belong to the driver class and outlive a case, so all three are set each time
    // round.
    XAudioDriver::setUseDefaultAssignedOutputs(c.useDefaults);
    XAudioDriver::setDefaultAssignedOutputL(c.left);
    XAudioDriver::setDefaultAssignedOutputR(c.right);
    setChannels(2, c.deviceOutputs);
    EXPECT_EQ(bus->resetIORedirection(), 0);
    EXPECT_EQ(mapOf(*bus), c.want) << c.useDefaults << " " << c.deviceOutputs;
    EXPECT_EQ(log->count(kXResetIOManagerCmd), 1);
  }
}

TEST_F(OutputBus, DeviceSwitchFromTheDriverResetsTheMap) {
  Ref<XAudioOutputManager> bus = makeBus();
  // Moves channel 0 off its default, otherwise a reset could not be seen.
  bus->redirectOutputTo(0, -1);
  auto stranger = makeRef<XController>();
  // The same notification from another sender must be ignored, so the -1 stays.
  NotificationCenter::defaultCenter().post(kXAudioDriverSwitchToDevice, stranger);
  EXPECT_EQ(bus->outputRedirection(0), -1);
  NotificationCenter::defaultCenter().post(kXAudioDriverSwitchToDevice, driver);
  EXPECT_EQ(bus->outputRedirection(0), 0);
}

TEST_F(OutputBus, SignInAndOutWithTheDriver) {
  Ref<XAudioOutputManager> bus = makeBus();
  EXPECT_EQ(bus->signInAudioDriver(), 0);
  // Signing in twice is allowed and must not list the bus a second time, hence the count of 1
  // below.
  EXPECT_EQ(bus->signInAudioDriver(), 0);
  EXPECT_TRUE(bus->signedToAudioDriver());
  ASSERT_EQ(driver->numOfAudioOutputManagers(), 1u);
  EXPECT_EQ(driver->audioOutputManager(0).get(), bus.get());
  EXPECT_EQ(bus->signOutAudioDriver(), 0);
  EXPECT_FALSE(bus->signedToAudioDriver());
  EXPECT_EQ(driver->numOfAudioOutputManagers(), 0u);

  // Signs in again so that dispose has a registration to undo. It must also switch the bus off and
  // let go of its sources.
  bus->signInAudioDriver();
  bus->dispose();
  EXPECT_FALSE(bus->isON());
  EXPECT_EQ(driver->numOfAudioOutputManagers(), 0u);
  EXPECT_TRUE(bus->audioGeneratorList().empty());

  // With no current driver, signing in fails with kCXErrNilP and the bus must not believe it is
  // signed in.
  XAudioDriver::setCurrentAudioDriver({});
  Ref<XAudioOutputManager> orphan = makeBus();
  EXPECT_EQ(orphan->signInAudioDriver(), kCXErrNilP);
  EXPECT_FALSE(orphan->signedToAudioDriver());
  // The current driver is shared state, so the fixture's own driver is put back before the test
  // ends.
  XAudioDriver::setCurrentAudioDriver(driver);
}

TEST_F(OutputBus, SavedSettingsHoldTheBusMap) {
  Ref<XAudioOutputManager> bus = makeBus();
  bus->redirectOutputTo(0, 1);
  bus->redirectOutputTo(1, -1);
  Ref<CfDictionary> dict = CfDictionary::make();
  bus->saveCurrentSettings(*dict);
  // The settings go into a dictionary of their own under this key, inside the one the caller
  // passes in.
  auto* mine = dynamic_cast<CfDictionary*>(dict->objectForKey("XAudioOutputManager"));
  ASSERT_TRUE(mine);
  auto* n = dynamic_cast<CfNumber*>(mine->objectForKey("numOfOutputChannels"));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->int64Value(), 2);
  auto* map = dynamic_cast<CfArray*>(mine->objectForKey("chRedirection"));
  ASSERT_TRUE(map);
  ASSERT_EQ(map->count(), 2u);
  EXPECT_EQ(dynamic_cast<CfNumber*>(map->objectAt(0))->int64Value(), 1);
  // Nowhere is stored as a plain -1, so a channel that was switched off stays distinct from
  // channel 0.
  EXPECT_EQ(dynamic_cast<CfNumber*>(map->objectAt(1))->int64Value(), -1);
}

TEST_F(OutputBus, RestoreWithAnAbsentDeviceGivesAOMiAndTheDefaultMap) {
  Ref<XAudioOutputManager> bus = makeBus();
  Ref<XError> error;
  // A dictionary with no entry for the bus returns false but sets no error, so a caller must not
  // read error on every false.
  EXPECT_FALSE(bus->restoreCurrentSettings(*CfDictionary::make(), &error));
  EXPECT_FALSE(error);

  // Starts from a map that is not the default, to show that the failed restore really puts the
  // default back.
  bus->redirectOutputTo(0, -1);
  Ref<CfDictionary> mine = CfDictionary::make();
  mine->setObject("outputModelUID", CfString::fromUTF8("no-such-model"));
  mine->setObject("outputDeviceName", CfString::fromUTF8("Studio Box"));
  // The saved map is swapped, 1 and 0. Ending up with 0 and 1 proves that it is not applied when
  // the device does not match.
  Ref<CfArray> map = CfArray::make();
  map->appendObject(CfNumber::fromInt64(1));
  map->appendObject(CfNumber::fromInt64(0));
  mine->setObject("chRedirection", map);
  Ref<CfDictionary> dict = CfDictionary::make();
  dict->setObject("XAudioOutputManager", mine);
  EXPECT_FALSE(bus->restoreCurrentSettings(*dict, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), FourCharCode("AOMi"));
  EXPECT_EQ(error->domain(), "com.BREV.app.ErrorDomain");
  EXPECT_EQ(error->localizedDescription(),
            "Sorry, it is not possible to restore the saved output device settings. The current audio device is not "
            "Studio Box");
  EXPECT_EQ(mapOf(*bus), (std::vector<int32_t>{0, 1}));

  // Without a saved name the text stands alone.
  mine->removeObjectForKey("outputDeviceName");
  EXPECT_FALSE(bus->restoreCurrentSettings(*dict, &error));
  EXPECT_EQ(error->localizedDescription(), "Sorry, it is not possible to restore the saved output device settings.");
}

TEST_F(OutputBus, ProjectRestoreRoundTrip) {
  Ref<XAudioOutputManager> bus = makeBus(0, 8);
  // Muted differs from a new bus's state, so finding it on the other bus shows that it came from
  // the project.
  bus->setMuted(true);
  Ref<CfDictionary> project = CfDictionary::make();
  ASSERT_TRUE(bus->prepareProjectRestore(*project, nullptr));
  auto* mine = dynamic_cast<CfDictionary*>(project->objectForKey("XAudioOutputManager"));
  ASSERT_TRUE(mine);
  // The bus's entry is split by class: its own part sits under the same name once more, next to
  // the XAudioGenerator part.
  EXPECT_TRUE(mine->objectForKey("XAudioOutputManager"));
  EXPECT_TRUE(mine->objectForKey("XAudioGenerator"));

  Ref<XAudioOutputManager> other = makeBus(0, 8);
  // Set to the opposite of what is expected after the restore, so a restore that skipped the sends
  // would be noticed.
  other->audioSendsManager()->setAllowRealTimeFXs(false);
  Ref<XError> error;
  // The saved device is not listed here, so the settings part fails.
  EXPECT_FALSE(other->projectRestore(*project, &error));
  // A false result does not mean nothing happened: mute and the sends state are restored although
  // the device settings failed.
  EXPECT_TRUE(other->muted());
  EXPECT_TRUE(other->audioSendsManager()->allowRealTimeFXs());
  ASSERT_TRUE(error);

  SystemLogCapture log;
  // An empty project fails too. The error pointer may be null, and the failure is then still found
  // in the log.
  EXPECT_FALSE(other->projectRestore(*CfDictionary::make(), nullptr));
  EXPECT_TRUE(hasLine(log, "[XAudioOutputManager projectRestore] failed"));
}

// The input manager: the alternating writer and reader, the channel map,
// sign-in, saved settings; and writer and reader on two threads at once.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "IOManagerTestSupport.h"
#include "core/XError.h"
#include "engine/XAudioInputManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"

using enginetest::MessageLog;
using iotest::allEqual;
using iotest::Buffers;
using iotest::PostCounter;

namespace {

// Fixture for the manager tests, on top of a driver that has no real device. setChannels must run
// before signedIn when a test needs other counts than 2 in and 2 out, because signing in takes its
// sizes from the driver.
class InputManager : public iotest::DriverFixture {
protected:
  Ref<XAudioInputManager> signedIn(uint32_t channels = 2) {
    auto m = makeRef<XAudioInputManager>(channels);
    EXPECT_EQ(m->signInAudioDriver(), 0);
    return m;
  }
  // Writes one block with every sample of channel c equal to base + c.
  static void write(XAudioInputManager& m, uint64_t position, float base, uint32_t channels = 2,
                    uint32_t frames = 256) {
    // Different values per channel make a swapped or wrongly mapped channel visible in the
    // reader's output.
    Buffers in(channels, frames);
    for (uint32_t c = 0; c < channels; ++c) std::fill(in.data[c].begin(), in.data[c].end(), base + float(c));
    // A result of 0 means no error, not that the block was stored: a write at a repeated position
    // is ignored and returns 0 as well.
    EXPECT_EQ(m.fillInAudioBuffers(position, in.array(), channels, frames), 0);
  }
};

// Builds saved settings in the layout saveCurrentSettings writes: the entries sit in an inner
// dictionary under the manager's own key.
Ref<CfDictionary> settings(std::initializer_list<std::pair<const char*, CfRef>> entries) {
  Ref<CfDictionary> mine = CfDictionary::make();
  for (const auto& [k, v] : entries) mine->setObject(k, v);
  Ref<CfDictionary> dict = CfDictionary::make();
  dict->setObject("XAudioInputManager", mine);
  return dict;
}

Ref<CfArray> intArray(std::initializer_list<int64_t> values) {
  Ref<CfArray> a = CfArray::make();
  for (int64_t v : values) a->appendObject(CfNumber::fromInt64(v));
  return a;
}

}  // namespace

TEST_F(InputManager, SignInAllocatesForTheDeviceAndSwitchesOn) {
  // Four device inputs against a manager made for two: signing in replaces the constructor's count
  // with the device's.
  setChannels(4, 2);
  auto m = makeRef<XAudioInputManager>(2);
  auto log = makeRef<MessageLog>();
  m->addReceiver(log);
  EXPECT_EQ(m->signInAudioDriver(), 0);
  EXPECT_TRUE(m->signedToAudioDriver());
  EXPECT_TRUE(m->isON());
  EXPECT_EQ(m->inputNumOfChannels(), 4u);
  EXPECT_EQ(m->inputAudioBufferSize(), 8192u);
  EXPECT_EQ(m->numOfChannelMapEntries(), 4u);
  // Read ID 0 stands for no block written yet. The written blocks use the IDs 1 and 2.
  EXPECT_EQ(m->currInputBufferToReadID(), 0u);
  EXPECT_EQ(driver->numOfAudioInputManagers(), 1u);
  EXPECT_EQ(log->count(kXResetIOManagerCmd), 1);

  EXPECT_EQ(m->signOutAudioDriver(), 0);
  EXPECT_FALSE(m->isON());
  EXPECT_FALSE(m->signedToAudioDriver());
  EXPECT_EQ(driver->numOfAudioInputManagers(), 0u);
  // The log was not cleared, so this is one reset message from signing in and one from signing
  // out.
  EXPECT_EQ(log->count(kXResetIOManagerCmd), 2);
}

TEST_F(InputManager, NoInputChannelsMeansTwoSilentEntriesAndNothingRead) {
  // Zero inputs are allowed: sign-in succeeds with no buffer, and the map keeps two entries rather
  // than none.
  setChannels(0, 2);
  auto m = signedIn();
  EXPECT_EQ(m->inputNumOfChannels(), 0u);
  EXPECT_EQ(m->inputAudioBufferSize(), 0u);
  EXPECT_EQ(m->numOfChannelMapEntries(), 2u);
  Buffers in(2, 64, 1.0f), out(2, 64, 7.0f);
  // The write is accepted without an error although there is nowhere to put it. The read then
  // returns 0 and leaves the 7s in place.
  EXPECT_EQ(m->fillInAudioBuffers(0, in.array(), 2, 64), 0);
  EXPECT_EQ(m->fillOutAudioBuffers(0, out.array(), 2, 64, 48000.0f), 0u);
  EXPECT_TRUE(allEqual(out.data[0], 7.0f, 0, 64));
}

TEST_F(InputManager, ReaderBeforeTheFirstWriteGivesNothing) {
  auto m = signedIn();
  Buffers out(2, 256, 7.0f);
  // The reader does not clear the buffers when it has nothing to give, so a caller has to go by
  // the returned count.
  EXPECT_EQ(m->fillOutAudioBuffers(0, out.array(), 2, 256, 48000.0f), 0u);
  EXPECT_TRUE(allEqual(out.data[0], 7.0f, 0, 256));
  EXPECT_TRUE(allEqual(out.data[1], 7.0f, 0, 256));
}

TEST_F(InputManager, WritesAlternateAndTheReaderGetsTheLatestBlock) {
  auto m = signedIn();
  // One write and the state expected right after it: which block the reader is sent to, and what
  // it finds there.
  struct Step {
    uint64_t position;
    float base;
    uint32_t readID;
    float expect;  // channel 0 after the step
  };
  // The first block is at position 0; a repeated position is ignored.
  const Step steps[] = {{0, 0.1f, 1, 0.1f}, {512, 0.2f, 2, 0.2f}, {512, 0.9f, 2, 0.2f}, {1024, 0.3f, 1, 0.3f}};
  for (const Step& s : steps) {
    write(*m, s.position, s.base);
    // The ID goes 1, 2, 2, 1. The third write repeats position 512, so it neither switches blocks
    // nor replaces 0.2 with 0.9. Position 0 still counts as new for the first write.
    EXPECT_EQ(m->currInputBufferToReadID(), s.readID) << s.position;
    EXPECT_EQ(m->currentInputPosition(), s.position);
    Buffers out(2, 256);
    ASSERT_EQ(m->fillOutAudioBuffers(s.position, out.array(), 2, 256, 48000.0f), 256u);
    EXPECT_TRUE(allEqual(out.data[0], s.expect, 0, 256)) << s.position;
    EXPECT_TRUE(allEqual(out.data[1], s.expect + 1.0f, 0, 256)) << s.position;
  }
}

TEST_F(InputManager, MapSelectsDeviceChannelsAndNegativeGivesSilence) {
  setChannels(3, 2);
  auto m = signedIn();
  // One write serves all the cases, because the map is applied when reading. A redirect therefore
  // takes effect on a block that is already stored.
  write(*m, 0, 0.5f, 3);  // device channels hold 0.5, 1.5, 2.5
  struct Case {
    int32_t map0, map1;
    float want0, want1;
  };
  // The index is the reader's channel and the value the device channel. For {2, 0} the reader's
  // first channel gets device channel 2, which holds 2.5, and its second gets device channel 0
  // with 0.5.
  const Case cases[] = {{0, 1, 0.5f, 1.5f}, {2, 0, 2.5f, 0.5f}, {0, -1, 0.5f, 0.0f}, {-5, 2, 0.0f, 2.5f}};
  for (const Case& c : cases) {
    ASSERT_EQ(m->redirectInputTo(0, c.map0), 0);
    ASSERT_EQ(m->redirectInputTo(1, c.map1), 0);
    // Starting at 7 tells written silence from an untouched buffer: a negative entry has to
    // produce real zeros.
    Buffers out(2, 128, 7.0f);
    EXPECT_EQ(m->fillOutAudioBuffers(0, out.array(), 2, 128, 48000.0f), 128u);
    EXPECT_TRUE(allEqual(out.data[0], c.want0, 0, 128)) << c.map0;
    EXPECT_TRUE(allEqual(out.data[1], c.want1, 0, 128)) << c.map1;
  }
}

TEST_F(InputManager, OneDeviceChannelLeavesTheSecondReaderChannelAlone) {
  setChannels(1, 2);
  auto m = signedIn(2);
  write(*m, 0, 0.25f, 1);
  Buffers out(2, 64, 7.0f);
  EXPECT_EQ(m->fillOutAudioBuffers(0, out.array(), 2, 64, 48000.0f), 64u);
  EXPECT_TRUE(allEqual(out.data[0], 0.25f, 0, 64));
  // This differs from a negative map entry: a reader channel beyond the device's single channel is
  // not written at all, although 64 frames are reported.
  EXPECT_TRUE(allEqual(out.data[1], 7.0f, 0, 64));
}

TEST_F(InputManager, TooManyFramesAreCutTo8192AndLogged) {
  auto m = signedIn();
  // The capture has to exist before the fills, or a message about the cut could be missed.
  SystemLogCapture log;
  write(*m, 0, 0.5f, 2, 9000);
  Buffers out(2, 9000, 7.0f);
  // 9000 frames are asked for and 8192 delivered, so the last 808 samples of the buffer keep their
  // 7.
  EXPECT_EQ(m->fillOutAudioBuffers(0, out.array(), 2, 9000, 48000.0f), 8192u);
  EXPECT_TRUE(allEqual(out.data[0], 0.5f, 0, 8192));
  EXPECT_TRUE(allEqual(out.data[0], 7.0f, 8192, 9000));
  // The poll comes before the search, so that a message held back during the fill has had its
  // chance to reach the log.
  m->doTimePoll(0);
  bool found = false;
  for (const auto& l : log.lines())
    found |= l.find("ERROR in [XAudioInputManager fillOutAudioBuffers]: TOO MANY FRAMES") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST_F(InputManager, RedirectRefusesChannelsTheDeviceLacksAndAlwaysAnnounces) {
  auto m = signedIn();
  auto log = makeRef<MessageLog>();
  m->addReceiver(log);
  // Set up before the first redirect and tied to this manager as the sender, so posts from other
  // managers would not count.
  PostCounter changed(kXAudioIOManagerIOChanged, m.get());
  // The device has channels 0 and 1, so 2 is refused and the entry keeps its old value.
  EXPECT_EQ(m->redirectInputTo(0, 2), -50);
  EXPECT_EQ(m->inputRedirection(0), 0);
  // Here it is the reader's channel that does not exist, which gives the same error.
  EXPECT_EQ(m->redirectInputTo(2, 0), -50);
  EXPECT_EQ(m->redirectInputTo(1, -1), 0);
  EXPECT_EQ(m->inputRedirection(1), -1);
  // Asking for an entry outside the map returns -1, the same value as a channel set to silence.
  EXPECT_EQ(m->inputRedirection(5), -1);
  // Three announcements for three calls, two of them refused: listeners cannot take the message as
  // proof that the map changed.
  EXPECT_EQ(log->count(kXRedirectIOCmd), 3);
  EXPECT_EQ(changed.count, 3);
}

TEST_F(InputManager, ResetMapsToTheDeviceAndClearsTheBlocks) {
  auto m = signedIn();
  write(*m, 0, 0.5f);
  // Both entries are moved away from their defaults first, so that the reset has something to
  // undo.
  m->redirectInputTo(0, 1);
  m->redirectInputTo(1, -1);
  auto log = makeRef<MessageLog>();
  m->addReceiver(log);
  EXPECT_EQ(m->resetIORedirection(), 0);
  EXPECT_EQ(m->inputRedirection(0), 0);
  EXPECT_EQ(m->inputRedirection(1), 1);
  EXPECT_EQ(log->count(kXResetIOManagerCmd), 1);
  Buffers out(2, 64, 7.0f);
  m->fillOutAudioBuffers(0, out.array(), 2, 64, 48000.0f);
  // The 7s were overwritten with zeros: after a reset the reader still delivers a block, but the
  // 0.5 written before is gone.
  EXPECT_TRUE(allEqual(out.data[0], 0.0f, 0, 64));
}

TEST_F(InputManager, DeviceSwitchFromTheDriverSignsInAgainForTheNewDevice) {
  auto m = signedIn();
  // Changing the driver's channel count alone does not reach the manager. It keeps 2 channels
  // until the driver itself posts the switch.
  setChannels(6, 2);
  auto stranger = makeRef<XController>();
  // The same notification from another sender must be ignored.
  NotificationCenter::defaultCenter().post(kXAudioDriverSwitchToDevice, stranger);
  EXPECT_EQ(m->inputNumOfChannels(), 2u);
  NotificationCenter::defaultCenter().post(kXAudioDriverSwitchToDevice, driver);
  EXPECT_EQ(m->inputNumOfChannels(), 6u);
  EXPECT_TRUE(m->signedToAudioDriver());
  // Signing in again must not leave a second registration with the driver.
  EXPECT_EQ(driver->numOfAudioInputManagers(), 1u);
}

TEST_F(InputManager, SavedSettingsCarryVersion509AndTheMap) {
  auto m = signedIn();
  m->redirectInputTo(0, 1);
  Ref<CfDictionary> dict = CfDictionary::make();
  m->saveCurrentSettings(*dict);
  auto* mine = dynamic_cast<CfDictionary*>(dict->objectForKey("XAudioInputManager"));
  ASSERT_TRUE(mine);
  EXPECT_EQ(dynamic_cast<CfNumber*>(mine->objectForKey("Version"))->int64Value(), 509);
  EXPECT_EQ(dynamic_cast<CfNumber*>(mine->objectForKey("numOfInputChannels"))->int64Value(), 2);
  EXPECT_TRUE(mine->objectForKey("inputAudioDeviceID"));
  auto* map = dynamic_cast<CfArray*>(mine->objectForKey("chRedirection"));
  ASSERT_TRUE(map);
  ASSERT_EQ(map->count(), 2u);
  // The redirect set entry 0 to 1, and entry 1 still has its default of 1, so the saved map is {1,
  // 1}.
  EXPECT_EQ(dynamic_cast<CfNumber*>(map->objectAt(0))->int64Value(), 1);
  EXPECT_EQ(dynamic_cast<CfNumber*>(map->objectAt(1))->int64Value(), 1);
}

TEST_F(InputManager, RestoreByVersionAndDevice) {
  auto m = signedIn();
  Ref<XError> error;
  // Settings without an entry for this manager are refused without an error object, unlike a
  // device mismatch.
  EXPECT_FALSE(m->restoreCurrentSettings(*CfDictionary::make(), &error));
  EXPECT_FALSE(error);

  // Version 509 naming a model that is not connected: refused, map kept.
  m->redirectInputTo(0, 1);
  // The saved map differs from the current one, so the check of entry 0 below would notice if it
  // were applied.
  auto v509 = settings({{"Version", CfNumber::fromInt64(509)},
                        {"inputModelUID", CfString::fromUTF8("no-such-model")},
                        {"deviceName", CfString::fromUTF8("Field Rec")},
                        {"chRedirection", intArray({-1, 0})}});
  EXPECT_FALSE(m->restoreCurrentSettings(*v509, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), FourCharCode("AIMi"));
  EXPECT_EQ(error->localizedDescription(),
            "Sorry, it is not possible to restore the saved input device settings. The current audio device is not "
            "Field Rec");
  EXPECT_EQ(m->inputRedirection(0), 1);

  // Older settings from another device: the map is reset and the name dropped.
  auto foreign = settings({{"inputAudioDeviceID", CfNumber::fromInt64(driver->inputAudioDeviceID() + 77)},
                           {"deviceName", CfString::fromUTF8("Field Rec")},
                           {"chRedirection", intArray({-1, 0})}});
  // Cleared so that the next check sees the error of the next call and not the one left from
  // before.
  error = {};
  // The offset of 77 makes the saved device ID differ from the driver's. Unlike the version 509
  // case, this refusal changes the map: entry 0 goes from 1 back to 0.
  EXPECT_FALSE(m->restoreCurrentSettings(*foreign, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->localizedDescription(), "Sorry, it is not possible to restore the saved input device settings.");
  EXPECT_EQ(m->inputRedirection(0), 0);

  // Older settings from this device: replayed as they stand.
  auto same = settings({{"inputAudioDeviceID", CfNumber::fromInt64(driver->inputAudioDeviceID())},
                        {"chRedirection", intArray({-1, 0})}});
  // The error argument may be null, both on success and on refusal.
  EXPECT_TRUE(m->restoreCurrentSettings(*same, nullptr));
  EXPECT_EQ(m->inputRedirection(0), -1);
  EXPECT_EQ(m->inputRedirection(1), 0);

  // A damaged map is refused without touching the map.
  auto damaged = settings({{"inputAudioDeviceID", CfNumber::fromInt64(driver->inputAudioDeviceID())},
                           {"chRedirection", CfString::fromUTF8("0,1")}});
  EXPECT_FALSE(m->restoreCurrentSettings(*damaged, nullptr));
  // Entry 0 still holds the -1 restored in the step before, so these steps depend on their order.
  EXPECT_EQ(m->inputRedirection(0), -1);
}

// The writer fills block after block while the reader copies as fast as it can. A block must reach
// the reader whole, never as a mix of two writes.
TEST_F(InputManager, WriterAndReaderOnTwoThreadsNeverTearABlock) {
  auto m = signedIn();
  constexpr uint32_t kFrames = 2048;
  constexpr int kBlocks = 3000;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    Buffers in(2, kFrames);
    for (int b = 1; b <= kBlocks; ++b) {
      // Both channels of a block carry the block's number, so one differing sample shows a mix.
      // Whole numbers up to 3000 are exact in a float and can be compared directly.
      for (auto& ch : in.data) std::fill(ch.begin(), ch.end(), float(b));
      // The positions are all different, so no write is skipped as a repeat.
      m->fillInAudioBuffers(uint64_t(b) * kFrames, in.array(), 2, kFrames);
    }
    // Set only after the last write, which ends the reader's loop.
    done = true;
  });
  Buffers out(2, kFrames);
  int torn = 0, reads = 0;
  while (!done.load()) {
    // Until the first block is written the reader gets 0 frames, and such a round is not counted
    // as a read.
    if (m->fillOutAudioBuffers(0, out.array(), 2, kFrames, 48000.0f) == 0) continue;
    ++reads;
    const float first = out.data[0][0];
    for (const auto& ch : out.data)
      for (float v : ch) torn += v != first;
  }
  writer.join();
  // With the writer joined, the last block must be the one that is read, so its samples equal
  // 3000.
  ASSERT_EQ(m->fillOutAudioBuffers(0, out.array(), 2, kFrames, 48000.0f), kFrames);
  EXPECT_TRUE(allEqual(out.data[1], float(kBlocks), 0, kFrames));
  EXPECT_EQ(torn, 0) << "over " << reads << " reads during the writes";
}

/*
 * Checks the state a single sound source keeps and how it announces changes: gains and pan, bus
 * flags, position, title and its archived form. MessageLog receivers count the messages, so a test
 * can tell a real change from a refused or needless one, which stays silent. Position messages
 * take a separate path through the time poll broadcaster. The archive tests send a source through
 * the keyed archiver and back, once intact and once with a forged channel count.
 */
#include <gtest/gtest.h>

#include "SourceTestSupport.h"
#include "core/CXException.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "project/XAudioDocsListController.h"

using enginetest::MessageLog;

TEST(SoundSource, NewSourceStartsOffOnBusZeroWithUnityGains) {
  auto s = makeRef<XAudioGenerator>(2);
  EXPECT_FALSE(s->isON());
  EXPECT_EQ(s->playbackPosition(), 0u);
  EXPECT_EQ(s->title()->toUTF8(), "AudioGenerator");
  EXPECT_FLOAT_EQ(s->bpmTempo(), 120.0f);
  ASSERT_EQ(s->numOfBusIDs(), 5u);
  // Only bus 0 is on among the five flags, so a new source is heard on the first bus alone.
  for (uint32_t b = 0; b < 5; ++b) EXPECT_EQ(s->mustPlayOnAudioBusID(b), b == 0);
  EXPECT_FLOAT_EQ(s->channelGain(0), 1.0f);
  EXPECT_FLOAT_EQ(s->channelGain(1), 1.0f);
  EXPECT_EQ(s->audioBufferSize(), 8192u);
  EXPECT_EQ(s->xSampleGiverLastOffsetValue(), kXSampleGiverNoOffset);
  EXPECT_NE(makeRef<XAudioGenerator>(2)->uniqueID(), s->uniqueID());
}

TEST(SoundSource, ChannelGainAllChannelsAndOutOfRange) {
  auto s = makeRef<XAudioGenerator>(2);
  auto log = makeRef<MessageLog>();
  s->addReceiver(log);
  EXPECT_EQ(s->setChannelGain(-1, 0.3f), 0);
  // Setting all channels at once with -1 sends one message, not one for each channel.
  EXPECT_EQ(log->count(kXAudioGeneratorChannelGainChanged), 1);
  EXPECT_FLOAT_EQ(s->channelGain(0), 0.3f);
  EXPECT_FLOAT_EQ(s->channelGain(1), 0.3f);
  // Channel 2 is out of range for a stereo source. The call is refused, the gains stay at 0.3 and
  // no message goes out.
  EXPECT_EQ(s->setChannelGain(2, 0.9f), kCXErrParam);
  EXPECT_EQ(s->setChannelPhaseInverted(2, true), kCXErrParam);
  EXPECT_FLOAT_EQ(s->channelGain(1), 0.3f);
  EXPECT_EQ(log->count(kXAudioGeneratorChannelGainChanged), 1);
  s->reset();
  EXPECT_FLOAT_EQ(s->channelGain(0), 1.0f);
  EXPECT_FLOAT_EQ(s->channelGain(1), 1.0f);
}

TEST(SoundSource, PanLaw) {
  struct Case {
    float pan, gain, left, right;
  };
  // Pan only lowers the side it moves away from. Pan 0.5 with gain 0.8 leaves the right at 0.8 and
  // scales the left by 1 - 0.5 to 0.4. Pan 2.0 is clamped to 1.0, which silences the left.
  const Case cases[] = {{0.0f, 0.8f, 0.8f, 0.8f},
                        {0.5f, 0.8f, 0.4f, 0.8f},
                        {-0.5f, 0.5f, 0.5f, 0.25f},
                        {2.0f, 0.8f, 0.0f, 0.8f},
                        {-1.0f, 1.0f, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    auto s = makeRef<XAudioGenerator>(2);
    s->setPanpot(c.pan);
    s->setGain(c.gain);
    EXPECT_FLOAT_EQ(s->channelGain(0), c.left) << c.pan;
    EXPECT_FLOAT_EQ(s->channelGain(1), c.right) << c.pan;
    // The gain is read back from the louder side, so panning does not make it look lower: 0.4 and
    // 0.8 still read as 0.8.
    EXPECT_FLOAT_EQ(s->gain(), c.gain) << c.pan;
    EXPECT_FLOAT_EQ(s->panpot(), std::clamp(c.pan, -1.0f, 1.0f));
  }
  auto six = makeRef<XAudioGenerator>(6);
  six->setGain(0.5f);
  // With six channels the gain is still written to each of them. Only reading it back is
  // unsupported.
  for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(six->channelGain(c), 0.5f);
  EXPECT_FLOAT_EQ(six->gain(), 1.0f);  // unsupported count: logged, 1.0
}

TEST(SoundSource, BusFlags) {
  auto s = makeRef<XAudioGenerator>(2);
  auto log = makeRef<MessageLog>();
  s->addReceiver(log);
  EXPECT_EQ(s->doSetPlayOnAudioBusID(0, true), 0);
  // Bus 0 was on already, so the call succeeds without a message.
  EXPECT_EQ(log->count(kXAudioPlayOnAudioBusID), 0);
  // Valid bus IDs run from 0 to 4, so 5 is refused and the message count below does not include
  // it.
  EXPECT_EQ(s->doSetPlayOnAudioBusID(5, true), kCXErrAsrt);
  EXPECT_EQ(s->doSetPlayOnAudioBusID(2, true), 0);
  EXPECT_EQ(log->count(kXAudioPlayOnAudioBusID), 1);
  EXPECT_TRUE(s->isThereOtherAudioBusIDThanThisON(0));
  EXPECT_EQ(s->doSetExclusivePlayOnAudioBusID(3), 0);
  // The exclusive call turns buses 0 and 2 off and bus 3 on, but sends a single message for the
  // whole change.
  EXPECT_EQ(log->count(kXAudioPlayOnAudioBusID), 2);
  for (uint32_t b = 0; b < 5; ++b) EXPECT_EQ(s->mustPlayOnAudioBusID(b), b == 3);
  EXPECT_FALSE(s->isThereOtherAudioBusIDThanThisON(3));
}

TEST(SoundSource, PositionMessagesGoToTheTimePollControllerOnly) {
  auto s = makeRef<XAudioGenerator>(2);
  auto own = makeRef<MessageLog>();
  auto poll = makeRef<MessageLog>();
  s->addReceiver(own);
  s->timePollerBrodcaster()->addReceiver(poll);
  s->setPlaybackPosition(1234);
  // setPlaybackPosition sends its message at once, without waiting for a poll.
  EXPECT_EQ(poll->count(kXAudioGeneratorCurrentPositionChanged), 1);
  EXPECT_EQ(own->count(kXAudioGeneratorCurrentPositionChanged), 0);
  s->doTimePoll(0);
  // The position has not moved since the last message, so this poll adds nothing.
  EXPECT_EQ(poll->count(kXAudioGeneratorCurrentPositionChanged), 1);
  s->setCurrentPosition(2000);
  s->doTimePoll(0);
  // By the end of this poll the move to 2000 has been announced exactly once.
  EXPECT_EQ(poll->count(kXAudioGeneratorCurrentPositionChanged), 2);
  EXPECT_EQ(s->playbackPosition(), 2000u);
}

namespace {
// Stands for a documents list that turns down each new name.
class RefusingList : public XAudioDocsListController {
public:
  bool renameItemByAudioGenerator(XAudioGenerator*, const Ref<CfString>&) override { return false; }
};
}  // namespace

TEST(SoundSource, RenameRefusedByDocumentsListChangesNothing) {
  auto s = makeRef<XAudioGenerator>(2);
  auto list = makeRef<RefusingList>();
  s->setDocsListController(list);
  // The list is asked before anything is changed, so a refusal leaves both the title and the
  // edited flag alone.
  EXPECT_FALSE(s->rename(CfString::fromUTF8("Drums")));
  EXPECT_EQ(s->title()->toUTF8(), "AudioGenerator");
  EXPECT_FALSE(s->edited());
  // Without a list there is nobody to refuse, and the same rename goes through and marks the
  // source as edited.
  s->setDocsListController({});
  EXPECT_TRUE(s->rename(CfString::fromUTF8("Drums")));
  EXPECT_EQ(s->title()->toUTF8(), "Drums");
  EXPECT_TRUE(s->edited());
}

TEST(SoundSourceArchive, RoundTripRestoresStateWithNewIdentity) {
  // The unarchiver builds objects by class name, so the class has to be registered before the data
  // is read back.
  XAudioGenerator::registerArchiveClass();
  auto s = makeRef<XAudioGenerator>(2);
  s->setChannelGain(0, 0.25f);
  s->setChannelGain(1, 0.75f);
  s->setChannelPhaseInverted(1, true);
  // The values set here differ from those of a new source, so a field missing from the archive
  // would come back as its default and be caught.
  s->doSetExclusivePlayOnAudioBusID(4);
  s->setMuted(true);
  s->setMonoMode(true);
  s->setSoloMode(true);
  s->setIsON(true);
  s->setPlaybackPosition(4410);
  std::string err;
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(s, &err);
  ASSERT_FALSE(bytes.empty()) << err;
  auto back = refCast<XAudioGenerator>(KeyedUnarchiver::unarchive(bytes, {XAudioGenerator::kClassName}, nullptr));
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->channelGain(0), 0.25f);
  EXPECT_FLOAT_EQ(back->channelGain(1), 0.75f);
  EXPECT_FALSE(back->channelPhaseInverted(0));
  EXPECT_TRUE(back->channelPhaseInverted(1));
  for (uint32_t b = 0; b < 5; ++b) EXPECT_EQ(back->mustPlayOnAudioBusID(b), b == 4);
  EXPECT_TRUE(back->muted());
  EXPECT_TRUE(back->monoMode());
  EXPECT_TRUE(back->soloMode());
  EXPECT_TRUE(back->isON());
  EXPECT_EQ(back->playbackPosition(), 4410u);
  // The identity is not carried over, so a restored copy can live next to its original without
  // sharing an ID.
  EXPECT_NE(back->uniqueID(), s->uniqueID());
}

namespace {
// Archives a source whose channel count is replaced.
class ForgedCount : public XAudioGenerator {
public:
  // The object itself is a sound stereo source. Only the number written to the archive is bad.
  explicit ForgedCount(int32_t count) : XAudioGenerator(2), count_(count) {}
  // Archived under the base's name, so reading it back runs the real XAudioGenerator decoding.
  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override {
    XAudioGenerator::encodeWithCoder(coder);
    // Has to follow the base's encoding, so that this value replaces the true count stored under
    // the same key.
    coder.encodeInt32("numOfChannels", count_);
  }

private:
  int32_t count_;
};
}  // namespace

TEST(SoundSourceArchive, DamagedChannelCountFailsTheItem) {
  XAudioGenerator::registerArchiveClass();
  // Covers zero, a negative count and one far too large. Each must yield no object at all instead
  // of a source with a damaged layout.
  for (int32_t count : {0, -3, 100000}) {
    auto forged = makeRef<ForgedCount>(count);
    std::vector<uint8_t> bytes = KeyedArchiver::archivedData(forged);
    ASSERT_FALSE(bytes.empty());
    EXPECT_FALSE(KeyedUnarchiver::unarchive(bytes, {XAudioGenerator::kClassName}, nullptr)) << count;
  }
}

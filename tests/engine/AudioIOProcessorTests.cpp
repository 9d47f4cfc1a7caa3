/*
 * Drives the audio processor through its commands, direct setters, sample-giver chain, archive,
 * undo state and MIDI input, then checks the static mix-mode functions on plain buffers. The
 * fixture gives each of its tests a fresh two-channel processor, so a test starts from neutral
 * values, but inside a test the steps build on one another and their order matters. Processors
 * that need a latency, a speed ratio or a MIDI message count use a small subclass with fixed
 * answers. The shared MIDI client outlives a single test, so teardown clears it after disposing of
 * the processor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/CXException.h"
#include "engine/XAudioIOProcessor.h"
#include "engine/XSetGainMsg.h"
#include "midi/XMIDIClient.h"
#include "midi/XMIDIInPort.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

// A processor with a latency and a speed ratio, counting MIDI messages.
class TestProcessor : public XAudioIOProcessor {
public:
  // framesFor512 is the answer for a request of 512 frames: 512 means normal speed, 1024 means two
  // frames for each one asked.
  TestProcessor(uint32_t latency, uint64_t framesFor512) : latency_(latency), framesFor512_(framesFor512) {}
  uint32_t IOLatency() const override { return latency_; }
  // Multiplying before the integer division keeps small requests exact: 100 * 1024 / 512 is 200,
  // while 100 / 512 first would give 0.
  uint64_t numOfFramesToGive(uint64_t framesOut) const override { return framesOut * framesFor512_ / 512; }
  // Counts only MIDI event messages; other messages are accepted with 0 and leave the counter
  // alone.
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef&) override {
    if (message == kXMIDIEventMsg) ++midiMessages;
    return 0;
  }
  int midiMessages = 0;

private:
  uint32_t latency_;
  uint64_t framesFor512_;
};

Ref<XSetGainMsg> gainMsg(int32_t channel, float gain) { return makeRef<XSetGainMsg>(channel, gain); }

class AudioIOProcessorTest : public ::testing::Test {
protected:
  void SetUp() override { p_ = makeRef<XAudioIOProcessor>(2); }
  // Disposal comes first, while the client a test may have installed is still set. Without the
  // reset, the check that signing in works with no client would depend on which test ran before
  // it.
  void TearDown() override {
    p_->dispose();
    XMIDIClient::setSharedMIDIClient({});
  }
  Ref<XAudioIOProcessor> p_;
};

TEST_F(AudioIOProcessorTest, StartsNeutral) {
  EXPECT_EQ(p_->numOfInputGains(), 2u);
  EXPECT_EQ(p_->inputChannelGain(0), 1.0f);
  EXPECT_EQ(p_->inputChannelGain(1), 1.0f);
  // An index outside 0..1 reads as gain 0 instead of failing.
  EXPECT_EQ(p_->inputChannelGain(2), 0.0f);
  EXPECT_EQ(p_->inputChannelGain(-1), 0.0f);
  EXPECT_EQ(p_->efxBalance(), 1.0f);
  EXPECT_FALSE(p_->efxBypass());
  EXPECT_FALSE(p_->busyDuringOfflineProcessing());
  EXPECT_TRUE(p_->mustCompensateLatency());
  EXPECT_FALSE(p_->isItSignedToMIDIIn());
  // Channels count from 0, so 16 lies just past the real channels 0..15; a port left at this value
  // accepts a message on any of those the tests send.
  EXPECT_EQ(p_->midiInChannel(), 16);
  EXPECT_EQ(p_->midiDeviceIndex(), 0);
  EXPECT_EQ(p_->defaultMidiChannel(), 16);
  EXPECT_EQ(p_->IORatio(), 1.0);
  EXPECT_EQ(p_->XSampleGiverNumOfRequiredFrames(p_.get()), 0u);
  EXPECT_FALSE(p_->sampleGiver());
  EXPECT_FALSE(p_->hasIOLatencyDelay());
  EXPECT_FALSE(p_->willProcessAudioBuffers()) << "a new source is off";
  // Processing needs both conditions: the source is on and the effect is not bypassed.
  p_->setIsON(true);
  EXPECT_TRUE(p_->willProcessAudioBuffers());
  p_->setEfxBypass(true);
  EXPECT_FALSE(p_->willProcessAudioBuffers());
}

TEST_F(AudioIOProcessorTest, SetInputGainCommand) {
  struct Case {
    int32_t channel;
    float gain;
    OSStatus status;
    float g0, g1;
  };
  // The rows run in order on one processor, and g0 and g1 are the gains after each. Channel -1
  // sets both to 0.5, channel 1 then changes only the second, channel 2 is out of range and leaves
  // 0.5 and 0.25 in place, and channel 0 finally silences the first.
  const Case cases[] = {
      {-1, 0.5f, 0, 0.5f, 0.5f},
      {1, 0.25f, 0, 0.5f, 0.25f},
      {2, 0.9f, kCXErrParam, 0.5f, 0.25f},
      {0, 0.0f, 0, 0.0f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    EXPECT_EQ(p_->doCommand(kXAudioIOProcessorSetInputGainCmd, gainMsg(c.channel, c.gain)), c.status);
    EXPECT_EQ(p_->inputChannelGain(0), c.g0);
    EXPECT_EQ(p_->inputChannelGain(1), c.g1);
  }
  // A direct call with null reports the nil error, unlike the command below, which answers 0 for a
  // parameter it can't use.
  EXPECT_EQ(p_->doSetInputChannelGain(nullptr), kCXErrNilP);
  // A parameter of the wrong class falls through to the source's handling.
  EXPECT_EQ(p_->doCommand(kXAudioIOProcessorSetInputGainCmd, CfNumber::fromDouble(0.1)), 0);
  // Still the 0 from the last table row, so the 0.1 was not taken as a gain.
  EXPECT_EQ(p_->inputChannelGain(0), 0.0f);
}

TEST_F(AudioIOProcessorTest, BalanceIsClamped) {
  struct Case {
    CfRef prm;
    float expected;
  };
  // Values are limited to 0..1, and NaN, which fails every ordered comparison, must come out as 0.
  // The first row stores a Float32, so the exact comparison with 0.3f holds.
  const Case cases[] = {
      {CfNumber::fromDouble(0.3, CfNumberType::Float32), 0.3f},
      {CfNumber::fromDouble(1.5), 1.0f},
      {CfNumber::fromDouble(-0.2), 0.0f},
      {CfNumber::fromDouble(std::nan("")), 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p_->doCommand(kXAudioIOProcessorSetExfBalanceCmd, c.prm), 0);
    EXPECT_EQ(p_->efxBalance(), c.expected);
  }
}

TEST_F(AudioIOProcessorTest, BypassOnClearsHistoryBypassOffDoesNot) {
  // The offset serves as a marker for the history: a reset replaces 4096 with
  // kXSampleGiverNoOffset.
  p_->setXSampleGiverLastOffsetValue(4096);
  EXPECT_EQ(p_->doCommand(kXAudioIOProcessorSetEffectBypassCmd, CfBoolean::from(true)), 0);
  EXPECT_TRUE(p_->efxBypass());
  EXPECT_EQ(p_->xSampleGiverLastOffsetValue(), kXSampleGiverNoOffset);

  // Set again because switching bypass on has just wiped it. The number 0 is accepted as false in
  // place of a boolean.
  p_->setXSampleGiverLastOffsetValue(4096);
  EXPECT_EQ(p_->doCommand(kXAudioIOProcessorSetEffectBypassCmd, CfNumber::fromInt64(0)), 0);
  EXPECT_FALSE(p_->efxBypass());
  EXPECT_EQ(p_->xSampleGiverLastOffsetValue(), 4096u);
}

TEST_F(AudioIOProcessorTest, OfflineGuardKeepsHistory) {
  EXPECT_EQ(p_->doCommand(kXAudioIOProcessorStartOfflineCmd), 0);
  EXPECT_TRUE(p_->busyDuringOfflineProcessing());
  // The busy state doesn't nest: a second start is refused until the first has ended.
  EXPECT_EQ(p_->doCommand(kXAudioIOProcessorStartOfflineCmd), kXAudioIOProcessorBusyErr);

  p_->setXSampleGiverLastOffsetValue(100);
  EXPECT_EQ(p_->cleanProcessorHistory(), kXAudioIOProcessorBusyErr);
  EXPECT_EQ(p_->doCommand(kXAudioIOProcessorClearProcessorHistoryCmd), kXAudioIOProcessorBusyErr);
  EXPECT_EQ(p_->doCommand(kXAudioIOProcessorResetBeforeOffLineCmd), kXAudioIOProcessorBusyErr);
  // Bypass itself still succeeds while busy; only the history reset that normally goes with it is
  // left out, so the marker stays at 100.
  EXPECT_EQ(p_->doCommand(kXAudioIOProcessorSetEffectBypassCmd, CfBoolean::from(true)), 0);
  EXPECT_EQ(p_->xSampleGiverLastOffsetValue(), 100u) << "nothing may be reset while an offline process owns it";

  EXPECT_EQ(p_->doCommand(kXAudioIOProcessorEndOfflineCmd), 0);
  EXPECT_FALSE(p_->busyDuringOfflineProcessing());
  // Once the offline process has ended, the same call that was refused above resets the marker.
  EXPECT_EQ(p_->cleanProcessorHistory(), 0);
  EXPECT_EQ(p_->xSampleGiverLastOffsetValue(), kXSampleGiverNoOffset);
}

TEST_F(AudioIOProcessorTest, RatioAndChainLatency) {
  auto doubleSpeed = makeRef<TestProcessor>(0, 1024);
  EXPECT_EQ(doubleSpeed->IORatio(), 2.0);
  // Latency is counted in input frames: 100 frames of latency at double speed need 200.
  auto stretched = makeRef<TestProcessor>(100, 1024);
  EXPECT_EQ(stretched->XSampleGiverNumOfRequiredFrames(stretched.get()), 200u);

  // head (a plain source) <- 64 <- 256: asked at the end, the chain answers 320.
  auto head = makeRef<XAudioGenerator>(2);
  auto first = makeRef<TestProcessor>(64, 512);
  auto last = makeRef<TestProcessor>(256, 512);
  first->setSampleGiver(head);
  last->setSampleGiver(first);
  EXPECT_EQ(last->XSampleGiverFeeder().get(), first.get());
  // The walk adds each latency to the running count passed in: 0 + 256 + 64 is 320, and starting
  // from 10 gives 330. The plain source at the head adds nothing.
  EXPECT_EQ(last->XSampleGiverTotNumOfRequiredFrames(nullptr, 0), 320u);
  EXPECT_EQ(last->XSampleGiverTotNumOfRequiredFrames(nullptr, 10), 330u);
  EXPECT_EQ(p_->XSampleGiverTotNumOfRequiredFrames(nullptr, 10), 0u) << "no giver, no total";

  // Not a sample giver: refused.
  last->setSampleGiver(CfString::fromUTF8("x"));
  EXPECT_FALSE(last->sampleGiver());
  first->dispose();
  last->dispose();
  head->dispose();
}

TEST_F(AudioIOProcessorTest, PlainProcessingPassesOrYieldsNothing) {
  // The outputs start at 1.0 so that a copy can be told from an add: 0.25 after the first call
  // proves the old content was overwritten.
  std::vector<float> in0(64, 0.25f), in1(64, -0.5f), out0(64, 1.0f), out1(64, 1.0f);
  float* in[] = {in0.data(), in1.data()};
  float* out[] = {out0.data(), out1.data()};

  // Without a feeder the input passes unchanged: copied, then added.
  EXPECT_EQ(p_->processAudioBuffersSync(in, out, 2, 64, false), 64u);
  EXPECT_EQ(out0[63], 0.25f);
  EXPECT_EQ(out1[0], -0.5f);
  EXPECT_EQ(p_->currentPosition(), 64u);
  // The last argument selects adding: 0.25 + 0.25 gives 0.5 and -0.5 - 0.5 gives -1. The position
  // advances by 64 in both the sync and async calls.
  EXPECT_EQ(p_->processAudioBuffersASync(in, out, 2, 64, true), 64u);
  EXPECT_EQ(out0[10], 0.5f);
  EXPECT_EQ(out1[10], -1.0f);
  EXPECT_EQ(p_->currentPosition(), 128u);
  EXPECT_EQ(p_->XSampleGiverGiveTail(p_.get(), in, 2, 64, 0, false), 0u);

  // With a feeder a plain processor produces nothing of its own.
  auto head = makeRef<XAudioGenerator>(2);
  p_->setSampleGiver(head);
  // The value 7 is one the processor would not produce from these inputs, so finding it afterwards
  // shows the output was not written.
  std::fill(out0.begin(), out0.end(), 7.0f);
  EXPECT_EQ(p_->processAudioBuffers(0, in, out, 2, 64, false, true), 0u);
  EXPECT_EQ(out0[0], 7.0f);
  head->dispose();
}

TEST_F(AudioIOProcessorTest, PreFillGoesUpstreamOnlyWithoutOwnLatency) {
  auto head = makeRef<XAudioGenerator>(2);
  auto plain = makeRef<TestProcessor>(0, 512);
  auto late = makeRef<TestProcessor>(32, 512);
  plain->setSampleGiver(head);
  late->setSampleGiver(head);
  // Both processors share one head, and the two offsets differ so the head shows whose call
  // reached it. With latency 0 the 777 is passed on; with latency 32 the 999 stops at the
  // processor and the head keeps 777.
  plain->XSampleGiverPreFill(nullptr, 777);
  EXPECT_EQ(plain->xSampleGiverLastOffsetValue(), 777u);
  EXPECT_EQ(head->xSampleGiverLastOffsetValue(), 777u);
  late->XSampleGiverPreFill(nullptr, 999);
  EXPECT_EQ(late->xSampleGiverLastOffsetValue(), 999u);
  EXPECT_EQ(head->xSampleGiverLastOffsetValue(), 777u);
  plain->dispose();
  late->dispose();
  head->dispose();
}

TEST_F(AudioIOProcessorTest, LatencyDelayLines) {
  // A length of zero is refused and allocates nothing, so the flag stays false.
  EXPECT_EQ(p_->allocateIOLatencyDelay(0), kCXErrParam);
  EXPECT_FALSE(p_->hasIOLatencyDelay());
  EXPECT_EQ(p_->allocateIOLatencyDelay(256), 0);
  EXPECT_TRUE(p_->hasIOLatencyDelay());
  // Clearing the history must also succeed while the delay lines exist.
  EXPECT_EQ(p_->cleanProcessorHistory(), 0);
  p_->deallocateIOLatencyDelay();
  EXPECT_FALSE(p_->hasIOLatencyDelay());
}

TEST_F(AudioIOProcessorTest, ArchiveRoundTrip) {
  XAudioIOProcessor::registerArchiveClass();
  p_->doCommand(kXAudioIOProcessorSetInputGainCmd, gainMsg(0, 0.7f));
  p_->doCommand(kXAudioIOProcessorSetInputGainCmd, gainMsg(1, 0.9f));
  p_->doSetExfBalance(0.5f);
  // Set to 3 on purpose: the value must not survive, because this processor has no MIDI port.
  p_->setDefaultMidiChannel(3);
  std::string error;
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(p_, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  CfRef back = KeyedUnarchiver::unarchive(bytes, {XAudioIOProcessor::kClassName}, &error);
  // A borrowed pointer: back owns the object and must outlive q. The cast gives null if
  // unarchiving failed or produced another class.
  auto* q = dynamic_cast<XAudioIOProcessor*>(back.get());
  ASSERT_NE(q, nullptr) << error;
  EXPECT_EQ(q->inputChannelGain(0), 0.7f);
  EXPECT_EQ(q->inputChannelGain(1), 0.9f);
  EXPECT_EQ(q->efxBalance(), 0.5f);
  EXPECT_EQ(q->defaultMidiChannel(), 16) << "without a port the archive stores 16";
  EXPECT_FALSE(q->efxBypass());
  EXPECT_FALSE(q->busyDuringOfflineProcessing());
  // The fixture disposes only of its own processor, so the restored one is disposed of here.
  q->dispose();
}

TEST_F(AudioIOProcessorTest, UndoStateRestoresGainsBalanceAndBypass) {
  p_->doCommand(kXAudioIOProcessorSetInputGainCmd, gainMsg(0, 0.3f));
  p_->doSetExfBalance(0.6f);
  p_->setEfxBypass(true);
  Ref<CfDictionary> state = CfDictionary::make();
  Ref<XError> error;
  ASSERT_TRUE(p_->prepareUndoState(*state, &error, nullptr));
  // The state is nested: each class keeps its entries in a dictionary under its own name. The
  // pointer refers into state, so the edit further down damages the very state that is restored.
  auto* mine = dynamic_cast<CfDictionary*>(state->objectForKey(XAudioIOProcessor::kClassName));
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(mine->objectForKey("inputGain0"), nullptr);
  EXPECT_EQ(mine->objectForKey("inputChannelGain0"), nullptr);

  // Moves every saved value away from the snapshot, except the second gain, which was 1.0 already,
  // so the restore has something to undo.
  p_->doCommand(kXAudioIOProcessorSetInputGainCmd, gainMsg(-1, 1.0f));
  p_->doSetExfBalance(1.0f);
  p_->setEfxBypass(false);
  ASSERT_TRUE(p_->doUndoState(*state, &error, nullptr));
  EXPECT_EQ(p_->inputChannelGain(0), 0.3f);
  EXPECT_EQ(p_->inputChannelGain(1), 1.0f);
  EXPECT_EQ(p_->efxBalance(), 0.6f);
  EXPECT_TRUE(p_->efxBypass());

  // A damaged entry fails with 'iErr' and changes nothing.
  mine->setObject("efxBalance", CfString::fromUTF8("loud"));
  // 0.2 differs from the 0.6 saved earlier, so an unchanged 0.2 shows that the failed undo did not
  // touch the balance.
  p_->doSetExfBalance(0.2f);
  EXPECT_FALSE(p_->doUndoState(*state, &error, nullptr));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrIErr);
  EXPECT_EQ(p_->efxBalance(), 0.2f);
}

TEST_F(AudioIOProcessorTest, MidiInputSignInAndOut) {
  EXPECT_EQ(p_->signToMIDIIn(), 0) << "no client is not an error";
  EXPECT_FALSE(p_->isItSignedToMIDIIn());

  // A client that is not signed in: the port exists but finds no device.
  auto client = makeRef<XMIDIClient>("engine-test");
  XMIDIClient::setSharedMIDIClient(client);
  auto proc = makeRef<TestProcessor>(0, 512);
  ASSERT_EQ(proc->signToMIDIIn(), 0);
  ASSERT_TRUE(proc->isItSignedToMIDIIn());
  EXPECT_EQ(proc->midiDeviceIndex(), 0);
  Ref<XMIDIInPort> port = proc->midiInPort();
  ASSERT_TRUE(port);
  EXPECT_FALSE(port->useSysex());
  EXPECT_EQ(port->midiClient().get(), client.get());

  // What the port accepts reaches the processor as "kXMIDIEventMsg".
  alignas(8) uint8_t buffer[64];
  auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
  MIDIPacket* at = MIDIPacketListInit(list, sizeof buffer);
  // Status 0x92 is a note-on for channel index 2, which is channel 3 when counted from 1; then key
  // 60 and velocity 100.
  const uint8_t noteOn[] = {0x92, 60, 100};
  at = MIDIPacketListAdd(list, sizeof buffer, at, 7, 3, noteOn);
  port->midiReadHook(list, sizeof buffer, nullptr);
  EXPECT_EQ(proc->midiMessages, 1);
  // Index 5 is channel 6 counted from 1. The change adds sixteen messages to the one already
  // counted, giving 17.
  proc->setMidiInChannel(5);
  EXPECT_EQ(proc->midiInChannel(), 5);
  EXPECT_EQ(proc->midiMessages, 17) << "a channel change sends sixteen All Notes Off";
  port->midiReadHook(list, sizeof buffer, nullptr);
  EXPECT_EQ(proc->midiMessages, 17) << "channel 3 is filtered on a port set to channel 6";

  Ref<CfDictionary> state = CfDictionary::make();
  ASSERT_TRUE(proc->prepareUndoState(*state, nullptr, nullptr));
  // Moves to 9 so that the undo has to bring back 5, which shows the input channel is part of the
  // saved state.
  proc->setMidiInChannel(9);
  ASSERT_TRUE(proc->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(proc->midiInChannel(), 5);

  // Signing in again replaces the port; the old one no longer reaches it.
  Ref<XMIDIInPort> old = port;
  ASSERT_EQ(proc->signToMIDIIn(), 0);
  EXPECT_NE(proc->midiInPort().get(), old.get());
  // Read only now, because the channel changes above have sent messages of their own. Changing the
  // old port's channel must then add none.
  const int before = proc->midiMessages;
  old->setMidiChannel(16);
  EXPECT_EQ(proc->midiMessages, before);

  proc->dispose();
  EXPECT_FALSE(proc->isItSignedToMIDIIn());
  EXPECT_EQ(proc->midiInChannel(), 16);
}

TEST(AudioIOProcessorModesTest, MixModeTable) {
  struct Case {
    uint32_t channels, outputs;
    int32_t code, mode;
  };
  // Each row is channels, outputs, code, expected mode. With two channels the code decides: for
  // one output 0, 1 and -1 give 0, 2 and 7; for two outputs they give 1, 3 and 6. The six-output
  // rows all give 6, whatever the channel count or code.
  const Case cases[] = {
      {1, 1, 0, 4}, {1, 2, 5, 5},  {1, 6, 0, 6},  {2, 1, 0, 0}, {2, 2, 0, 1}, {2, 1, 1, 2},
      {2, 2, 1, 3}, {2, 1, -1, 7}, {2, 2, -1, 6}, {2, 6, 0, 6}, {2, 6, 1, 6}, {4, 1, 9, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << "," << c.outputs << "," << c.code);
    EXPECT_EQ(XAudioIOProcessor::mixMode(c.channels, c.outputs, c.code), c.mode);
  }
}

TEST(AudioIOProcessorModesTest, BufferMixing) {
  float l[] = {0.2f, 1.0f}, r[] = {0.4f, -1.0f};
  float* b[] = {l, r};
  // Mode 7 averages both buffers into the first: (0.2 + 0.4) / 2 is 0.3 and (1 - 1) / 2 is 0.
  EXPECT_EQ(XAudioIOProcessor::processOutputBufferByMixMode(b, 2, 2, 7), 0);
  EXPECT_FLOAT_EQ(l[0], 0.3f);
  EXPECT_FLOAT_EQ(l[1], 0.0f);
  EXPECT_EQ(XAudioIOProcessor::processOutputBufferByMixMode(b, 2, 2, 1), 0);
  EXPECT_FLOAT_EQ(l[0], 0.3f) << "two-output modes leave the buffers alone";

  float a[] = {1, 2}, c[] = {3, 4};
  float* ab[] = {a, c};
  // Mode 2 copies the second buffer over the first, so a becomes 3, 4.
  EXPECT_EQ(XAudioIOProcessor::processInputBufferByMixMode(ab, 2, 2, 2), 0);
  EXPECT_EQ(a[0], 3.0f);
  // Makes the buffers differ again, so the copy in the other direction, first to second under mode
  // 5, becomes visible as c[0] = 5.
  a[0] = 5;
  EXPECT_EQ(XAudioIOProcessor::processInputBufferByMixMode(ab, 2, 2, 5), 0);
  EXPECT_EQ(c[0], 5.0f);
  c[1] = 8;
  EXPECT_EQ(XAudioIOProcessor::processInputBufferByMixMode(ab, 2, 2, 6), 0);
  EXPECT_EQ(a[1], 4.0f) << "mode 6 copies nothing";
  EXPECT_EQ(XAudioIOProcessor::processInputBufferByMixMode(nullptr, 2, 2, 0), kCXErrNilP);
  EXPECT_EQ(XAudioIOProcessor::processOutputBufferByMixMode(nullptr, 2, 2, 0), kCXErrNilP);
}

}  // namespace

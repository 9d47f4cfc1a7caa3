// The input port's parse of packet lists, driven with lists built by hand:
// channel filter, real time, system-exclusive assembly, the overlong
// message, hostile lengths, panic, the queues and the polling wait.
#include <gtest/gtest.h>

#include "midi/CXMIDIControlChange.h"
#include "midi/CXMIDINote.h"
#include "midi/XMIDIInPort.h"
#include "midi/XMIDIOutPort.h"
#include "MidiTestSupport.h"

using namespace brevtest;

namespace {

// A port on no client: it parses what it is handed.
Ref<XMIDIInPort> loosePort(int32_t channel, bool useSysex = true) {
  // Channels 0 to 15 select one MIDI channel and 16 takes all of them; device index 0 stands for
  // no device.
  return makeRef<XMIDIInPort>(Ref<XMIDIClient>(), useSysex, 0, channel);
}

}  // namespace

TEST(MIDIInPortParseTests, ChannelFilterAndRealTime) {
  struct Case {
    int32_t channel;
    Bytes in;
    bool heard;
  };
  // The low four bits of a channel message are its channel, so 0x92 passes a port set to 2 or 16
  // but not one set to 0. Clock F8 and start FA carry no channel and pass regardless; active
  // sensing FE and song select F3 are dropped even with all channels open.
  const Case cases[] = {
      {2, {0x92, 60, 100}, true},
      {16, {0x92, 60, 100}, true},
      {0, {0x92, 60, 100}, false},
      {0, {0xB0, 7, 90}, true},
      {5, {0xC5, 3}, true},
      {5, {0xE4, 0, 64}, false},
      {3, {0xF8}, true},
      {3, {0xFA}, true},
      {16, {0xFE}, false},
      {16, {0xF3, 1}, false},
      {16, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.channel << " status " << (c.in.empty() ? -1 : c.in[0]));
    auto port = loosePort(c.channel);
    port->midiFlush();  // the panic of the channel set at creation
    Listening l(*port);
    feed(*port, PacketListBuilder().add(c.in, 1234));
    const auto got = l.heard->messages();
    ASSERT_EQ(got.size(), c.heard ? 1u : 0u);
    if (!c.heard) continue;
    EXPECT_EQ(got[0].bytes, c.in);
    EXPECT_EQ(got[0].timeStamp, 1234u);
    MIDIPacket q{};
    ASSERT_TRUE(port->rxMessage(&q)) << "accepted packets are queued too";
    EXPECT_EQ(Bytes(q.data, q.data + q.length), c.in);
  }
}

TEST(MIDIInPortParseTests, SysexAssembledAcrossListsOnce) {
  auto port = loosePort(16);
  Listening l(*port);
  feed(*port, PacketListBuilder().add({0xF0, 0x7E, 0x00}, 5));
  feed(*port, PacketListBuilder().add({0x01, 0x02}, 6).add({0x03}, 7));
  // Nothing may be heard before the F7: 3 + 2 + 1 bytes are held over two lists, and the last 2
  // complete a message of 8. It gets time stamp 0, not that of a packet it came in.
  EXPECT_TRUE(l.heard->messages().empty());
  feed(*port, PacketListBuilder().add({0x04, 0xF7}, 8));
  const auto got = l.heard->messages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, (Bytes{0xF0, 0x7E, 0x00, 0x01, 0x02, 0x03, 0x04, 0xF7}));
  EXPECT_EQ(got[0].timeStamp, 0u);
  MIDIPacket q{};
  ASSERT_TRUE(port->rxSysexMessage(&q));
  EXPECT_EQ(q.length, 8);
  EXPECT_FALSE(port->rxMessage(&q)) << "system exclusive goes to its own queue";
  // A port without system exclusive still broadcasts, and queues nothing.
  auto plain = loosePort(16, false);
  Listening lp(*plain);
  feed(*plain, PacketListBuilder().add(sysex(10)));
  EXPECT_EQ(lp.heard->messages().size(), 1u);
  EXPECT_FALSE(plain->rxSysexMessage(&q));
}

TEST(MIDIInPortParseTests, OverlongSysexIsDroppedAndLaterMessagesArrive) {
  const Bytes noteOff = {0x80, 60, 0};
  const Bytes full = sysex(256);
  const Bytes unterminated(full.begin(), full.end() - 1);
  struct Case {
    const char* what;
    std::vector<std::vector<Bytes>> lists;
    std::vector<Bytes> heard;
  };
  // An assembled message may have 256 bytes. In the third case 255 + 100 bytes exceed that, the
  // skipping runs on through 0x22 and ends at F7, and the note-off after it is heard. In the
  // fourth the F3 ends the skipping but is itself of a kind the port drops.
  const Case cases[] = {
      {"exactly 256 is delivered", {{sysex(256)}}, {sysex(256)}},
      {"257 is not; the note-off behind it in the same list arrives", {{sysex(257), noteOff}}, {noteOff}},
      {"the rest of a long dump in later lists is skipped up to its F7",
       {{unterminated}, {Bytes(100, 0x22)}, {{0x22, 0xF7}, noteOff}},
       {noteOff}},
      {"a status byte that is not real time ends the skipping and is parsed",
       {{Bytes(300, 0x22)}, {{0x22, 0xF8, 0xF3, 0x01}, {0x90, 1, 1}}, {sysex(4)}},
       {{0x90, 1, 1}, sysex(4)}},
      {"the next F0 message is delivered normally", {{sysex(400)}, {sysex(20)}}, {sysex(20)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto port = loosePort(16);
    Listening l(*port);
    for (const auto& list : c.lists) {
      // Messages of one inner list share one call of the hook, while the assembly and skipping
      // state has to last from call to call.
      PacketListBuilder b;
      // Split long byte runs into packets of 256, as the platform does.
      for (const Bytes& m : list)
        for (size_t off = 0; off < m.size(); off += 256)
          b.add(Bytes(m.begin() + off, m.begin() + std::min(m.size(), off + 256)));
      feed(*port, b);
    }
    EXPECT_EQ(l.heard->bytes(), c.heard);
    // The write position must stay within the 256 data bytes of a MIDIPacket, however much was
    // fed.
    EXPECT_LE(port->posInMIDIPacket(), 256);
  }
}

TEST(MIDIInPortParseTests, HostileListsNeverReadPastTheirEnd) {
  auto port = loosePort(16);
  Listening l(*port);
  Bytes big(300, 0x40);
  big[0] = 0x90;
  // Length 300 inside the list: 256 bytes are used, the walk steps 300.
  feed(*port, PacketListBuilder().add(big).add({0x80, 60, 0}));
  auto got = l.heard->bytes();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].size(), 256u);
  EXPECT_EQ(got[1], (Bytes{0x80, 60, 0}));

  l.heard->clear();
  struct Case {
    const char* what;
    PacketListBuilder list;
    size_t heard;
  };
  // Counts and lengths in these rows mostly disagree with the bytes present. The walk has to stop
  // at the byte size handed in, so a count of 1000 over one real packet still delivers 1.
  Case cases[] = {
      {"count above the packets present", PacketListBuilder().add({0x90, 1, 1}).setCount(1000), 1},
      {"length past the list's end", PacketListBuilder().add({0x90, 2, 2}).addRaw({0x90, 3, 3}, 0, 5000), 1},
      {"length 300 with 10 bytes present", PacketListBuilder().addRaw(Bytes(10, 0x30), 0, 300), 0},
      {"an empty packet, then none", PacketListBuilder().add({0x90, 4, 4}).addRaw({}, 0, 0).setCount(3), 1},
      {"header cut short", PacketListBuilder().add({0x90, 5, 5}).add({0x90, 6, 6}).truncate(5), 1},
      {"empty list", PacketListBuilder(), 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    l.heard->clear();
    feed(*port, c.list);
    EXPECT_EQ(l.heard->messages().size(), c.heard);
  }
  // A buffer too small for the count, and no list at all.
  uint8_t tiny[2] = {1, 0};
  // The packet count takes 4 bytes and only 2 are given, so not even the count may be read. This
  // call and the next are expected only to return.
  port->midiReadHook(reinterpret_cast<const MIDIPacketList*>(tiny), sizeof tiny, nullptr);
  port->midiReadHook(nullptr, 0, nullptr);
}

TEST(MIDIInPortParseTests, PanicOnChannelChange) {
  auto port = loosePort(16);
  Listening l(*port);
  // Going from 16 to 0 sends All Notes Off (controller 123, value 0) on status bytes B0 to BF, so
  // that notes on channels filtered from now on do not hang. The 16 counted come from this change
  // alone, since the listener was attached after the port was made.
  port->setMidiChannel(0);
  auto got = l.heard->bytes();
  ASSERT_EQ(got.size(), 16u);
  for (uint8_t c = 0; c < 16; ++c) EXPECT_EQ(got[c], (Bytes{static_cast<uint8_t>(0xB0 + c), 123, 0}));
  l.heard->clear();
  // Setting the channel it already has must not send the panic again.
  port->setMidiChannel(0);
  EXPECT_TRUE(l.heard->messages().empty());
  port->setMidiChannel(-3);
  EXPECT_EQ(port->midiChannel(), 16) << "negative values mean all channels";
  port->setMidiChannel(40);
  EXPECT_EQ(port->midiChannel(), 16);
}

TEST(MIDIInPortParseTests, PollingWaitAndFlush) {
  auto port = loosePort(16);
  feed(*port, PacketListBuilder().add({0xB0, 1, 2}).add({0x90, 60, 1}));
  CXMIDINote note(0, 0, 0);
  // With the second argument true, only a message of the passed object's kind ends the wait;
  // others are taken off the queue and lost.
  EXPECT_TRUE(port->waitForMIDIMessage(&note, true, false, 50));
  EXPECT_EQ(note.GetNote(), 60) << "the control change was dropped";
  EXPECT_FALSE(port->waitForMIDIMessage(&note, true, false, 20));
  EXPECT_FALSE(port->waitForMIDIMessage(nullptr, false, false, 20));
  feed(*port, PacketListBuilder().add({0xB0, 1, 2}).add(sysex(8)));
  CXMIDIControlChange cc(0, 0, 0);
  // The third argument selects the system-exclusive queue and the false before it accepts any
  // kind, so a control change object ends up holding 8 bytes.
  EXPECT_TRUE(port->waitForMIDIMessage(&cc, false, true, 50)) << "any message of the sysex queue";
  EXPECT_EQ(cc.GetMIDIPacket()->length, 8);
  // Three bytes of an open message are now held. The flush has to forget them and also empty the
  // ordinary queue, which the last wait did not read.
  feed(*port, PacketListBuilder().add({0xF0, 1, 2}));
  port->midiFlush();
  EXPECT_EQ(port->posInMIDIPacket(), 0);
  MIDIPacket q{};
  EXPECT_FALSE(port->rxMessage(&q));
}

// Without a destination a send is no error and answers 0; only the null packet gives kCXErrNilP.
// The port stays ready because no transfer was begun.
TEST(MIDIOutPortTests, NothingGoesOutWithoutADestination) {
  auto port = makeRef<XMIDIOutPort>(Ref<XMIDIClient>(), true, 0, 0);
  MIDIPacket p{};
  p.length = 3;
  p.data[0] = 0x90;
  EXPECT_FALSE(port->enableTx());
  EXPECT_EQ(port->txMessage(&p), 0);
  EXPECT_EQ(port->txMidiByte(0xF8), 0);
  EXPECT_EQ(port->txSysExMessage(nullptr), kCXErrNilP);
  EXPECT_EQ(port->txSysExMessage(&p), 0);
  EXPECT_TRUE(port->readyToTxSysExMessage());
  EXPECT_EQ(port->midiPortType(), 2);
}

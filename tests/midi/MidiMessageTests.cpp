// The two message families, their status tests and the 7-bit packing.
#include <gtest/gtest.h>

#include <cstring>

#include "midi/CXMIDIAftertouch.h"
#include "midi/CXMIDIControlChange.h"
#include "midi/CXMIDINote.h"
#include "midi/CXMIDIPitchBender.h"
#include "midi/CXMIDIPolyAftertouch.h"
#include "midi/CXMIDIProgramChange.h"
#include "midi/CXMIDISystemCommonMsg.h"
#include "midi/CXMIDISystemRealTimeMsg.h"
#include "midi/XMIDIAftertouch.h"
#include "midi/XMIDIControlChange.h"
#include "midi/XMIDINote.h"
#include "midi/XMIDIPitchBender.h"
#include "midi/XMIDIPolyAftertouch.h"
#include "midi/XMIDIProgramChange.h"
#include "midi/XMIDISystemRealTimeMsg.h"

namespace {

// Holds two class families, CXMIDI and XMIDI, to the same MIDI bytes. The status, packing and
// pitch bend tests feed one set of inputs to both; the others check constructors, type tests and
// packet replacement in one family at a time. Hand-made packets come mostly from packet(), which
// zeroes a MIDIPacket, copies the listed bytes and sets the length from its own argument. The two
// are independent, so a test can pair a status byte with length 0 or a wrong length. The list must
// fit in the data array.
MIDIPacket packet(std::initializer_list<uint8_t> bytes, uint16_t length) {
  MIDIPacket p{};
  size_t i = 0;
  for (uint8_t b : bytes) p.data[i++] = b;
  p.length = length;
  return p;
}

}  // namespace

TEST(MIDIStatusTests, BothFamiliesClassifyAlike) {
  struct Case {
    uint8_t status;
    uint16_t length;
    bool common, voice, realTime;
  };
  // The length counts for the system tests but not for the voice test: 0xF0 and 0xF8 with length 0
  // match nothing, while 0x90 with length 0 is still voice. The rows sit on the range ends: 0xF0
  // and 0xF7, 0xF8 and 0xFF, 0x80 and 0xEF, with 0x7F just below.
  const Case cases[] = {
      {0xF0, 1, true, false, false},  {0xF3, 2, true, false, false},  {0xF7, 1, true, false, false},
      {0xF8, 1, false, false, true},  {0xFE, 1, false, false, true},  {0xFF, 1, false, false, true},
      {0x80, 3, false, true, false},  {0xEF, 3, false, true, false},  {0x90, 0, false, true, false},
      {0xF0, 0, false, false, false}, {0xF8, 0, false, false, false}, {0x7F, 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.status) << " len " << c.length);
    const MIDIPacket p = packet({c.status}, c.length);
    EXPECT_EQ(IsSystemCommonMsg(&p), c.common);
    EXPECT_EQ(IsChannelVoicesMsg(&p), c.voice);
    EXPECT_EQ(IsSystemRealTimeMsg(&p), c.realTime);
    // isMIDISysExMsg shares the column of IsSystemCommonMsg, so it must answer true for 0xF3 as
    // well as for 0xF0.
    EXPECT_EQ(XMIDIMessage::isMIDISysExMsg(&p), c.common);
    EXPECT_EQ(XMIDIMessage::isMIDIChannelVoicesMsg(&p), c.voice);
    EXPECT_EQ(XMIDIMessage::isMIDISystemRealTimeMsg(&p), c.realTime);
  }
  EXPECT_FALSE(IsSystemCommonMsg(nullptr));
  EXPECT_FALSE(IsChannelVoicesMsg(nullptr));
  EXPECT_FALSE(XMIDIMessage::isMIDISystemRealTimeMsg(nullptr));
}

TEST(MIDIStatusTests, PackingTable) {
  EXPECT_EQ(MIDISplit28Bits(0x0FFFFFFF), 0x7F7F7F7Fu);
  EXPECT_EQ(XMIDIMessage::setLData(0x0FFFFFFF), 0x7F7F7F7Fu);
  EXPECT_EQ(MIDISplit28Bits(0xF0000000u), 0u) << "bits 28..31 are lost";
  // 300 is 2 * 128 + 44, which gives the groups 0x02 and 0x2C, one to a byte.
  EXPECT_EQ(MIDISplit28Bits(300), 0x022Cu);
  EXPECT_EQ(MIDISplit14Bits(16383), 0x7F7Fu);
  EXPECT_EQ(XMIDIMessage::setSData(16383), 0x7F7Fu);
  EXPECT_EQ(XMIDIMessage::takeSData(0x2001), XMIDIMessage::setSData(0x2001));
  EXPECT_EQ(MIDISplit14Bits(0x4000), 0u);
  // Joining reads the low group first: 0 + 44 * 128 + 1 * 16384 = 22016.
  const uint8_t three[] = {0x00, 0x2C, 0x01};
  EXPECT_EQ(MIDIJoin21Bits(three), 22016u);
  EXPECT_EQ(XMIDIMessage::data2Long(three), 22016u);
  // 255 + 1 * 128 = 383; masking the first byte to 7 bits would give 255 instead.
  const uint8_t whole[] = {0xFF, 0x01};
  EXPECT_EQ(MIDIJoin14Bits(whole), 383u) << "bytes are taken whole, not masked";
  EXPECT_EQ(XMIDIMessage::data2Short(whole), 383u);
  uint8_t out[2] = {};
  // 0x1234 is 4660 = 36 * 128 + 52, so the high group 0x24 is written before the low group 0x34.
  EXPECT_EQ(MIDIWrite14BitsMSBFirst(0x1234, out), 0);
  EXPECT_EQ(out[0], 0x24);
  EXPECT_EQ(out[1], 0x34);
  EXPECT_EQ(XMIDIMessage::short2Data(0x1234, out), 0);
  EXPECT_EQ(out[0], 0x24);
  EXPECT_EQ(MIDIWrite14BitsMSBFirst(1, nullptr), -50);
  EXPECT_EQ(XMIDIMessage::short2Data(1, nullptr), -50);
}

TEST(CXMIDIMessageTests, ConstructorTable) {
  CXMIDINote note(0, 60, 100);
  CXMIDIPolyAftertouch poly(2, 61, 30);
  CXMIDIControlChange cc(17, 7, 99);
  CXMIDIProgramChange prg(3, 12);
  CXMIDIAftertouch at(15, 77);
  CXMIDIPitchBender bend(4, 0);
  struct Case {
    CXMIDIMessage* m;
    uint16_t length;
    uint8_t s, d1, d2;
    int16_t kind;
  };
  // The status byte is the kind with the channel in its low four bits, as in 0xA0 and channel 2
  // giving 0xA2. Program change and aftertouch are two bytes long and leave data[2] at zero. A
  // bend of 0 is stored as 8192, hence 0 and 64.
  const Case cases[] = {
      {&note, 3, 0x90, 60, 100, 0x90}, {&poly, 3, 0xA2, 61, 30, 0xA0}, {&cc, 3, 0xB1, 7, 99, 0xB0},
      {&prg, 2, 0xC3, 12, 0, 0xC0},    {&at, 2, 0xDF, 77, 0, 0xD0},    {&bend, 3, 0xE4, 0, 64, 0xE0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const MIDIPacket* p = c.m->GetMIDIPacket();
    EXPECT_EQ(p->length, c.length);
    EXPECT_EQ(p->data[0], c.s);
    EXPECT_EQ(p->data[1], c.d1);
    EXPECT_EQ(p->data[2], c.d2);
    EXPECT_EQ(c.m->GetMessageType(), c.kind);
    EXPECT_TRUE(c.m->IsMessageType(p));
    EXPECT_TRUE(c.m->IsChannelVoicesMsg());
  }
  EXPECT_EQ(cc.GetChannel(), 1) << "channel 17 keeps its low four bits";
  // Each class accepts only its own kind; the note class takes 0x80 too.
  const MIDIPacket noteOff = packet({0x85, 60, 0}, 3), control = packet({0xB0, 1, 2}, 3);
  // The channel plays no part in the match: 0x85 is channel 5, while the note object was built on
  // channel 0.
  EXPECT_TRUE(note.IsMessageType(&noteOff));
  EXPECT_TRUE(IsNoteMessage(&noteOff));
  EXPECT_FALSE(note.IsMessageType(&control));
  EXPECT_FALSE(poly.IsMessageType(&noteOff));
  EXPECT_TRUE(cc.IsMessageType(&control));
  EXPECT_FALSE(cc.IsMessageType(nullptr));
  CXMIDISystemCommonMsg common;
  EXPECT_FALSE(common.IsMessageType(&control));
  CXMIDISystemRealTimeMsg rt;
  const MIDIPacket clock = packet({0xF8}, 1);
  EXPECT_TRUE(rt.IsMessageType(&clock));
  EXPECT_FALSE(rt.IsMessageType(&control));
}

TEST(CXMIDIMessageTests, NoteOffAndSetPacket) {
  CXMIDINote note(0, 60, 100);
  EXPECT_TRUE(note.IsNoteOn());
  note.SetNoteOff();
  EXPECT_FALSE(note.IsNoteOn());
  EXPECT_TRUE(note.IsNoteOff());
  // MIDI reads a note-on with velocity 0 as a note-off, so the message can be off while its kind
  // and status byte stay 0x90.
  EXPECT_EQ(note.GetMessageType(), 0x90);
  EXPECT_EQ(note.GetMIDIPacket()->data[0], 0x90);

  // Bytes past the new length keep their values; null and overlong are refused.
  MIDIPacket two = packet({0x91, 61}, 2);
  two.timeStamp = 99;
  EXPECT_EQ(note.SetMIDIPacket(&two), 0);
  EXPECT_EQ(note.GetMIDIPacket()->timeStamp, 99u);
  EXPECT_EQ(note.GetMIDIPacket()->length, 2);
  EXPECT_EQ(note.GetMIDIPacket()->data[2], 0);
  EXPECT_EQ(note.SetMIDIPacket(nullptr), -50);
  MIDIPacket big = two;
  big.length = 300;
  EXPECT_EQ(note.SetMIDIPacket(&big), -50);
  // A refused packet changes nothing: the length is still 2 from the last accepted one.
  EXPECT_EQ(note.GetMIDIPacket()->length, 2);
}

TEST(MIDIPitchBendTests, CentreIs8192InBothFamilies) {
  struct Case {
    int16_t bend;
    uint8_t lsb, msb;
    int16_t back;
  };
  // The stored value is bend + 8192, clipped to 0..16383 and split low group first. A bend of 1
  // gives 8193 = 64 * 128 + 1, so 0x01 and 0x40. Without the clip, -16384 would wrap round to 8192
  // and read back as the centre.
  const Case cases[] = {
      {0, 0x00, 0x40, 0}, {-8192, 0x00, 0x00, -8192},  {8191, 0x7F, 0x7F, 8191},
      {1, 0x01, 0x40, 1}, {-16384, 0x00, 0x00, -8192}, {16383, 0x7F, 0x7F, 8191},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bend);
    CXMIDIPitchBender cx(0, c.bend);
    EXPECT_EQ(cx.GetMIDIPacket()->data[1], c.lsb);
    EXPECT_EQ(cx.GetMIDIPacket()->data[2], c.msb);
    EXPECT_EQ(cx.GetPitchBend(), c.back);
    auto x = makeRef<XMIDIPitchBender>(0, c.bend);
    EXPECT_EQ(x->midiMessage()->data[1], c.lsb);
    EXPECT_EQ(x->midiMessage()->data[2], c.msb);
    EXPECT_EQ(x->pitchBenderValue(), c.back);
  }
}

TEST(XMIDIMessageTests, ChannelVoiceClasses) {
  auto note = makeRef<XMIDINote>(0, 60, 100);
  EXPECT_EQ(note->midiMessage()->data[0], 0x90);
  EXPECT_TRUE(note->isNoteOn());
  EXPECT_EQ(note->midiMessageID(), 144);
  note->setNoteToOff();
  EXPECT_FALSE(note->isNoteOn());
  EXPECT_TRUE(note->isNoteOff());
  // Here the ID follows the note state, from 144 to 128, although the status byte remains 0x90.
  // The CXMIDI class keeps reporting 0x90 in the same situation.
  EXPECT_EQ(note->midiMessageID(), 128);
  EXPECT_EQ(note->midiMessage()->data[0], 0x90);

  auto cc = makeRef<XMIDIControlChange>(17);
  EXPECT_EQ(cc->midiChannel(), 1);
  EXPECT_EQ(cc->midiMessage()->data[0], 0xB1);
  EXPECT_EQ(cc->cntrlValue(), 127) << "the default value";
  EXPECT_EQ(makeRef<XMIDIPolyAftertouch>(3)->midiMessage()->data[0], 0xA3);
  EXPECT_EQ(makeRef<XMIDIProgramChange>(4, 9)->midiMessage()->length, 2);
  // The ID is the status without its channel: 0xD5 gives 0xD0, which is 208.
  EXPECT_EQ(makeRef<XMIDIAftertouch>(5, 1)->midiMessageID(), 208);

  // The type tests ask for the right length as well.
  const MIDIPacket shortCC = packet({0xB0, 1}, 2), fullCC = packet({0xB0, 1, 2}, 3);
  EXPECT_FALSE(XMIDIControlChange::compareType(&shortCC));
  EXPECT_TRUE(XMIDIControlChange::compareType(&fullCC));
  EXPECT_TRUE(XMIDINote::isMIDINoteMsg(&(const MIDIPacket&)packet({0x80, 1, 2}, 3)));
  EXPECT_TRUE(XMIDISystemRealTimeMsg::compareType(&(const MIDIPacket&)packet({0xFA}, 1)));

  // A length above 256 is taken as 256.
  MIDIPacket big{};
  big.length = 400;
  std::memset(big.data, 0x42, sizeof big.data);
  note->setMIDIMessage(&big);
  EXPECT_EQ(note->midiMessage()->length, 256);
  note->setMIDIMessage(nullptr);
  // A null message is ignored, so the length of the previous call survives.
  EXPECT_EQ(note->midiMessage()->length, 256);
}

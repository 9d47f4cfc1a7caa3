// The numeric sample-dump messages against the XMIDISDS... messages: kinds
// and kind tests, the header's fields, and the packet encoder byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "midi/CXMIDISDSACK.h"
#include "midi/CXMIDISDSCancel.h"
#include "midi/CXMIDISDSHeader.h"
#include "midi/CXMIDISDSNACK.h"
#include "midi/CXMIDISDSPacket.h"
#include "midi/CXMIDISDSRqst.h"
#include "midi/CXMIDISDSWait.h"
#include "midi/XMIDISDSACK.h"
#include "midi/XMIDISDSCancel.h"
#include "midi/XMIDISDSHeader.h"
#include "midi/XMIDISDSNACK.h"
#include "midi/XMIDISDSPacket.h"
#include "midi/XMIDISDSRqst.h"
#include "midi/XMIDISDSWait.h"
#include "platform/foundation/SystemLog.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds each sample-dump message twice, with the numeric CXMIDISDS classes and with the XMIDISDS
// objects, and expects the same packet bytes from both. kinds() pairs the two builders with the
// kind number for the first test; the later tests drive the header and packet classes directly
// with values at and past their limits. SystemLogCapture objects collect the log output, so a test
// can count or compare the lines.
Bytes bytesOf(const MIDIPacket* p) { return Bytes(p->data, p->data + p->length); }

// One message of each class, built by the numeric family and by the other.
struct Kind {
  const char* name;
  int16_t kind;
  std::function<std::unique_ptr<CXMIDISDSMessage>()> numeric;
  std::function<Ref<XMIDIMessage>()> object;
};

// Serves the four classes whose InitMessage takes just packet and device. The order is the reverse
// of the object constructors, which take the device first.
template <class T>
std::unique_ptr<CXMIDISDSMessage> handshake(uint16_t packet, uint8_t device) {
  auto m = std::make_unique<T>();
  m->InitMessage(packet, device);
  return m;
}

const std::vector<Kind>& kinds() {
  // Made once, so the entries keep their addresses; the first test compares these to tell a
  // message's own kind from the others. Device 0x85 has bit 7 set and must come out as 0x05.
  static const std::vector<Kind> all = {
      {"header", 1,
       [] {
         auto m = std::make_unique<CXMIDISDSHeader>();
         m->InitMessage(300, 16, 44100, 1000, 0, 1000, 0x7F, 0x85);
         return std::unique_ptr<CXMIDISDSMessage>(std::move(m));
       },
       [] { return Ref<XMIDIMessage>(makeRef<XMIDISDSHeader>(0x85, 300, 16, 44100, 1000, 0, 1000, 0x7F)); }},
      {"packet", 2,
       [] {
         auto m = std::make_unique<CXMIDISDSPacket>();
         m->InitMessage(129, 0x85);
         return std::unique_ptr<CXMIDISDSMessage>(std::move(m));
       },
       [] { return Ref<XMIDIMessage>(makeRef<XMIDISDSPacket>(0x85, 129)); }},
      {"request", 3,
       [] {
         auto m = std::make_unique<CXMIDISDSRqst>();
         // 16684 is 16384 + 300, more than 14 bits can hold, so both families have to reduce it
         // alike.
         m->InitMessage(16684, 0x85);
         return std::unique_ptr<CXMIDISDSMessage>(std::move(m));
       },
       [] { return Ref<XMIDIMessage>(makeRef<XMIDISDSRqst>(0x85, 16684)); }},
      {"wait", 124, [] { return handshake<CXMIDISDSWait>(200, 0x85); },
       [] { return Ref<XMIDIMessage>(makeRef<XMIDISDSWait>(0x85, 200)); }},
      {"cancel", 125, [] { return handshake<CXMIDISDSCancel>(200, 0x85); },
       [] { return Ref<XMIDIMessage>(makeRef<XMIDISDSCancel>(0x85, 200)); }},
      {"nak", 126, [] { return handshake<CXMIDISDSNACK>(200, 0x85); },
       [] { return Ref<XMIDIMessage>(makeRef<XMIDISDSNACK>(0x85, 200)); }},
      {"ack", 127, [] { return handshake<CXMIDISDSACK>(200, 0x85); },
       [] { return Ref<XMIDIMessage>(makeRef<XMIDISDSACK>(0x85, 200)); }},
  };
  return all;
}

}  // namespace

TEST(CXSdsMessages, EachClassHasItsKindBuildsTheSameBytesAndKnowsOnlyItsOwnPackets) {
  SystemLogCapture quiet;  // the object header logs its fields
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<CXMIDISDSMessage> m = k.numeric();
    EXPECT_EQ(m->GetMessageType(), k.kind);
    EXPECT_EQ(m->GetDeviceNumber(), 0x05) << "masked to 7 bits";
    EXPECT_EQ(m->GetMIDIPacket()->data[2], 0x05);
    EXPECT_TRUE(m->IsMidiSampleDumpStandard(nullptr));
    EXPECT_EQ(m->MidiSDSMsgType(nullptr), uint8_t(k.kind));
    EXPECT_EQ(bytesOf(m->GetMIDIPacket()), bytesOf(k.object()->midiMessage()));
    for (const Kind& other : kinds()) {
      std::unique_ptr<CXMIDISDSMessage> o = other.numeric();
      EXPECT_EQ(m->IsMessageType(o->GetMIDIPacket()), &other == &k) << "on the " << other.name << "'s packet";
    }
  }
  // Not SDS: empty, another universal ID, null.
  CXMIDISDSACK ack;
  ack.InitMessage(1, 0);
  // A copy of the whole packet, so changing p leaves the message intact and the next check can
  // start from it again.
  MIDIPacket p = *ack.GetMIDIPacket();
  p.data[1] = 0x7F;
  EXPECT_FALSE(ack.IsMidiSampleDumpStandard(&p));
  EXPECT_FALSE(ack.IsMessageType(&p));
  p = *ack.GetMIDIPacket();
  p.length = 0;
  EXPECT_EQ(ack.MidiSDSMsgType(&p), 0);
  EXPECT_FALSE(ack.IsMessageType(&p));
  // Unlike the object ACK's class test, the kind test reads no length.
  p = *ack.GetMIDIPacket();
  p.length = 7;
  EXPECT_TRUE(ack.IsMessageType(&p));
  EXPECT_FALSE(XMIDISDSACK::compareType(&p));
}

TEST(CXSdsMessages, HeaderFieldsAndTheRateReadBackFromThePeriod) {
  CXMIDISDSHeader h;
  h.InitMessage(0, 16, 44100, 1000, 0, 1000, 0x7F, 0);
  // Numbers are stored in 7-bit groups, lowest first. The period 22675 is 1 * 16384 + 49 * 128 +
  // 19, hence 13 31 01; the length 1000 is 7 * 128 + 104, hence 68 07 00.
  EXPECT_EQ(bytesOf(h.GetMIDIPacket()), (Bytes{0xF0, 0x7E, 0x00, 0x01, 0x00, 0x00, 0x10, 0x13, 0x31, 0x01, 0x68,
                                               0x07, 0x00, 0x00, 0x00, 0x00, 0x68, 0x07, 0x00, 0x7F, 0xF7}));
  struct Case {
    uint32_t rate, period, readBack;
  };
  // The period is 1000000000 / rate with the fraction dropped: 96000 gives 10416, and dividing
  // back gives 96006. Both 22675 and 22676 must read back as 44100, although 1000000000 / 22675 is
  // about 44101.4, so plain division is not enough there. Rate 0 gives period 0 and reads back as
  // 0.
  const Case cases[] = {{44100, 22675, 44100},
                        {44099, 22676, 44100},
                        {44101, 22675, 44100},
                        {48000, 20833, 48000},
                        {22050, 45351, 22050},
                        {96000, 10416, 96006},
                        {0, 0, 0}};
  SystemLogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    // The length is 2^21 + 4, so 4 is left of it, while the loop points fit in 21 bits and must
    // return unchanged.
    h.InitMessage(7, 24, c.rate, 2097151 + 5, 123456, 2000000, 1, 3);
    auto object = makeRef<XMIDISDSHeader>(3, 7, 24, c.rate, 2097151 + 5, 123456, 2000000, 1);
    EXPECT_EQ(object->samplePeriod(), c.period);
    EXPECT_EQ(h.SampleRate(), c.readBack);
    EXPECT_EQ(h.BitPerSample(), 24);
    EXPECT_EQ(h.SampleLength(), 4u) << "21 bits kept";
    uint32_t start = 0, end = 0;
    uint8_t type = 0;
    h.Loop(&start, &end, &type);
    EXPECT_EQ(start, 123456u);
    EXPECT_EQ(end, 2000000u);
    EXPECT_EQ(type, 1);
    h.Loop(nullptr, nullptr, nullptr);
    EXPECT_EQ(bytesOf(h.GetMIDIPacket()), bytesOf(object->midiMessage()));
  }
  // Only the object header logs: its constructor's four lines a rate.
  EXPECT_EQ(log.lines().size(), 4 * std::size(cases));
}

TEST(CXSdsMessages, PacketsEncodeTheSameWordsAsTheObjectPacketsAndSayWhenTooMany) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1.2f, 1.2f);  // a few outside the range
  std::vector<float> x(61);
  for (float& v : x) v = u(rng);
  // The edge values come first because the 16-bit check at the end encodes only the first three
  // samples.
  x[0] = -1.0f, x[1] = 0.0f, x[2] = 1.0f;
  struct Case {
    uint32_t bits, count;
    int32_t status;
    const char* line;  // the error reporter's, or none
  };
  // The 120 data bytes hold 60 words of two bytes for up to 14 bits, or 40 words of three bytes
  // above that, so 61 and 41 are the first counts refused.
  const Case cases[] = {
      {8, 60, 0, nullptr},
      {14, 60, 0, nullptr},
      {16, 40, 0, nullptr},
      {21, 40, 0, nullptr},
      {24, 40, 0, nullptr},
      {8, 0, 0, nullptr},
      {14, 61, 12019, "[ ERROR: inBufferLength > 60 into CXMIDISDSPacket::SetDataPacket] failed - err:'' - 12019"},
      {16, 41, 12019, "[ ERROR: inBufferLength > 40 into CXMIDISDSPacket::SetDataPacket] failed - err:'' - 12019"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.count) + " samples");
    CXMIDISDSPacket p;
    p.InitMessage(200, 0x11);
    auto object = makeRef<XMIDISDSPacket>(0x11, 200);
    SystemLogCapture log;
    EXPECT_EQ(p.SetDataPacket(x.data(), c.count, c.bits), c.status);
    const std::vector<std::string> lines = log.lines();
    if (c.line) {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0], c.line);
      EXPECT_EQ(lines[1], "");
    } else {
      EXPECT_TRUE(lines.empty());
    }
    // A second capture for the object's own report; the numeric packet's lines were copied out
    // before it opened.
    SystemLogCapture quiet;
    EXPECT_EQ(object->setDataPacket(x.data(), c.count, c.bits), c.status);
    EXPECT_EQ(bytesOf(p.GetMIDIPacket()), bytesOf(object->midiMessage()));
    EXPECT_EQ(p.SDSCheckSum(1, 124), p.GetMIDIPacket()->data[125]) << "7-bit data: the unmasked sum";
    const uint32_t width = c.bits <= 14 ? 2 : 3;
    for (uint32_t i = 0; i < 120 / width; ++i) {
      const uint8_t* word = p.GetMIDIPacket()->data + 5 + width * i;
      ASSERT_EQ(SDS2Sample(word, c.bits), XMIDISDSPacket::SDS2Sample(word, c.bits)) << i;
    }
  }
  // The edge words: -1, 0 and +1 in both forms; an empty packet's checksum.
  CXMIDISDSPacket p;
  p.InitMessage(0, 0);
  // The expected words equal (x + 1) * 32767 placed at the top of 21 bits: 0 gives 0x7FFF, split
  // as 3F 7F 60, and +1 gives 0xFFFE, split as 7F 7F 40.
  ASSERT_EQ(p.SetDataPacket(x.data(), 3, 16), 0);
  EXPECT_EQ(Bytes(p.GetMIDIPacket()->data + 5, p.GetMIDIPacket()->data + 14),
            (Bytes{0x00, 0x00, 0x00, 0x3F, 0x7F, 0x60, 0x7F, 0x7F, 0x40}));
  // With no data the checksum is 0x7E ^ 0x02 = 0x7C. The three words of the previous call must be
  // cleared, as they would turn it into 0x1C.
  ASSERT_EQ(p.SetDataPacket(nullptr, 0, 16), 0);
  EXPECT_EQ(p.GetMIDIPacket()->data[125], 0x7C);
  const uint8_t top[] = {0x7F, 0x7F};
  // 16383 / 8192 - 1, so the highest 14-bit word reads back just below 1.
  EXPECT_EQ(SDS2Sample(top, 14), 0.9998779296875);
}

TEST(CXSdsMessages, RunningPacketNumbersWrapAt128) {
  CXMIDISDSPacket p;
  p.InitMessage(128, 0);
  EXPECT_EQ(p.RunningPacket(), 0);
  p.SetRunningPacket(127);
  p.IncRunningPacket();
  EXPECT_EQ(p.RunningPacket(), 0);
  p.SetRunningPacket(129);
  EXPECT_EQ(p.RunningPacket(), 1);
  // Five header bytes, 120 data bytes, the checksum and the end byte make 127, which puts the end
  // byte at index 126.
  EXPECT_EQ(p.GetMIDIPacket()->length, 127);
  EXPECT_EQ(p.GetMIDIPacket()->data[126], 0xF7);
}

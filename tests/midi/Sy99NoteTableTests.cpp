// The SY99 messages, the note table and the transfer parameter records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "midi/CXMIDINoteTable.h"
#include "midi/CXMIDISY99HdrRequest.h"
#include "midi/CXMIDISY99Header.h"
#include "midi/CXMidiSDSRxTxPrms.h"

namespace {
// Compares the SY99 messages byte by byte, looks notes up by name and by frequency, and follows
// the defaults from one transfer record to the next. No MIDI server takes part: the objects are
// built, called and read in place. Note names come back as a length byte followed by the text,
// which this helper turns into a string. The transfer records share static defaults, so their test
// depends on what an earlier record in the same process left behind.
std::string nameOf(const uint8_t* slot) { return std::string(reinterpret_cast<const char*>(slot + 1), slot[0]); }
}  // namespace

TEST(Sy99Messages, ChecksumRequestAndHeader) {
  CXMIDISY99HdrRequest request;
  const uint8_t three[] = {1, 2, 3};
  // 1 + 2 + 3 = 6 and 0x80 - 6 = 0x7A. An empty range gives 0 rather than 0x80, which could not
  // stand as a 7-bit data byte.
  EXPECT_EQ(request.GetChecksum(three, 3, 0), 0x7A);
  EXPECT_EQ(request.GetChecksum(three, 0, 0), 0);
  request.SetRequest(5, 1);
  const MIDIPacket* p = request.GetMIDIPacket();
  ASSERT_EQ(p->length, 31);
  const uint8_t head[] = {0xF0, 0x43, 0x21, 0x7A};
  EXPECT_EQ(std::memcmp(p->data, head, 4), 0);
  EXPECT_EQ(std::memcmp(p->data + 4, "LM  0040SA", 10), 0);
  for (int i = 14; i < 29; ++i) EXPECT_EQ(p->data[i], 0);
  EXPECT_EQ(p->data[29], 5);
  EXPECT_EQ(p->data[30], 0xF7);
  EXPECT_TRUE(request.IsYamahaMsg(nullptr));
  EXPECT_TRUE(request.IsMessageType(nullptr));
  EXPECT_EQ(request.GetMessageType(), 122);

  CXMIDISY99Header header;
  const uint8_t name[] = {10, 'P', 'i', 'a', 'n', 'o', ' ', 'C', '3', 'x', 'x'};
  header.SetHeader(0x83, 130, name, 1, 2, 3, 4, 5, 0x1234);
  const MIDIPacket* h = header.GetMIDIPacket();
  ASSERT_EQ(h->length, 58);
  EXPECT_EQ(h->data[2], 0x03);
  // Bytes 4 and 5 carry the length in 7-bit halves: 0 * 128 + 0x32 = 50. Those 50 bytes run from 6
  // to 55, which puts the checksum at 56 and the closing 0xF7 at 57.
  EXPECT_EQ(h->data[4], 0x00);
  EXPECT_EQ(h->data[5], 0x32);
  EXPECT_EQ(h->data[31], 2);
  EXPECT_EQ(std::memcmp(h->data + 32, "Piano C3", 8), 0);
  EXPECT_EQ(h->data[44], 3);
  EXPECT_EQ(h->data[49], 5);
  EXPECT_EQ(h->data[50], 0x12);
  EXPECT_EQ(h->data[51], 0x34);
  EXPECT_EQ(h->data[56], header.GetChecksum(h->data, 50, 6));
  EXPECT_EQ(h->data[57], 0xF7);
  MIDIPacket other{};
  other.length = 3;
  other.data[0] = 0x90;
  EXPECT_FALSE(header.IsMessageType(&other));
}

TEST(Sy99Messages, KeyNumbers) {
  CXMIDISY99Header h;
  struct Case {
    uint32_t value, rate;
    uint8_t key;
  };
  // The key depends on both 16-bit halves of the value: 6 * 65536 + 2 gives 0, 6 * 65536 + 87
  // gives 13 and 2 * 65536 + 87 gives 1. 255 means no key, be it for the value or for the rate.
  for (const Case& c :
       {Case{393218, 32000, 0}, Case{131159, 32000, 1}, Case{327980, 32000, 11}, Case{393216 + 2, 32000, 0},
        Case{393216 + 87, 32000, 13}, Case{655360 + 196908, 32000, 35}, Case{3014656 + 65538, 32000, 135},
        Case{393216 + 5, 32000, 255}, Case{393218, 48000, 255}, Case{393218, 44100, 255}})
    EXPECT_EQ(h.GetKeyNumber(c.value, c.rate), c.key) << c.value << " at " << c.rate;
}

TEST(NoteTable, NamesFrequenciesAndNearestNote) {
  CXMIDINoteTable table;
  uint8_t slot[256];
  struct Name {
    uint8_t note;
    const char* text;
  };
  // The octave is note / 12 - 2, so 69 / 12 = 5 gives A3 and 127 / 12 = 10 gives G8.
  for (const Name& n : {Name{0, "C-2"}, Name{60, "C3"}, Name{69, "A3"}, Name{81, "A4"}, Name{127, "G8"}}) {
    table.GetNoteName(n.note, slot);
    EXPECT_EQ(nameOf(slot), n.text);
  }
  EXPECT_NEAR(table.GetNoteFrequency(9), 6.875f, 1e-4);
  EXPECT_NEAR(table.GetNoteFrequency(69), 220.0f, 1e-3);
  EXPECT_NEAR(table.GetNoteFrequency(126), 5919.91f, 0.01);

  float deviation = 99.0f;
  int16_t note = -1;
  table.FindNote(440.0f, &deviation, slot, &note);
  EXPECT_EQ(note, 81);
  EXPECT_EQ(nameOf(slot), "A4");
  EXPECT_NEAR(deviation, 0.0f, 1e-3);
  // The deviation is in hertz: 445 - 440 = 5. Note 82 lies near 466.16 Hz, so 460 below is closer
  // to it than to 81.
  table.FindNote(445.0f, &deviation, slot, &note);
  EXPECT_EQ(note, 81);
  EXPECT_NEAR(deviation, 5.0f, 1e-3);
  table.FindNote(460.0f, &deviation, slot, &note);
  EXPECT_EQ(note, 82);
  // Marker values: a frequency without a note must empty the name and leave both outputs as they
  // were.
  deviation = 99.0f;
  note = -1;
  table.FindNote(5.0f, &deviation, slot, &note);
  EXPECT_EQ(slot[0], 0);
  EXPECT_EQ(note, -1);
  EXPECT_EQ(deviation, 99.0f);
  table.FindNote(8000.0f, &deviation, slot, &note);
  EXPECT_EQ(slot[0], 0);
}

TEST(TransferRecords, DefaultsFollowTheLastRecord) {
  {
    // The block ends this record before the next one is built; the values it held last then turn
    // up as the new record's defaults.
    CXMidiSDSRxTxPrms fresh;
    EXPECT_EQ(fresh.deviceID, 0);
    EXPECT_EQ(fresh.sampleNumber, 0u);
    EXPECT_EQ(fresh.bitDepth, 16);
    EXPECT_TRUE(fresh.handshaking);
    EXPECT_FALSE(fresh.GetURL());
    EXPECT_EQ(fresh.inPort, nullptr);
    fresh.deviceID = 3;
    fresh.sampleNumber = 65536 + 7;
    fresh.bitDepth = 12;
    fresh.handshaking = false;
  }
  CXMidiSDSRxTxPrms next;
  EXPECT_EQ(next.deviceID, 3);
  // 65536 + 7 keeps just its low 16 bits here.
  EXPECT_EQ(next.sampleNumber, 7u);
  EXPECT_EQ(next.bitDepth, 12);
  EXPECT_FALSE(next.handshaking);
  EXPECT_FALSE(CXMidiSDSRxTxPrms::GetDefaultHandshaking());
  CXMidiSDSRxTxPrms::SetDefaultHandshaking(true);
  EXPECT_TRUE(CXMidiSDSRxTxPrms::GetDefaultHandshaking());
  // The MIDI level keeps the whole 32-bit sample number.
  EXPECT_EQ(CXMidiRxTxPrms::DefaultSampleNumber(), 65543u);
  // This record's values become the defaults in turn, so they go back to the ones expected at the
  // top, which lets the test run again in the same process.
  next.deviceID = 0;
  next.sampleNumber = 0;
  next.bitDepth = 16;
  next.handshaking = true;
}

// Sample Dump Standard messages: byte layouts, the sample codec, and a
// Python reader and writer written from the standard's byte layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "midi/XMIDISDSACK.h"
#include "midi/XMIDISDSCancel.h"
#include "midi/XMIDISDSHeader.h"
#include "midi/XMIDISDSNACK.h"
#include "midi/XMIDISDSPacket.h"
#include "midi/XMIDISDSRqst.h"
#include "midi/XMIDISDSWait.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the Sample Dump Standard messages from three sides: fixed byte layouts, the float codec
// against itself, and both directions against a Python module. bytesOf and hex turn our messages
// into text for a script, while unhex and packetOf turn a script's output back into packets.
// runPython writes the script, runs it and returns its output as lines, which the tests then pick
// by index. The random samples use fixed seeds, so the input is the same on each run of a given
// build.
Bytes bytesOf(const XMIDIMessage& m) {
  const MIDIPacket* p = m.midiMessage();
  return Bytes(p->data, p->data + p->length);
}

// The bytes must fit in the packet's data array, as the copy has no limit of its own.
MIDIPacket packetOf(const Bytes& b) {
  MIDIPacket p{};
  p.length = static_cast<uint16_t>(b.size());
  std::copy(b.begin(), b.end(), p.data);
  return p;
}

std::string hex(const Bytes& b) {
  std::ostringstream s;
  for (size_t i = 0; i < b.size(); ++i) s << (i ? " " : "") << std::hex << int(b[i]);
  return s.str();
}

// Reads until a token is not hexadecimal or the stream ends, so a leading name has to be taken off
// the stream first.
Bytes unhex(std::istream& s) {
  Bytes b;
  unsigned v;
  while (s >> std::hex >> v) b.push_back(static_cast<uint8_t>(v));
  return b;
}

// Runs a script with the standard's module on its path; answers its output lines.
std::vector<std::string> runPython(const std::string& body, const std::string& inputPath = {}) {
  brevtest::TempDir dir;
  const std::string script = dir.file("check.py");
  // The stream is a temporary that closes at the end of this statement, so the whole script is on
  // disk before python3 starts.
  std::ofstream(script) << "import sys\nsys.path.insert(0, '" BREV_MIDI_PYTHON_DIR "')\nimport sds_standard as sds\n"
                        << body;
  std::string out;
  // How the script ended is not looked at here. A script that fails shows up as too few lines,
  // which is why the callers assert the line count before indexing.
  brevtest::RunCommand("/usr/bin/python3 " + script + " " + inputPath, &out);
  std::vector<std::string> lines;
  std::istringstream s(out);
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  return lines;
}

// Maps a signed word of the given depth to -1 up to just below 1. At 8 bits, -128 gives -1 and 127
// gives 0.9921875.
float fromSigned(int v, int bits) { return static_cast<float>(v) / static_cast<float>(1 << (bits - 1)); }

}  // namespace

TEST(SdsMessages, HeaderBytesAndFields) {
  auto h = makeRef<XMIDISDSHeader>(0, 0, 16, 44100, 1000, 0, 1000, kXMIDISDSLoopOff);
  // Numbers go out in 7-bit groups, lowest first. The period is 1000000000 / 44100 = 22675 ns, or
  // 1 * 16384 + 49 * 128 + 19, hence 0x13 0x31 0x01. The length 1000 is 7 * 128 + 104, hence 0x68
  // 0x07 0x00, and the loop end repeats it.
  EXPECT_EQ(bytesOf(*h), (Bytes{0xF0, 0x7E, 0x00, 0x01, 0x00, 0x00, 0x10, 0x13, 0x31, 0x01, 0x68,
                                0x07, 0x00, 0x00, 0x00, 0x00, 0x68, 0x07, 0x00, 0x7F, 0xF7}));
  EXPECT_EQ(h->sampleRate(), 44100u);
  EXPECT_EQ(h->sampleLength(), 1000u);
  // Starting from 9 shows that loop() really writes the 0 expected for the start.
  uint32_t s = 9, e = 9;
  uint8_t t = 0;
  h->loop(&s, &e, &t);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(e, 1000u);
  EXPECT_EQ(t, 0x7F);
  // Each output of loop() is optional, so null pointers must be skipped.
  h->loop(nullptr, nullptr, nullptr);

  // The sample number has 14 bits. 16384 needs a fifteenth, so both bytes come out 0.
  auto big = makeRef<XMIDISDSHeader>(0, 16384, 16, 48000, 0, 0, 0, 0);
  EXPECT_EQ(big->midiMessage()->data[4], 0);
  EXPECT_EQ(big->midiMessage()->data[5], 0);
  auto n300 = makeRef<XMIDISDSHeader>(0, 300, 16, 48000, 0, 0, 0, 0);
  EXPECT_EQ(n300->midiMessage()->data[4], 0x2C);
  EXPECT_EQ(n300->midiMessage()->data[5], 0x02);
  EXPECT_EQ(bytesOf(*makeRef<XMIDISDSRqst>(5, 300)), (Bytes{0xF0, 0x7E, 0x05, 0x03, 0x2C, 0x02, 0xF7}));
}

TEST(SdsMessages, RatesThroughThePeriod) {
  struct Case {
    uint32_t rate, period, back;
  };
  // The header stores a whole number of nanoseconds, so the rate is rounded on the way: 96000
  // becomes 10416 and returns as 96006. 44100 needs more than a plain division, since 1000000000 /
  // 22675 is about 44101.4. A rate of 0 must pass through without a division by zero.
  for (const Case& c : {Case{44100, 22675, 44100}, Case{48000, 20833, 48000}, Case{22050, 45351, 22050},
                        Case{96000, 10416, 96006}, Case{0, 0, 0}}) {
    auto h = makeRef<XMIDISDSHeader>(0, 0, 16, c.rate, 0, 0, 0, 0);
    EXPECT_EQ(h->samplePeriod(), c.period) << c.rate;
    EXPECT_EQ(h->sampleRate(), c.back) << c.rate;
  }
}

TEST(SdsMessages, PacketNumbersAndChecksum) {
  // Packet numbers are kept modulo 128, so 128 becomes 0, 129 becomes 1 and 127 steps on to 0.
  auto p = makeRef<XMIDISDSPacket>(0, 128);
  EXPECT_EQ(p->runningPacket(), 0);
  EXPECT_EQ(makeRef<XMIDISDSPacket>(0, 129)->runningPacket(), 1);
  p->setRunningPacket(127);
  p->incRunningPacket();
  EXPECT_EQ(p->runningPacket(), 0);
  EXPECT_EQ(makeRef<XMIDISDSACK>(0, 130)->packetNumber(), 2);

  auto empty = makeRef<XMIDISDSPacket>(0, 0);
  EXPECT_EQ(empty->setDataPacket(nullptr, 0, 16), 0);
  // 5 bytes of header, 120 of data, the checksum and the closing 0xF7 make 127, whatever the
  // number of samples.
  EXPECT_EQ(empty->midiMessage()->length, 127);
  for (int i = 5; i < 125; ++i) EXPECT_EQ(empty->midiMessage()->data[i], 0);
  // The checksum is the XOR of the bytes between 0xF0 and itself. With channel, number and data
  // all 0, that leaves 0x7E ^ 0x02 = 0x7C.
  EXPECT_EQ(empty->checksum(), 0x7C);
  EXPECT_EQ(empty->midiMessage()->data[126], 0xF7);
  EXPECT_TRUE(empty->hasValidChecksum());
  // Writing straight into the packet leaves the stored checksum as it was, so it no longer
  // matches.
  empty->midiMessage()->data[40] = 0x11;
  EXPECT_FALSE(empty->hasValidChecksum());
}

TEST(SdsMessages, EncodingClipsAndCountsSamples) {
  struct Case {
    // A sample maps to (x + 1) * 32767, left-justified in its 7-bit groups. At 16 bits, 0.0 gives
    // 32767, which spreads over three bytes as 0x3F 0x7F 0x60. Two-byte words take the top 14 bits
    // even at a depth of 8, so 1.0 is 0x7F 0x7F there.
    float x;
    uint32_t bits;
    Bytes word;
  };
  // 1.5 and -2 are out of range: clipped, they encode as the ends instead of wrapping.
  const Case cases[] = {{-1.0f, 16, {0x00, 0x00, 0x00}}, {0.0f, 16, {0x3F, 0x7F, 0x60}}, {1.0f, 16, {0x7F, 0x7F, 0x40}},
                        {-1.0f, 14, {0x00, 0x00}},       {0.0f, 14, {0x3F, 0x7F}},       {1.0f, 8, {0x7F, 0x7F}},
                        {1.5f, 16, {0x7F, 0x7F, 0x40}},  {-2.0f, 12, {0x00, 0x00}},      {1.5f, 8, {0x7F, 0x7F}}};
  for (const Case& c : cases) {
    auto p = makeRef<XMIDISDSPacket>(0, 0);
    EXPECT_EQ(p->setDataPacket(&c.x, 1, c.bits), 0);
    EXPECT_EQ(Bytes(p->midiMessage()->data + 5, p->midiMessage()->data + 5 + c.word.size()), c.word)
        << c.x << " at " << c.bits;
  }
  // One sample too many for either size: 120 data bytes hold 60 two-byte or 40 three-byte words.
  // Overflow is reported, but the samples that fit are still encoded and the checksum is still
  // filled in.
  std::vector<float> many(61, 0.5f);
  auto p14 = makeRef<XMIDISDSPacket>(0, 0);
  EXPECT_EQ(p14->setDataPacket(many.data(), 61, 14), kXMIDISDSPacketOverflow);
  EXPECT_NE(p14->midiMessage()->data[5 + 2 * 59], 0);  // the 60th sample is there
  auto p16 = makeRef<XMIDISDSPacket>(0, 0);
  EXPECT_EQ(p16->setDataPacket(many.data(), 41, 16), kXMIDISDSPacketOverflow);
  EXPECT_NE(p16->midiMessage()->data[5 + 3 * 39], 0);
  EXPECT_TRUE(p16->hasValidChecksum());
}

TEST(SdsMessages, DecodingEdges) {
  auto p = makeRef<XMIDISDSPacket>(0, 0);
  std::vector<float> buf(120, 7.0f);
  // Depths above 28 bits are refused with a count of 0, and the buffer keeps its 7.0.
  EXPECT_EQ(p->dataPacketToFloatBuffer(buf.data(), 29), 0u);
  EXPECT_EQ(buf[0], 7.0f);
  // A new packet holds zero words, and an all-zero word is the bottom of the range, not silence.
  EXPECT_EQ(p->dataPacketToFloatBuffer(buf.data(), 14), 60u);
  EXPECT_EQ(buf[0], -1.0f);
  const uint8_t top[] = {0x7F, 0x7F};
  // 0x7F 0x7F joins to 16383, and 16383 / 8192 - 1 = 0.9998779296875, so full scale falls one step
  // short of 1.
  EXPECT_DOUBLE_EQ(XMIDISDSPacket::SDS2Sample(top, 14), 0.9998779296875);
  const uint8_t mid[] = {0x40, 0x00};
  EXPECT_DOUBLE_EQ(XMIDISDSPacket::SDS2Sample(mid, 14), 0.0);
  const uint8_t zero3[] = {0x3F, 0x7F, 0x60};
  // This is the encoder's own word for 0.0. It decodes to 32767 / 32768 - 1, one 16-bit step below
  // zero.
  EXPECT_DOUBLE_EQ(XMIDISDSPacket::SDS2Sample(zero3, 16), -0.000030517578125);
  // A word takes as many 7-bit bytes as its depth needs: 1, 2, 3 and 4 bytes here, so 120 data
  // bytes hold 120, 60, 40 and 30 words.
  for (auto [bits, n] : {std::pair{7u, 120u}, {12u, 60u}, {20u, 40u}, {28u, 30u}})
    EXPECT_EQ(p->dataPacketToFloatBuffer(buf.data(), bits), n);
}

TEST(SdsMessages, ClassTests) {
  const Bytes ack = {0xF0, 0x7E, 0x00, 0x7F, 0x03, 0xF7};
  const Bytes ack7 = {0xF0, 0x7E, 0x00, 0x7F, 0x03, 0x00, 0xF7};
  const Bytes nak9 = {0xF0, 0x7E, 0x00, 0x7E, 0x03, 0x00, 0x00, 0x00, 0xF7};
  MIDIPacket a = packetOf(ack), a7 = packetOf(ack7), n9 = packetOf(nak9), none{};
  EXPECT_TRUE(XMIDISDSACK::compareType(&a));
  // The ACK test wants exactly six bytes and refuses a seventh, while the NACK test accepts a
  // nine-byte message.
  EXPECT_FALSE(XMIDISDSACK::compareType(&a7));
  EXPECT_TRUE(XMIDISDSNACK::compareType(&n9));
  EXPECT_FALSE(XMIDISDSWait::compareType(&n9));
  EXPECT_FALSE(XMIDISDSMessage::isMidiSampleDumpStandard(&none));
  EXPECT_FALSE(XMIDISDSMessage::isMidiSampleDumpStandard(nullptr));
  auto m = makeRef<XMIDISDSCancel>(1, 2);
  // With an argument the type is read from that packet, and an empty one gives 0. Without one it
  // comes from the object's own message.
  EXPECT_EQ(m->midiSDSMsgType(&none), 0);
  EXPECT_EQ(m->midiSDSMsgType(), kXMIDISDSCancelID);
  EXPECT_TRUE(XMIDISDSCancel::compareType(m->midiMessage()));
  EXPECT_TRUE(XMIDISDSHeader::compareType(makeRef<XMIDISDSHeader>(0, 0, 8, 1, 1, 0, 1, 0)->midiMessage()));
  EXPECT_TRUE(XMIDISDSRqst::compareType(makeRef<XMIDISDSRqst>(0, 1)->midiMessage()));
  EXPECT_TRUE(XMIDISDSPacket::compareType(makeRef<XMIDISDSPacket>(0, 1)->midiMessage()));
}

// The codec keeps 14 bits of every sample in the two-byte form and 16 in the
// three-byte form: a round trip stays within 2^-12 at every depth.
TEST(SdsMessages, CodecRoundTripsWithinItsPrecision) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (uint32_t bits : {8u, 12u, 14u, 16u}) {
    std::vector<float> x(XMIDISDSPacket::samplesPerPacket(bits));
    for (float& v : x) v = u(rng);
    // Both ends of the range are forced in, as random values would hardly hit them exactly.
    x[0] = -1.0f;
    x[1] = 1.0f;
    auto p = makeRef<XMIDISDSPacket>(0, 0);
    ASSERT_EQ(p->setDataPacket(x.data(), static_cast<uint32_t>(x.size()), bits), 0);
    // 120 floats are enough for any depth, the most being one-byte words at 7 bits or fewer.
    std::vector<float> y(120);
    ASSERT_EQ(p->dataPacketToFloatBuffer(y.data(), bits), x.size());
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y[i], x[i], 1.0 / 4096) << bits << " bits, sample " << i;
  }
}

TEST(SdsMessages, TheStandardsReaderParsesOurMessages) {
  brevtest::TempDir dir;
  const std::string input = dir.file("ours.txt");
  std::ofstream in(input);
  in << "0 " << hex(bytesOf(*makeRef<XMIDISDSHeader>(5, 12345, 16, 44100, 2000000, 1234567, 1999999, 0))) << "\n";
  in << "0 " << hex(bytesOf(*makeRef<XMIDISDSRqst>(9, 300))) << "\n";
  in << "0 " << hex(bytesOf(*makeRef<XMIDISDSACK>(2, 200))) << "\n";
  in << "0 " << hex(bytesOf(*makeRef<XMIDISDSNACK>(2, 3))) << "\n";
  in << "0 " << hex(bytesOf(*makeRef<XMIDISDSWait>(2, 4))) << "\n";
  in << "0 " << hex(bytesOf(*makeRef<XMIDISDSCancel>(2, 5))) << "\n";
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<std::vector<float>> sources;
  // Each packet line starts with its depth, because a data packet does not carry it and the script
  // needs it to split the words. The other messages put 0 there.
  for (uint32_t bits : {8u, 12u, 14u, 16u}) {
    std::vector<float> x(XMIDISDSPacket::samplesPerPacket(bits));
    for (float& v : x) v = u(rng);
    auto p = makeRef<XMIDISDSPacket>(1, 130);
    p->setDataPacket(x.data(), static_cast<uint32_t>(x.size()), bits);
    in << bits << " " << hex(bytesOf(*p)) << "\n";
    sources.push_back(x);
  }
  // Closing flushes the text, so the script finds the whole file when it opens it.
  in.close();
  const auto lines = runPython(R"PY(
for line in open(sys.argv[1]):
    words = line.split()
    bits, msg = int(words[0]), [int(w, 16) for w in words[1:]]
    k = sds.kind(msg)
    if k == sds.HEADER:
        h = sds.parse_header(msg)
        print('header', h['channel'], h['sample'], h['bits'], h['period'], h['length'], h['loop_start'], h['loop_end'], h['loop_type'])
    elif k == sds.PACKET:
        p = sds.parse_packet(msg)
        n = sds.words_per_packet(bits)
        print('packet', p['channel'], p['number'], int(p['valid']), *sds.decode_words(p['data'], bits, n))
    elif k == sds.REQUEST:
        print('request', msg[2], sds.join7(msg[4:6]), len(msg))
    else:
        print('hs', k, msg[2], msg[4], len(msg))
)PY",
                               input);
  // Six single messages and four packets, one line for each.
  ASSERT_EQ(lines.size(), 10u);
  // 2000000 still fits the three 7-bit groups of a length, which end at 2097151.
  EXPECT_EQ(lines[0], "header 5 12345 16 22675 2000000 1234567 1999999 0");
  EXPECT_EQ(lines[1], "request 9 300 7");
  // 127 is the ACK's type byte 0x7F, 72 is packet number 200 modulo 128, and 6 is the message
  // length.
  EXPECT_EQ(lines[2], "hs 127 2 72 6");
  EXPECT_EQ(lines[3], "hs 126 2 3 6");
  EXPECT_EQ(lines[4], "hs 124 2 4 6");
  EXPECT_EQ(lines[5], "hs 125 2 5 6");
  const uint32_t depths[] = {8, 12, 14, 16};
  for (size_t d = 0; d < 4; ++d) {
    std::istringstream s(lines[6 + d]);
    std::string word;
    int channel, number, valid;
    s >> word >> channel >> number >> valid;
    EXPECT_EQ(word, "packet");
    EXPECT_EQ(channel, 1);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(valid, 1) << depths[d];
    const int bits = static_cast<int>(depths[d]);
    // At 8 bits the tolerance is 2 / 128. At 16 bits 2 / 32768 would be finer than the codec
    // promises, so 1 / 4096 applies.
    for (size_t i = 0; i < sources[d].size(); ++i) {
      int v = 0;
      ASSERT_TRUE(s >> v);
      // Two steps of the depth, and never finer than the codec's own 2^-12.
      EXPECT_NEAR(fromSigned(v, bits), sources[d][i], std::max(2.0 / (1 << (bits - 1)), 1.0 / 4096))
          << bits << " bits, word " << i;
    }
  }
}

TEST(SdsMessages, OurClassesReadTheStandardsMessages) {
  const auto lines = runPython(R"PY(
def show(name, msg):
    print(name, ' '.join('%x' % b for b in msg))
show('header', sds.header(3, 300, 12, 20833, 1500000, 100, 1400000, 1))
for bits in (8, 12, 14, 16):
    n = sds.words_per_packet(bits)
    top = 1 << (bits - 1)
    values = [(i * 7919) % (2 * top) - top for i in range(n)]
    show('packet%d' % bits, sds.packet(4, 77, values, bits))
    print('values%d' % bits, *values)
show('ack', sds.handshake(sds.ACK, 1, 9))
show('nak', sds.handshake(sds.NAK, 1, 9))
show('wait', sds.handshake(sds.WAIT, 1, 9))
show('cancel', sds.handshake(sds.CANCEL, 1, 9))
)PY");
  ASSERT_EQ(lines.size(), 13u);
  auto message = [&](size_t i, const std::string& name) {
    std::istringstream s(lines[i]);
    std::string w;
    s >> w;
    // This has to be an EXPECT: ASSERT returns without a value, which a lambda that returns a
    // packet cannot do.
    EXPECT_EQ(w, name);
    return packetOf(unhex(s));
  };
  MIDIPacket h = message(0, "header");
  ASSERT_TRUE(XMIDISDSHeader::compareType(&h));
  // The fields set by the default constructor do not matter, since setMIDIMessage brings in the
  // whole parsed message.
  auto header = makeRef<XMIDISDSHeader>();
  header->setMIDIMessage(&h);
  EXPECT_EQ(header->sampleNumber(), 300);
  EXPECT_EQ(header->bitPerSample(), 12);
  // The script's period of 20833 ns gives about 48000.8, which is cut to 48000.
  EXPECT_EQ(header->sampleRate(), 48000u);
  EXPECT_EQ(header->sampleLength(), 1500000u);
  uint32_t s = 0, e = 0;
  uint8_t t = 0;
  header->loop(&s, &e, &t);
  EXPECT_EQ(s, 100u);
  EXPECT_EQ(e, 1400000u);
  EXPECT_EQ(t, kXMIDISDSLoopAlternating);
  const uint32_t depths[] = {8, 12, 14, 16};
  for (size_t d = 0; d < 4; ++d) {
    const uint32_t depth = depths[d];
    MIDIPacket p = message(1 + 2 * d, "packet" + std::to_string(depth));
    ASSERT_TRUE(XMIDISDSPacket::compareType(&p));
    auto packet = makeRef<XMIDISDSPacket>();
    packet->setMIDIMessage(&p);
    EXPECT_TRUE(packet->hasValidChecksum());
    EXPECT_EQ(packet->runningPacket(), 77);
    std::vector<float> y(120);
    const uint32_t n = packet->dataPacketToFloatBuffer(y.data(), depth);
    std::istringstream vs(lines[2 + 2 * d]);
    std::string w;
    vs >> w;
    for (uint32_t i = 0; i < n; ++i) {
      int v = 0;
      ASSERT_TRUE(vs >> v);
      // Equality is exact here because the decoder only scales by powers of two. At 8 bits, -128
      // is stored as 0 and decodes to exactly -1.
      EXPECT_EQ(y[i], fromSigned(v, static_cast<int>(depth))) << depth << " bits, word " << i;
    }
  }
  MIDIPacket ack = message(9, "ack"), nak = message(10, "nak"), wait = message(11, "wait"),
             cancel = message(12, "cancel");
  EXPECT_TRUE(XMIDISDSACK::compareType(&ack));
  EXPECT_TRUE(XMIDISDSNACK::compareType(&nak));
  EXPECT_TRUE(XMIDISDSWait::compareType(&wait));
  EXPECT_TRUE(XMIDISDSCancel::compareType(&cancel));
  // The two messages have the same length and differ only in the type byte, so this shows that the
  // byte is checked.
  EXPECT_FALSE(XMIDISDSACK::compareType(&nak));
}

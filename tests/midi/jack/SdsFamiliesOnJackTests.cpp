// A sox-made sample sent as a sample dump to mido on JACK MIDI, once built
// with the numeric messages and once with the object messages: mido hears
// the same bytes, and both decoders read the same words back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "midi/CXMIDISDSHeader.h"
#include "midi/CXMIDISDSPacket.h"
#include "midi/XMIDIOutPort.h"
#include "midi/XMIDISDSHeader.h"
#include "midi/XMIDISDSPacket.h"
#include "midi/jack/MidiJackFixture.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"

using namespace brevtest;

namespace {

constexpr uint32_t kBits = 16;
constexpr uint32_t kPerPacket = 40;  // three-byte words

std::vector<float> soxSample(const TempDir& dir) {
  const std::string raw = dir.file("tone.f32");
  if (RunCommand("sox -n -r 22050 -c 1 -t f32 " + raw + " synth 0.01 sine 440 vol 0.9 2>/dev/null") != 0) return {};
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> x(bytes.size() / sizeof(float));
  std::memcpy(x.data(), bytes.data(), x.size() * sizeof(float));
  return x;
}

Bytes bytesOf(const MIDIPacket* p) { return Bytes(p->data, p->data + p->length); }

std::vector<Bytes> numericDump(const std::vector<float>& x) {
  std::vector<Bytes> out;
  CXMIDISDSHeader h;
  h.InitMessage(0, kBits, 22050, uint32_t(x.size()), 0, uint32_t(x.size()) - 1, 0x7F, 0);
  out.push_back(bytesOf(h.GetMIDIPacket()));
  CXMIDISDSPacket p;
  p.InitMessage(0, 0);
  for (size_t at = 0; at < x.size(); at += kPerPacket) {
    p.SetDataPacket(x.data() + at, uint32_t(std::min<size_t>(kPerPacket, x.size() - at)), kBits);
    out.push_back(bytesOf(p.GetMIDIPacket()));
    p.IncRunningPacket();
  }
  return out;
}

std::vector<Bytes> objectDump(const std::vector<float>& x) {
  SystemLogCapture quiet;  // the header logs its fields
  std::vector<Bytes> out;
  auto h = makeRef<XMIDISDSHeader>(0, 0, kBits, 22050, uint32_t(x.size()), 0, uint32_t(x.size()) - 1, 0x7F);
  out.push_back(bytesOf(h->midiMessage()));
  auto p = makeRef<XMIDISDSPacket>(0, 0);
  for (size_t at = 0; at < x.size(); at += kPerPacket) {
    p->setDataPacket(x.data() + at, uint32_t(std::min<size_t>(kPerPacket, x.size() - at)), kBits);
    out.push_back(bytesOf(p->midiMessage()));
    p->incRunningPacket();
  }
  return out;
}

}  // namespace

TEST_F(MidiJackTest, ASampleDumpBuiltWithEitherFamilyReachesMidoAsTheSameWords) {
  TempDir dir;
  const std::vector<float> x = soxSample(dir);
  ASSERT_EQ(x.size(), 220u);
  startPeer();
  auto out = makeRef<XMIDIOutPort>(client_, true, destination(), 0);
  ASSERT_TRUE(out->enableTx());
  std::vector<Bytes> sent = numericDump(x);
  const std::vector<Bytes> objects = objectDump(x);
  ASSERT_EQ(sent.size(), 7u);  // a header and six packets
  sent.insert(sent.end(), objects.begin(), objects.end());
  for (const Bytes& b : sent) {
    const MIDIPacket p = packetOf(b);
    ASSERT_EQ(out->txSysExMessage(&p), 0);
    ASSERT_TRUE(spinUntil([&] { return out->readyToTxSysExMessage(); }));
  }
  RepeatlessReceiver received(*peer_);
  const std::vector<Bytes> heard = received.receive(sent.size(), 5000);
  ASSERT_EQ(heard, sent);

  // The numeric half read word by word, the object half packet by packet.
  std::vector<float> numericWords, objectWords;
  for (size_t m = 1; m < 7; ++m)
    for (uint32_t i = 0; i < kPerPacket; ++i)
      numericWords.push_back(float(SDS2Sample(heard[m].data() + 5 + 3 * i, kBits)));
  auto packet = makeRef<XMIDISDSPacket>();
  float words[120];
  for (size_t m = 8; m < 14; ++m) {
    const MIDIPacket p = packetOf(heard[m]);
    packet->setMIDIMessage(&p);
    ASSERT_TRUE(packet->hasValidChecksum());
    const uint32_t n = packet->dataPacketToFloatBuffer(words, kBits);
    objectWords.insert(objectWords.end(), words, words + n);
  }
  EXPECT_EQ(numericWords, objectWords);
  CXMIDISDSHeader h;
  const MIDIPacket hp = packetOf(heard[0]);
  h.SetMIDIPacket(&hp);
  ASSERT_TRUE(h.IsMessageType(&hp));
  ASSERT_EQ(h.SampleLength(), x.size());
  EXPECT_EQ(h.SampleRate(), 22050u);
  // The words are the sample to the codec's precision: one truncated step of
  // 2^-15, and up to 2^-14 from its scales (32767 in, 32768 out); 1e-4.
  for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(numericWords[i], x[i], 1e-4) << i;
}

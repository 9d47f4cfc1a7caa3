/*
 * Writes and reads sample-dump messages byte by byte in a caller's packet. Each write function
 * starts with frame, which clears the packet and sets the fixed bytes, and then adds its own
 * fields as 7-bit groups. A data packet takes two steps: writePacketFrame for the frame and
 * number, then encodePacket for the words and checksum.
 */
#include "midi/MIDISDSCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ReportError.h"

void MIDISDSCodec::frame(MIDIPacket& p, uint8_t deviceID, uint8_t subID, uint16_t length) {
  // Clears the whole packet, so fields a caller does not set go out as 0 and nothing of an earlier
  // message remains.
  std::memset(&p, 0, sizeof p);
  p.data[0] = 0xF0;
  p.data[1] = 0x7E;
  p.data[2] = deviceID;
  p.data[3] = subID;
  p.data[length - 1] = 0xF7;
  p.length = length;
}

void MIDISDSCodec::writeHeader(MIDIPacket& p, uint8_t deviceID, uint16_t sampleNumber, uint8_t bitsPerSample,
                               uint32_t sampleRate, uint32_t sampleLength, uint32_t loopStart, uint32_t loopEnd,
                               uint8_t loopType) {
  frame(p, deviceID, 0x01, 21);
  uint8_t* d = p.data;
  put14(d + 4, sampleNumber);
  d[6] = bitsPerSample & 0x7F;
  put21(d + 7, periodOfRate(sampleRate));
  put21(d + 10, sampleLength);
  put21(d + 13, loopStart);
  put21(d + 16, loopEnd);
  d[19] = loopType & 0x7F;
}

void MIDISDSCodec::writeRequest(MIDIPacket& p, uint8_t deviceID, uint16_t sampleNumber) {
  frame(p, deviceID, 0x03, 7);
  put14(p.data + 4, sampleNumber);
}

void MIDISDSCodec::writeHandshake(MIDIPacket& p, uint8_t deviceID, uint8_t subID, uint16_t packetNumber) {
  frame(p, deviceID, subID, 6);
  p.data[4] = packetNumber & 0x7F;
}

void MIDISDSCodec::writePacketFrame(MIDIPacket& p, uint8_t deviceID, uint16_t packetNumber) {
  frame(p, deviceID, 0x02, kPacketLength);
  p.data[4] = packetNumber & 0x7F;
}

void MIDISDSCodec::headerLoop(const MIDIPacket& p, uint32_t* loopStart, uint32_t* loopEnd, uint8_t* loopType) {
  if (loopStart) *loopStart = get21(p.data + 13);
  if (loopEnd) *loopEnd = get21(p.data + 16);
  if (loopType) *loopType = p.data[19];
}

bool MIDISDSCodec::isSDS(const MIDIPacket* p) {
  return p && p->length != 0 && p->data[0] == 0xF0 && p->data[1] == 0x7E;
}

uint8_t MIDISDSCodec::subID(const MIDIPacket* p) { return isSDS(p) ? p->data[3] : 0; }

void MIDISDSCodec::put14(uint8_t* at, uint32_t v) {
  // The low seven bits go first: 200 is stored as 0x48, 0x01 and reads back as 72 + 128. The
  // largest value that fits is 16383.
  at[0] = v & 0x7F;
  at[1] = (v >> 7) & 0x7F;
}

void MIDISDSCodec::put21(uint8_t* at, uint32_t v) {
  at[0] = v & 0x7F;
  at[1] = (v >> 7) & 0x7F;
  at[2] = (v >> 14) & 0x7F;
}

uint32_t MIDISDSCodec::get14(const uint8_t* at) { return (at[0] & 0x7Fu) | (at[1] & 0x7Fu) << 7; }

uint32_t MIDISDSCodec::get21(const uint8_t* at) {
  return (at[0] & 0x7Fu) | (at[1] & 0x7Fu) << 7 | (at[2] & 0x7Fu) << 14;
}

uint8_t MIDISDSCodec::xorOf(const MIDIPacket& p, uint32_t first, uint32_t count) {
  uint8_t sum = 0;
  for (uint32_t i = first; i < first + count && i < kMIDIPacketDataSize; ++i) sum ^= p.data[i];
  return sum;
}

uint32_t MIDISDSCodec::periodOfRate(uint32_t rate) {
  // The fraction is dropped: 44100 Hz gives 22675 ns, not 22675.7.
  return rate == 0 ? 0 : static_cast<uint32_t>(1000000000.0 / static_cast<double>(rate));
}

uint32_t MIDISDSCodec::rateOfPeriod(uint32_t period) {
  if (period == 0) return 0;
  const auto rate = static_cast<uint32_t>(1000000000.0 / static_cast<double>(period));
  // Undoes that truncation for the one common rate: a period of 22675 divides back to 44101 and
  // 22676 to 44099.
  return rate == 44099 || rate == 44101 ? 44100 : rate;
}

uint32_t MIDISDSCodec::samplesPerPacket(uint32_t bits) {
  // The 120 data bytes divided by the bytes per word, at seven bits a byte: 16 bits need three
  // bytes, hence 40 words.
  if (bits <= 7) return 120;
  if (bits <= 14) return 60;
  if (bits <= 21) return 40;
  if (bits <= 28) return 30;
  return 0;
}

int32_t MIDISDSCodec::encodePacket(MIDIPacket& p, const float* samples, uint32_t count, uint32_t bitsPerSample,
                                   const char* twoByteText, const char* threeByteText) {
  const bool twoBytes = bitsPerSample <= 14;
  const uint32_t width = twoBytes ? 2 : 3;
  const uint32_t most = twoBytes ? 60 : 40;
  int32_t result = 0;
  if (count > most) {
    ReportError(twoBytes ? twoByteText : threeByteText, kTooManySamples);
    count = most;
    result = kTooManySamples;
  }
  uint8_t* d = p.data;
  std::fill(d + kDataStart, d + kDataStart + kDataBytes, uint8_t{0});
  // A null `samples` still yields a complete packet with zero data bytes.
  for (uint32_t i = 0; i < count && samples; ++i) {
    // Out-of-range samples would wrap into full-scale clicks.
    const double x = std::clamp(static_cast<double>(samples[i]), -1.0, 1.0);
    // Maps -1..+1 onto 0..65534, so a sample of 0 becomes 32767.
    const auto v = static_cast<uint32_t>(std::trunc((x + 1.0) * 32767.0)) & 0xFFFF;
    uint8_t* w = d + kDataStart + width * i;
    // The 16-bit value is left-justified: 32767 becomes 3F 7F 60. Two-byte words leave out its
    // lowest two bits.
    w[0] = (v >> 9) & 0x7F;
    w[1] = (v >> 2) & 0x7F;
    if (!twoBytes) w[2] = static_cast<uint8_t>((v & 3) << 5);
  }
  // The sum covers the running number in byte 4 as well as the data, so the number must be in
  // place before encoding.
  d[125] = xorOf(p, 1, 124) & 0x7F;
  d[126] = 0xF7;
  p.length = kPacketLength;
  return result;
}

double MIDISDSCodec::wordToSample(const uint8_t* w, uint32_t bits) {
  // The first byte lands in bits 25 to 31 and each further one adds seven lower bits, so every
  // depth shares one scale: 40 00 00 reads as 0.0. Bytes are expected to be below 0x80.
  uint32_t u = static_cast<uint32_t>(w[0]) << 25;
  if (bits >= 8) u += static_cast<uint32_t>(w[1]) << 18;
  if (bits >= 15) u += static_cast<uint32_t>(w[2]) << 11;
  if (bits >= 22) u += static_cast<uint32_t>(w[3]) << 4;
  return static_cast<double>(u) * (1.0 / 2147483648.0) - 1.0;
}

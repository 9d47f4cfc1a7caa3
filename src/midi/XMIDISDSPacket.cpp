#include "midi/XMIDISDSPacket.h"

#include <algorithm>
#include <cmath>

#include "core/ReportError.h"

XMIDISDSPacket::XMIDISDSPacket(uint8_t deviceID, uint16_t packetNumber) : XMIDISDSMessage(deviceID & 0x7F) {
  build(kXMIDISDSPacketID, 127);
  midiMessage_.data[4] = packetNumber & 0x7F;
}

uint8_t XMIDISDSPacket::SDSCheckSum(uint32_t first, uint32_t count) const {
  uint8_t sum = 0;
  for (uint32_t i = first; i < first + count && i < kMIDIPacketDataSize; ++i) sum ^= midiMessage_.data[i];
  return sum & 0x7F;
}

uint32_t XMIDISDSPacket::samplesPerPacket(uint32_t bits) {
  if (bits <= 7) return 120;
  if (bits <= 14) return 60;
  if (bits <= 21) return 40;
  if (bits <= 28) return 30;
  return 0;
}

int32_t XMIDISDSPacket::setDataPacket(const float* samples, uint32_t count, uint32_t bitsPerSample) {
  const bool twoBytes = bitsPerSample <= 14;
  const uint32_t width = twoBytes ? 2 : 3;
  const uint32_t most = twoBytes ? 60 : 40;
  int32_t result = 0;
  if (count > most) {
    ReportError(twoBytes ? " ERROR: inBufferLength > 60 into [XMIDISDSPacket setDataPacket]"
                         : " ERROR: bufferLength > 40 into [XMIDISDSPacket setDataPacket]",
                kXMIDISDSPacketOverflow);
    count = most;
    result = kXMIDISDSPacketOverflow;
  }
  uint8_t* d = midiMessage_.data;
  std::fill(d + 5, d + 125, uint8_t{0});
  for (uint32_t i = 0; i < count && samples; ++i) {
    // Out-of-range samples would wrap into full-scale clicks.
    const double x = std::clamp(static_cast<double>(samples[i]), -1.0, 1.0);
    const auto v = static_cast<uint32_t>(std::trunc((x + 1.0) * 32767.0)) & 0xFFFF;
    uint8_t* w = d + 5 + width * i;
    w[0] = (v >> 9) & 0x7F;
    w[1] = (v >> 2) & 0x7F;
    if (!twoBytes) w[2] = static_cast<uint8_t>((v & 3) << 5);
  }
  d[125] = SDSCheckSum(1, 124);
  d[126] = 0xF7;
  midiMessage_.length = 127;
  return result;
}

double XMIDISDSPacket::SDS2Sample(const uint8_t* w, uint32_t bits) {
  uint32_t u = static_cast<uint32_t>(w[0]) << 25;
  if (bits >= 8) u += static_cast<uint32_t>(w[1]) << 18;
  if (bits >= 15) u += static_cast<uint32_t>(w[2]) << 11;
  if (bits >= 22) u += static_cast<uint32_t>(w[3]) << 4;
  return static_cast<double>(u) * (1.0 / 2147483648.0) - 1.0;
}

uint32_t XMIDISDSPacket::dataPacketToFloatBuffer(float* buffer, uint32_t bits) const {
  const uint32_t n = samplesPerPacket(bits);
  if (n == 0 || !buffer) return 0;
  const uint32_t width = 120 / n;
  for (uint32_t i = 0; i < n; ++i)
    buffer[i] = static_cast<float>(SDS2Sample(midiMessage_.data + 5 + width * i, bits));
  return n;
}

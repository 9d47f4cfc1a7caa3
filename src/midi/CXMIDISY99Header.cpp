#include "midi/CXMIDISY99Header.h"

#include <cstring>

namespace {

struct KeyTables {
  uint32_t rate;
  uint32_t firstKeys[12];
  uint32_t octaveBases[12];
  uint32_t keyOffsets[12];
};

// Only the 32000 Hz tables are known. The other rates the instrument uses
// (0, 1, 22050, 30000, 44100) follow the same pattern with values that
// cannot be derived from these, so they answer 255 like any unknown rate.
constexpr KeyTables kTables[] = {
    {32000,
     {393218, 131159, 131372, 196610, 196695, 196908, 262146, 262231, 262444, 327682, 327767, 327980},
     {393216, 393216, 655360, 917504, 1179648, 1441792, 1703936, 1966080, 2228224, 2490368, 2752512, 3014656},
     {2, 87, 300, 65538, 65623, 65836, 131074, 131159, 131372, 196610, 196695, 196908}},
};

void put32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}

}  // namespace

void CXMIDISY99Header::SetHeader(uint8_t deviceNumber, uint8_t sampleNumber, const uint8_t* name, uint32_t a,
                                 uint32_t b, uint8_t c, uint8_t d, uint8_t e, uint16_t f) {
  SetDeviceNumber(deviceNumber & 0x7F);
  const uint32_t g = EncodeValue(b, 1), h = EncodeValue(c, a), l = EncodeValue(d, 0);
  uint8_t* p = packet_.data;
  std::memset(p, 0, 58);
  p[0] = 0xF0;
  p[1] = 0x43;
  p[2] = GetDeviceNumber();
  p[3] = 0x7A;
  p[4] = 0x00;
  p[5] = 0x32;
  std::memcpy(p + 6, kCXMIDISY99Signature, 10);
  p[31] = sampleNumber & 0x7F;
  if (name) std::memcpy(p + 32, name + 1, 8);
  put32(p + 40, g);
  p[44] = c;
  put32(p + 45, h);
  p[49] = e;
  p[50] = static_cast<uint8_t>(f >> 8);
  p[51] = static_cast<uint8_t>(f);
  put32(p + 52, l);
  p[56] = GetChecksum(p, 50, 6);
  p[57] = 0xF7;
  packet_.length = 58;
}

uint8_t CXMIDISY99Header::GetKeyNumber(uint32_t pitchValue, uint32_t rate) const {
  for (const KeyTables& t : kTables) {
    if (t.rate != rate) continue;
    int found = -1;
    for (int i = 0; i < 12; ++i)
      if (t.firstKeys[i] == pitchValue) found = i;
    if (found >= 0) return static_cast<uint8_t>(found);
    // Equal bases belong to the later octave: the first twelve keys come
    // from their own table.
    for (int j = 11; j >= 0; --j) {
      if (t.octaveBases[j] > pitchValue) continue;
      for (int k = 0; k < 12; ++k)
        if (t.keyOffsets[k] == pitchValue - t.octaveBases[j]) return static_cast<uint8_t>(12 * j + k);
    }
    return 255;
  }
  return 255;
}

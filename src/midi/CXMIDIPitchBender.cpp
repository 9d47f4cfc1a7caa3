/*
 * Converts between a signed bend and two 7-bit data bytes; a bend of 0 is stored as 0, 64.
 */
#include "midi/CXMIDIPitchBender.h"

#include <algorithm>

CXMIDIPitchBender::CXMIDIPitchBender(uint8_t channel, int16_t bend) : CXMIDIChannelVoicesMsg(channel) {
  Build(0xE0, 3, 0, 0);
  SetPitchBend(bend);
}

int16_t CXMIDIPitchBender::GetPitchBend() const {
  return static_cast<int16_t>(static_cast<int32_t>(MIDIJoin14Bits(&packet_.data[1])) - 8192);
}

void CXMIDIPitchBender::SetPitchBend(int16_t bend) {
  // Without the clamp, 8192 would become 16384, whose low 14 bits are 0, and read back as -8192.
  const auto v = static_cast<uint32_t>(std::clamp<int32_t>(bend, -8192, 8191) + 8192);
  packet_.data[1] = static_cast<uint8_t>(v & 0x7F);
  packet_.data[2] = static_cast<uint8_t>((v >> 7) & 0x7F);
}

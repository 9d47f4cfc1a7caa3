/*
 * Keeps channel_ and the low four status bits equal: SetChannel writes both, and Build ORs
 * channel_ into the kind, so the channel must be set before Build.
 */
#include "midi/CXMIDIChannelVoicesMsg.h"

CXMIDIChannelVoicesMsg::CXMIDIChannelVoicesMsg(uint8_t channel) { SetChannel(channel); }

void CXMIDIChannelVoicesMsg::SetChannel(uint8_t channel) {
  // Only four bits are kept, so 18 becomes channel 2.
  channel_ = channel & 0x0F;
  packet_.data[0] = static_cast<uint8_t>((packet_.data[0] & 0xF0) | channel_);
}

void CXMIDIChannelVoicesMsg::Build(int16_t kind, uint16_t length, uint8_t data1, uint8_t data2) {
  kind_ = kind;
  packet_.length = length;
  packet_.data[0] = static_cast<uint8_t>(kind | channel_);
  packet_.data[1] = data1;
  packet_.data[2] = data2;
}

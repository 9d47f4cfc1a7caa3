/*
 * Builds the header request in the held packet; the bytes between the signature and the sample
 * number stay zero from the memset.
 */
#include "midi/CXMIDISY99HdrRequest.h"

#include <cstring>

void CXMIDISY99HdrRequest::SetRequest(uint8_t sampleNumber, uint8_t deviceNumber) {
  SetDeviceNumber(deviceNumber & 0x7F);
  std::memset(packet_.data, 0, 31);
  uint8_t* d = packet_.data;
  d[0] = 0xF0;
  d[1] = 0x43;
  d[2] = static_cast<uint8_t>(0x20 + GetDeviceNumber());
  d[3] = 0x7A;
  std::memcpy(d + 4, kCXMIDISY99Signature, 10);
  d[29] = sampleNumber & 0x7F;
  d[30] = 0xF7;
  packet_.length = 31;
}

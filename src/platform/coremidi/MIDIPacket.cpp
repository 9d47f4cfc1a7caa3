/*
 * Builds a packed packet list in the caller's buffer: Init clears the count, then Add places
 * packets one behind another.
 */
#include "platform/coremidi/MIDIPacket.h"

#include <cstring>

MIDIPacket* MIDIPacketListInit(MIDIPacketList* list, size_t listBytes) {
  if (!list || listBytes < sizeof(uint32_t)) return nullptr;
  list->numPackets = 0;
  return reinterpret_cast<MIDIPacket*>(reinterpret_cast<uint8_t*>(list) + sizeof(uint32_t));
}

MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, size_t listBytes, MIDIPacket* current, uint64_t timeStamp,
                              uint16_t length, const uint8_t* data) {
  if (!list || !current || length > kMIDIPacketDataSize || (length && !data)) return nullptr;
  uint8_t* const begin = reinterpret_cast<uint8_t*>(list);
  uint8_t* at = reinterpret_cast<uint8_t*>(current);
  // In an empty list, current is already the free place; otherwise it is the last packet and must
  // be stepped over.
  if (list->numPackets > 0) at += kMIDIPacketHeaderSize + current->length;
  // Checked first, so the subtraction below cannot go negative and wrap to a huge size.
  if (at < begin + sizeof(uint32_t) || at > begin + listBytes) return nullptr;
  if (static_cast<size_t>(begin + listBytes - at) < kMIDIPacketHeaderSize + length) return nullptr;
  auto* p = reinterpret_cast<MIDIPacket*>(at);
  p->timeStamp = timeStamp;
  p->length = length;
  if (length) std::memcpy(p->data, data, length);
  ++list->numPackets;
  return p;
}

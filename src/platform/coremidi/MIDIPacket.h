#pragma once
// The MIDI packet record and packet lists. A list is a 32-bit packet count
// followed by the packets; each packet is a 64-bit host time, a 16-bit
// length and that many data bytes, and the next packet starts right behind
// the last data byte. Lists travel with their size in bytes, so a reader
// can refuse a length that points past the end.

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t kMIDIPacketDataSize = 256;

#pragma pack(push, 1)
struct MIDIPacket {
  uint64_t timeStamp;
  uint16_t length;
  uint8_t data[kMIDIPacketDataSize];
};

struct MIDIPacketList {
  uint32_t numPackets;
  MIDIPacket packet[1];
};
#pragma pack(pop)

// Bytes of a packet header (time stamp and length).
inline constexpr size_t kMIDIPacketHeaderSize = sizeof(uint64_t) + sizeof(uint16_t);

// Starts an empty list in a buffer of `listBytes`; null when the buffer
// cannot hold the count. Answers the place of the first packet.
MIDIPacket* MIDIPacketListInit(MIDIPacketList* list, size_t listBytes);

// Appends a packet of `length` bytes behind `current` (the answer of the
// previous call, or of MIDIPacketListInit). Answers the new packet, or null
// when the buffer is too small or the length above 256.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, size_t listBytes, MIDIPacket* current, uint64_t timeStamp,
                              uint16_t length, const uint8_t* data);

// The packet behind `packet`, stepping by its own length field.
inline const MIDIPacket* MIDIPacketNext(const MIDIPacket* packet) {
  return reinterpret_cast<const MIDIPacket*>(reinterpret_cast<const uint8_t*>(packet) + kMIDIPacketHeaderSize +
                                             packet->length);
}

// Walks a list of `listBytes` bytes without reading past it: calls `visit`
// with each packet and the number of its data bytes that lie inside the
// list (its length, at most 256). A packet whose header does not fit, or
// whose length reaches past the list, ends the walk. Answers the number of
// packets visited.
template <class Visit>
uint32_t MIDIPacketListWalk(const MIDIPacketList* list, size_t listBytes, Visit&& visit) {
  if (!list || listBytes < sizeof(uint32_t)) return 0;
  const uint8_t* const begin = reinterpret_cast<const uint8_t*>(list);
  const uint8_t* const end = begin + listBytes;
  const uint8_t* at = begin + sizeof(uint32_t);
  uint32_t visited = 0;
  for (uint32_t i = 0; i < list->numPackets; ++i) {
    if (static_cast<size_t>(end - at) < kMIDIPacketHeaderSize) break;
    const auto* p = reinterpret_cast<const MIDIPacket*>(at);
    const size_t length = p->length;
    if (static_cast<size_t>(end - at) - kMIDIPacketHeaderSize < length) break;
    visit(*p, static_cast<uint16_t>(length < kMIDIPacketDataSize ? length : kMIDIPacketDataSize));
    ++visited;
    at += kMIDIPacketHeaderSize + length;
  }
  return visited;
}

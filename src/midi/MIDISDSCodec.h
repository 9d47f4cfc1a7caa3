#pragma once
// The byte work of sample-dump messages, shared by the two message families
// (XMIDISDS... and CXMIDISDS...): the frame of a message, 7-bit fields, the
// checksum, the sample period and the sample words of a data packet.
// Plain functions on a packet: no allocation, nothing kept.

#include <cstdint>

#include "platform/coremidi/MIDIPacket.h"

struct MIDISDSCodec {
  static constexpr uint16_t kPacketLength = 127;
  static constexpr uint32_t kDataStart = 5;
  static constexpr uint32_t kDataBytes = 120;
  static constexpr int32_t kTooManySamples = 12019;

  // F0 7E device sub-ID, then zeros, F7 as byte `length` - 1; the rest zero.
  static void frame(MIDIPacket& p, uint8_t deviceID, uint8_t subID, uint16_t length);
  // Not empty, F0 7E.
  static bool isSDS(const MIDIPacket* p);
  // Byte 3 of an SDS packet, else 0.
  static uint8_t subID(const MIDIPacket* p);

  // Whole messages; the device ID is written as given.
  static void writeHeader(MIDIPacket& p, uint8_t deviceID, uint16_t sampleNumber, uint8_t bitsPerSample,
                          uint32_t sampleRate, uint32_t sampleLength, uint32_t loopStart, uint32_t loopEnd,
                          uint8_t loopType);
  static void writeRequest(MIDIPacket& p, uint8_t deviceID, uint16_t sampleNumber);
  // ACK, NAK, WAIT, CANCEL: F0 7E id sub packet F7.
  static void writeHandshake(MIDIPacket& p, uint8_t deviceID, uint8_t subID, uint16_t packetNumber);
  // A data packet with 120 zero data bytes and no checksum yet.
  static void writePacketFrame(MIDIPacket& p, uint8_t deviceID, uint16_t packetNumber);

  // Header fields.
  static uint32_t headerSampleRate(const MIDIPacket& p) { return rateOfPeriod(get21(p.data + 7)); }
  static uint32_t headerSampleLength(const MIDIPacket& p) { return get21(p.data + 10); }
  // Each out-pointer may be null.
  static void headerLoop(const MIDIPacket& p, uint32_t* loopStart, uint32_t* loopEnd, uint8_t* loopType);

  // 14- and 21-bit fields, lowest group first; larger values keep their low bits.
  static void put14(uint8_t* at, uint32_t v);
  static void put21(uint8_t* at, uint32_t v);
  static uint32_t get14(const uint8_t* at);
  static uint32_t get21(const uint8_t* at);

  // XOR of `count` data bytes from `first` on (stops at the packet's end).
  static uint8_t xorOf(const MIDIPacket& p, uint32_t first, uint32_t count);

  // trunc(1e9 / rate) ns, 0 for 0; back: 44099 and 44101 read as 44100.
  static uint32_t periodOfRate(uint32_t rate);
  static uint32_t rateOfPeriod(uint32_t period);

  // Words of a full packet for a depth: 120, 60, 40, 30, or 0 above 28 bits.
  static uint32_t samplesPerPacket(uint32_t bitsPerSample);
  // Writes at most 60 two-byte (up to 14 bits) or 40 three-byte words,
  // samples clipped to -1..+1, zeros after them, the masked checksum, F7 and
  // the length. More samples than fit: the first ones, the error reporter's
  // lines under `twoByteText` or `threeByteText`, and 12019.
  static int32_t encodePacket(MIDIPacket& p, const float* samples, uint32_t count, uint32_t bitsPerSample,
                              const char* twoByteText, const char* threeByteText);
  // One left-justified offset-binary word as -1..+1.
  static double wordToSample(const uint8_t* word, uint32_t bitsPerSample);
};

#pragma once
// A locked ring of MIDI packets with a fixed capacity. When full, a write
// drops the oldest packet. Reading and writing copy into or out of slots made
// once by Allocate, so both run on the MIDI and render threads without
// allocating; the render thread uses TryReadPacket, which never waits.

#include <memory>

#include "core/CXQueue.h"
#include "platform/coremidi/MIDIPacket.h"

class CXMIDIQueue : public CXQueue {
public:
  CXMIDIQueue() = default;
  ~CXMIDIQueue() override;
  CXMIDIQueue(const CXMIDIQueue&) = delete;
  CXMIDIQueue& operator=(const CXMIDIQueue&) = delete;

  // Throws away what was queued and makes `capacity` empty slots (1..32767;
  // anything else is -50). -108 when the slots cannot be made.
  OSStatus Allocate(uint32_t capacity) override;
  using CXQueue::Flush;
  OSStatus Flush(bool clearSlots) override;
  // A queue that was never allocated gets 128 slots first. False, with
  // out's length 0, when nothing is queued.
  virtual bool ReadPacket(MIDIPacket* out);
  // -50 for a null or empty packet, one above 256 bytes, or an unallocated
  // queue. stampNow stores the current host time instead of the packet's.
  virtual OSStatus WritePacket(const MIDIPacket* packet, bool stampNow);

  // The render thread's read: only tries the lock. False when nothing is
  // queued or, with *busy set, when the lock was taken; the packets then
  // stay for the next try. Never allocates.
  bool TryReadPacket(MIDIPacket* out, bool* busy) noexcept;
  // The same for up to `max` packets under one try of the lock; answers how
  // many were read (0 when busy or empty).
  int32_t TryReadPackets(MIDIPacket* out, int32_t max, bool* busy) noexcept;

  bool IsAllocated() const noexcept { return flag_; }

private:
  bool ReadLocked(MIDIPacket* out) noexcept;
  void Free() noexcept;

  std::unique_ptr<MIDIPacket[]> slots_;
  MIDIPacket* write_ = nullptr;
  MIDIPacket* read_ = nullptr;
};

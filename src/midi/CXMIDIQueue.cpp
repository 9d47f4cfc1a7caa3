/*
 * Passes packets between threads through a locked ring of fixed slots. write_ and read_ wrap at
 * the end of the storage, and count_ tells a full ring from an empty one, since the pointers are
 * equal in both cases. flag_ says that storage exists. A full ring drops its oldest packet, and
 * the Try functions never wait for the lock, which suits a render thread.
 */
#include "midi/CXMIDIQueue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

#include "core/CXTimeUtilities.h"
#include "core/ReportError.h"

CXMIDIQueue::~CXMIDIQueue() {
  CXLocker lock(*this);
  Free();
}

void CXMIDIQueue::Free() noexcept {
  flag_ = false;
  slots_.reset();
  capacity_ = 0;
  count_ = 0;
  write_ = read_ = nullptr;
}

OSStatus CXMIDIQueue::Allocate(uint32_t capacity) {
  CXLocker lock(*this);
  // Storage is released before the capacity is checked, so a rejected size also leaves the queue
  // without slots.
  Free();
  // The count is stored through a cast to int16_t, which limits the capacity to 32767.
  if (capacity == 0 || capacity > 32767) {
    ReportError("CXMIDIQueue::Allocate", kCXErrParam);
    return kCXErrParam;
  }
  try {
    slots_.reset(new MIDIPacket[capacity]);
  } catch (const CXException& e) {
    Free();
    ReportError("CXMIDIQueue::Allocate", e.GetCode());
    return e.GetCode();
  } catch (...) {
    Free();
    ReportError("CXMIDIQueue::Allocate", kCXErrMemFull);
    return kCXErrMemFull;
  }
  for (uint32_t i = 0; i < capacity; ++i) slots_[i].length = 0;
  capacity_ = capacity;
  write_ = read_ = slots_.get();
  flag_ = true;
  return 0;
}

OSStatus CXMIDIQueue::Flush(bool clearSlots) {
  CXLocker lock(*this);
  if (!flag_) {
    count_ = 0;
    return 0;
  }
  if (clearSlots)
    for (uint32_t i = 0; i < capacity_; ++i) slots_[i].length = 0;
  write_ = read_ = slots_.get();
  count_ = 0;
  return 0;
}

OSStatus CXMIDIQueue::WritePacket(const MIDIPacket* packet, bool stampNow) {
  // Unlike ReadPacket, writing does not create storage: Allocate or a first read must come before
  // it.
  if (!packet || packet->length == 0 || packet->length > kMIDIPacketDataSize || !flag_) {
    ReportError("CXMIDIQueue::WritePacket", kCXErrParam);
    return kCXErrParam;
  }
  // The writer yields rather than sleeping on a lock the render thread
  // holds, so the render thread's unlock never has to wake it.
  bool took = false;
  bool held = Try(took);
  for (int spins = 0; !held && spins < 256; ++spins) {
    std::this_thread::yield();
    held = Try(took);
  }
  if (!held) took = Lock();
  // Unlocks on every way out, including the early return below, but only if the lock was taken
  // here.
  struct Release {
    CXMIDIQueue& q;
    bool took;
    ~Release() {
      if (took) q.Unlock();
    }
  } release{*this, took};
  // Tested again under the lock, because the storage may have been freed while this thread waited.
  if (!flag_) return kCXErrParam;
  MIDIPacket* const end = slots_.get() + capacity_;
  write_->length = packet->length;
  write_->timeStamp = stampNow ? CXTimeUtilities::CurrentTimeInNanos() : packet->timeStamp;
  std::memcpy(write_->data, packet->data, packet->length);
  if (++write_ == end) write_ = slots_.get();
  // With 4 slots all full, the write has just replaced the oldest packet: the count goes to 5, is
  // set back to 4, and read_ steps to the next oldest.
  if (static_cast<uint32_t>(++count_) > capacity_) {
    count_ = static_cast<int16_t>(capacity_);
    if (++read_ == end) read_ = slots_.get();
  }
  return 0;
}

// The caller holds the lock and passes a non-null packet. An empty queue sets its length to 0.
bool CXMIDIQueue::ReadLocked(MIDIPacket* out) noexcept {
  if (!read_ || count_ <= 0) {
    out->length = 0;
    return false;
  }
  out->length = read_->length;
  out->timeStamp = read_->timeStamp;
  std::memcpy(out->data, read_->data, read_->length);
  --count_;
  read_->length = 0;
  if (++read_ == slots_.get() + capacity_) read_ = slots_.get();
  return true;
}

bool CXMIDIQueue::ReadPacket(MIDIPacket* out) {
  if (!out) return false;
  // The first read creates 128 slots; that read finds nothing, but later writes are accepted.
  if (!flag_ && Allocate(128) != 0) {
    out->length = 0;
    return false;
  }
  CXLocker lock(*this);
  return ReadLocked(out);
}

bool CXMIDIQueue::TryReadPacket(MIDIPacket* out, bool* busy) noexcept {
  if (busy) *busy = false;
  if (!out) return false;
  bool took = false;
  // busy separates a lock held elsewhere from an empty queue, as both answer false.
  if (!Try(took)) {
    if (busy) *busy = true;
    out->length = 0;
    return false;
  }
  const bool got = flag_ && ReadLocked(out);
  if (!got) out->length = 0;
  if (took) Unlock();
  return got;
}

// Takes up to max packets, oldest first, under a single lock, and answers how many were filled.
int32_t CXMIDIQueue::TryReadPackets(MIDIPacket* out, int32_t max, bool* busy) noexcept {
  if (busy) *busy = false;
  if (!out || max <= 0) return 0;
  bool took = false;
  if (!Try(took)) {
    if (busy) *busy = true;
    return 0;
  }
  int32_t n = 0;
  if (flag_) {
    // Start fetching every slot to be read at once: the MIDI thread has just
    // written them on another core.
    const int32_t todo = std::min<int32_t>(max, count_);
    const MIDIPacket* p = read_;
    const MIDIPacket* const end = slots_.get() + capacity_;
    for (int32_t i = 0; i < todo; ++i) {
      // The second argument asks for write access, because ReadLocked also clears each slot's
      // length.
      __builtin_prefetch(p, 1);
      if (++p == end) p = slots_.get();
    }
    while (n < max && ReadLocked(&out[n])) ++n;
  }
  if (took) Unlock();
  return n;
}

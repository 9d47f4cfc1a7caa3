#pragma once
// Locked base of the fixed-capacity message queues. The entries and the
// meaning of the flag belong to the derived queue.

#include <cstdint>

#include "core/CXException.h"
#include "core/CXLockable.h"

class CXQueue : public CXLockable {
public:
  CXQueue() = default;
  ~CXQueue() override;

  virtual OSStatus Initialize() { return 0; }
  // The base keeps no entries: Allocate does nothing and Flush(bool) only
  // empties the count; neither takes the lock.
  virtual OSStatus Allocate(uint32_t capacity) {
    (void)capacity;
    return 0;
  }
  virtual OSStatus Flush();
  virtual OSStatus Flush(bool clearSlots) {
    (void)clearSlots;
    count_ = 0;
    return 0;
  }
  virtual bool IsEmpty() const { return count_ == 0; }
  virtual int16_t GetCount() const { return count_; }
  virtual uint32_t GetCapacity() const { return capacity_; }

protected:
  int16_t count_ = 0;
  uint32_t capacity_ = 0;
  // Chosen by the derived queue (how it locks).
  bool flag_ = false;
};

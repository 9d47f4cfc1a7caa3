/*
 * Empties the queue by zeroing its count while holding the lock.
 */
#include "core/CXQueue.h"

CXQueue::~CXQueue() = default;

OSStatus CXQueue::Flush() {
  CXLocker lock(*this);
  count_ = 0;
  return 0;
}

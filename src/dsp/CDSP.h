#pragma once
// Root of every signal-processing block: one lock per block, the two
// constants the coefficient formulas use, reset and latency queries.

#include <cstdint>

#include "core/CXException.h"
#include "core/CXLockable.h"

// Status codes of the processing blocks besides those of core.
constexpr OSStatus kDSPErrInitFailed = 2395;                     // initialisation failed for another reason
constexpr OSStatus kDSPErrTooManyFrames = FourCharCode("nilQ");  // more frames than asked

class CDSP : public CXLockable {
public:
  CDSP() : PI(3.141592653589793), TWOPI(6.283185307179586) {}
  ~CDSP() override = default;

  // Forgets all signal history.
  virtual OSStatus ClearHistory() { return 0; }
  // Processing latency in frames.
  virtual uint32_t GetLatency() { return 0; }
  // Reserved; no block answers anything but 0.
  virtual uint32_t GetReserved() { return 0; }

  const double PI;
  const double TWOPI;
};

// Takes the block's lock only when it is free, for the audio thread, which never
// waits: held() is false while another thread has it.
class CDSPTryLocker {
public:
  explicit CDSPTryLocker(CXLockable& l) : l_(l) { held_ = l_.Try(took_); }
  ~CDSPTryLocker() {
    if (took_) l_.Unlock();
  }
  CDSPTryLocker(const CDSPTryLocker&) = delete;
  CDSPTryLocker& operator=(const CDSPTryLocker&) = delete;
  bool held() const { return held_; }

private:
  CXLockable& l_;
  bool took_ = false;
  bool held_ = false;
};

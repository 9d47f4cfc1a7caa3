#pragma once
// Root of the processing objects of the object layer.

#include <cstdint>

#include "core/XLockable.h"

class XDSP : public XLockable {
public:
  XDSP() = default;

  virtual void clearHistory() {}
  virtual uint32_t IOLatency() { return 0; }
  double PI() const { return 3.141592653589793; }
  double TWOPI() const { return 6.283185307179586; }

protected:
  ~XDSP() override = default;
};

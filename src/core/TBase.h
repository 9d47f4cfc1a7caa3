#pragma once
// Abstract root of the core-type wrappers and of the reference-counted
// numeric objects.

#include <cstdint>

class CfString;

class TBase {
public:
  virtual ~TBase() = default;
  // A new text owned by the caller (one reference to release).
  virtual CfString* CopyDescription() const = 0;
  virtual uint64_t GetRetainCount() const = 0;
  virtual void Release() = 0;
  virtual void Retain() = 0;
};

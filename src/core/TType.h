#pragma once
// Intrusive reference count of the numeric classes: 0 after construction.

#include <atomic>
#include <cstdint>

#include "core/TBase.h"

class TType : public TBase {
public:
  TType() = default;
  TType(const TType&) : TBase() {}
  TType& operator=(const TType&) { return *this; }
  ~TType() override = default;

  CfString* CopyDescription() const override;
  uint64_t GetRetainCount() const override { return count_.load(std::memory_order_relaxed); }
  // When the count is 1 the object is destroyed; otherwise it drops by one.
  void Release() override;
  void Retain() override { count_.fetch_add(1, std::memory_order_relaxed); }

protected:
  std::atomic<uint64_t> count_{0};
};

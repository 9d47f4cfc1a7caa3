/*
 * Implements reference counting for heap objects and the control block behind their weak
 * references. The last release detaches the block, drops the object's own hold on it and only then
 * deletes the object. A spin lock in the block keeps that detachment from overlapping an attempt
 * to gain a strong reference.
 */
#include "platform/corefoundation/CfObject.h"

#include <cstdio>
#include <functional>

namespace {
struct SpinGuard {
  explicit SpinGuard(std::atomic_flag& f) : flag(f) {
    while (flag.test_and_set(std::memory_order_acquire)) {}
  }
  ~SpinGuard() { flag.clear(std::memory_order_release); }
  std::atomic_flag& flag;
};
}  // namespace

CfObject::~CfObject() = default;

void CfObject::retain() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }

void CfObject::release() const noexcept {
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (CfWeakControl* w = weak_.load(std::memory_order_acquire)) {
    // Waits for the lock, so a tryRetain already under way finishes reading refs_ before the
    // object is deleted.
    w->objectDying();
    w->releaseWeak();
  }
  delete this;
}

std::string CfObject::description() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "<CfObject %p>", static_cast<const void*>(this));
  return buf;
}

size_t CfObject::hash() const noexcept { return std::hash<const void*>()(this); }

CfWeakControl* CfObject::weakControl() const {
  CfWeakControl* w = weak_.load(std::memory_order_acquire);
  if (w) return w;
  auto* fresh = new CfWeakControl(const_cast<CfObject*>(this));
  // When another thread has installed a block first, the exchange loads it into w, so the fresh
  // one is dropped and both callers share one block.
  if (weak_.compare_exchange_strong(w, fresh, std::memory_order_acq_rel)) return fresh;
  delete fresh;
  return w;
}

void CfWeakControl::releaseWeak() noexcept {
  if (weakRefs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

CfObject* CfWeakControl::tryRetain() noexcept {
  SpinGuard g(lock_);
  if (!obj_) return nullptr;
  int64_t n = obj_->refs_.load(std::memory_order_relaxed);
  // Never bring a dying object back: only count up from a live count.
  while (n > 0) {
    if (obj_->refs_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return obj_;
  }
  return nullptr;
}

bool CfWeakControl::expired() const noexcept {
  SpinGuard g(lock_);
  return obj_ == nullptr || obj_->refs_.load(std::memory_order_relaxed) <= 0;
}

void CfWeakControl::objectDying() noexcept {
  SpinGuard g(lock_);
  obj_ = nullptr;
}

#pragma once
// Owning and weak pointers to CfObject-derived objects.

#include <type_traits>
#include <utility>

#include "platform/corefoundation/CfObject.h"

template <class T>
class Ref {
public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  Ref(const Ref& o) noexcept : p_(o.p_) {
    if (p_) p_->retain();
  }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) noexcept : p_(o.get()) {
    if (p_) p_->retain();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(Ref<U>&& o) noexcept : p_(o.detach()) {}
  ~Ref() {
    if (p_) p_->release();
  }

  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  // Takes over a reference the caller already owns.
  static Ref adopt(T* p) noexcept {
    Ref r;
    r.p_ = p;
    return r;
  }
  // Adds a reference of its own.
  static Ref retain(T* p) noexcept {
    if (p) p->retain();
    return adopt(p);
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // Hands the reference to the caller.
  T* detach() noexcept { return std::exchange(p_, nullptr); }
  void reset() noexcept { Ref().swap(*this); }
  void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

private:
  T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) noexcept {
  return a.get() == b.get();
}
template <class T>
bool operator==(const Ref<T>& a, std::nullptr_t) noexcept {
  return a.get() == nullptr;
}

template <class T, class... Args>
Ref<T> makeRef(Args&&... args) {
  return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

// Checked downcast; null when the object is not a T.
template <class T, class U>
Ref<T> refCast(const Ref<U>& r) noexcept {
  return Ref<T>::retain(dynamic_cast<T*>(r.get()));
}

// A reference that does not keep its object alive; lock() answers null once
// the object is gone. The identity of the object stays comparable.
template <class T>
class WeakRef {
public:
  WeakRef() noexcept = default;
  WeakRef(const T* obj) : ctl_(obj ? obj->weakControl() : nullptr) {
    if (ctl_) ctl_->retainWeak();
  }
  WeakRef(const Ref<T>& r) : WeakRef(r.get()) {}
  WeakRef(const WeakRef& o) noexcept : ctl_(o.ctl_) {
    if (ctl_) ctl_->retainWeak();
  }
  WeakRef(WeakRef&& o) noexcept : ctl_(std::exchange(o.ctl_, nullptr)) {}
  ~WeakRef() {
    if (ctl_) ctl_->releaseWeak();
  }
  WeakRef& operator=(WeakRef o) noexcept {
    std::swap(ctl_, o.ctl_);
    return *this;
  }

  Ref<T> lock() const noexcept {
    if (!ctl_) return {};
    CfObject* o = ctl_->tryRetain();
    T* t = dynamic_cast<T*>(o);
    if (!t && o) o->release();
    return Ref<T>::adopt(t);
  }
  bool expired() const noexcept { return !ctl_ || ctl_->expired(); }
  // True when this refers (or referred) to exactly that object.
  bool is(const CfObject* obj) const noexcept { return ctl_ && obj && ctl_->identity() == obj; }
  bool empty() const noexcept { return ctl_ == nullptr; }

private:
  CfWeakControl* ctl_ = nullptr;
};

using CfRef = Ref<CfObject>;

#pragma once
// Root of the reference-counted object model: every value object (texts,
// numbers, collections) and every model object derives from CfObject.
// Objects start with one reference; Ref<T> and WeakRef<T> manage them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class CfWeakControl;

enum class CfTypeKind : uint16_t {
  Object = 0,
  String,
  Number,
  Boolean,
  Data,
  Array,
  Dictionary,
  Set,
  Bag,
  URL,
  Date,
  ReadStream,
  WriteStream,
  Null,
};

class CfObject {
public:
  CfObject() noexcept = default;
  CfObject(const CfObject&) = delete;
  CfObject& operator=(const CfObject&) = delete;

  void retain() const noexcept;
  // Destroys the object when the last reference goes.
  void release() const noexcept;
  int64_t retainCount() const noexcept { return refs_.load(std::memory_order_relaxed); }

  virtual CfTypeKind kind() const noexcept { return CfTypeKind::Object; }
  // UTF-8 description used by logs and tests.
  virtual std::string description() const;
  // Value equality; identity in the base.
  virtual bool isEqual(const CfObject* other) const noexcept { return other == this; }
  virtual size_t hash() const noexcept;

  // Weak-reference support (used by CfWeakRef).
  CfWeakControl* weakControl() const;

protected:
  virtual ~CfObject();

private:
  mutable std::atomic<int64_t> refs_{1};
  mutable std::atomic<CfWeakControl*> weak_{nullptr};
  friend class CfWeakControl;
};

// Shared block of weak references to one object. It outlives the object
// while weak references remain.
class CfWeakControl {
public:
  explicit CfWeakControl(CfObject* obj) noexcept : obj_(obj) {}
  void retainWeak() noexcept { weakRefs_.fetch_add(1, std::memory_order_relaxed); }
  void releaseWeak() noexcept;
  // Returns the object with one more reference, or null when it is gone.
  CfObject* tryRetain() noexcept;
  bool expired() const noexcept;
  const CfObject* identity() const noexcept { return ident_; }

private:
  friend class CfObject;
  void objectDying() noexcept;
  std::atomic<int64_t> weakRefs_{1};  // the object itself holds one
  CfObject* obj_;
  const CfObject* ident_ = obj_;
  mutable std::atomic_flag lock_ = ATOMIC_FLAG_INIT;
};

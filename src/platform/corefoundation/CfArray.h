#pragma once
// Ordered collection of values; CfObject values by default.

#include <cstddef>
#include <vector>

#include "platform/corefoundation/CfCallBacks.h"
#include "platform/corefoundation/CfRef.h"

struct CfArrayCallBacks {
  const void* (*retain)(const void*);
  void (*release)(const void*);
  bool (*equal)(const void*, const void*);
};
extern const CfArrayCallBacks kCfTypeArrayCallBacks;

class CfArray : public CfObject {
public:
  static Ref<CfArray> make(bool isMutable = true, const CfArrayCallBacks* cb = &kCfTypeArrayCallBacks);
  static Ref<CfArray> make(const void* const* values, size_t count, bool isMutable,
                           const CfArrayCallBacks* cb = &kCfTypeArrayCallBacks);
  static Ref<CfArray> fromObjects(const std::vector<CfRef>& objects, bool isMutable = false);
  ~CfArray() override;

  size_t count() const noexcept { return values_.size(); }
  // Null when out of range.
  const void* valueAt(size_t i) const noexcept { return i < values_.size() ? values_[i] : nullptr; }
  CfObject* objectAt(size_t i) const noexcept { return static_cast<CfObject*>(const_cast<void*>(valueAt(i))); }
  const std::vector<const void*>& values() const noexcept { return values_; }

  // Editing; the stand-in does not police the mutable flag. An index past
  // the end throws std::out_of_range (insert accepts count()).
  void append(const void* v);
  void appendObject(const CfRef& o) { append(o.get()); }
  void insert(size_t i, const void* v);
  void set(size_t i, const void* v);
  void removeAt(size_t i);
  void removeAll();
  ptrdiff_t indexOf(const void* v) const noexcept;
  bool contains(const void* v) const noexcept { return indexOf(v) >= 0; }
  size_t countOf(const void* v) const noexcept;
  bool isMutable() const noexcept { return mutable_; }
  bool hasCallBacks() const noexcept { return hasCb_; }
  const CfArrayCallBacks* callBacks() const noexcept { return hasCb_ ? &cb_ : nullptr; }

  Ref<CfArray> copy() const;
  Ref<CfArray> mutableCopy() const;

  CfTypeKind kind() const noexcept override { return CfTypeKind::Array; }
  std::string description() const override;
  bool isEqual(const CfObject* other) const noexcept override;
  size_t hash() const noexcept override { return values_.size(); }

private:
  CfArray(bool isMutable, const CfArrayCallBacks* cb) noexcept;
  std::vector<const void*> values_;
  CfArrayCallBacks cb_{};
  bool hasCb_;
  bool mutable_;
};

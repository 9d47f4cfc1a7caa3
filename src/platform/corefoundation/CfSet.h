/*
 * Declares a set whose values are plain pointers, managed through a table of callbacks. Lookups go
 * through a hash index that yields positions in the vector of values, so the two members must
 * change together. Copies are built from that vector with the same callbacks, and so hold their
 * own references to the same values.
 */
#pragma once
// Unordered collection of distinct values (iteration in insertion order);
// CfObject values by default.

#include <vector>

#include "platform/corefoundation/CfCallBacks.h"
#include "platform/corefoundation/CfHashIndex.h"
#include "platform/corefoundation/CfRef.h"

// The set copies this table, so the caller's need not outlive it. A set made with a null table
// holds four null pointers here.
struct CfSetCallBacks {
  const void* (*retain)(const void*);
  void (*release)(const void*);
  bool (*equal)(const void*, const void*);
  size_t (*hash)(const void*);
};
extern const CfSetCallBacks kCfTypeSetCallBacks;

class CfSet : public CfObject {
public:
  static Ref<CfSet> make(bool isMutable = true, const CfSetCallBacks* cb = &kCfTypeSetCallBacks);
  static Ref<CfSet> make(const void* const* values, size_t count, bool isMutable,
                         const CfSetCallBacks* cb = &kCfTypeSetCallBacks);
  ~CfSet() override;

  size_t count() const noexcept { return values_.size(); }
  bool contains(const void* v) const noexcept { return index_.find(v, values_) >= 0; }
  // The stored value equal to v, or null.
  const void* get(const void* v) const noexcept;
  const std::vector<const void*>& values() const noexcept { return values_; }

  // Editing; the stand-in does not police the mutable flag.
  void add(const void* v);       // when absent
  void replace(const void* v);   // when present
  void setValue(const void* v);  // add or replace
  void remove(const void* v);
  void removeAll();
  bool isMutable() const noexcept { return mutable_; }
  // Null tells copy() and mutableCopy() to build a set without callbacks too, where leaving the
  // argument out would give the CfObject ones.
  const CfSetCallBacks* callBacks() const noexcept { return hasCb_ ? &cb_ : nullptr; }

  Ref<CfSet> copy() const { return make(values_.data(), values_.size(), false, callBacks()); }
  Ref<CfSet> mutableCopy() const { return make(values_.data(), values_.size(), true, callBacks()); }

  CfTypeKind kind() const noexcept override { return CfTypeKind::Set; }
  std::string description() const override;
  bool isEqual(const CfObject* other) const noexcept override;
  // Equal sets have equal counts, so this agrees with isEqual; sets of the same size share one
  // hash value.
  size_t hash() const noexcept override { return values_.size(); }

private:
  CfSet(bool isMutable, const CfSetCallBacks* cb);
  CfSetCallBacks cb_{};
  bool hasCb_;
  bool mutable_;
  std::vector<const void*> values_;
  CfHashIndex index_;
};

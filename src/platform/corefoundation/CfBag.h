#pragma once
// Unordered collection that counts repeated values; CfObject values by
// default. Each distinct value is stored (and retained) once.

#include <vector>

#include "platform/corefoundation/CfCallBacks.h"
#include "platform/corefoundation/CfHashIndex.h"
#include "platform/corefoundation/CfRef.h"

struct CfBagCallBacks {
  const void* (*retain)(const void*);
  void (*release)(const void*);
  bool (*equal)(const void*, const void*);
  size_t (*hash)(const void*);
};
extern const CfBagCallBacks kCfTypeBagCallBacks;

class CfBag : public CfObject {
public:
  static Ref<CfBag> make(bool isMutable = true, const CfBagCallBacks* cb = &kCfTypeBagCallBacks);
  ~CfBag() override;

  // Every occurrence counts.
  size_t count() const noexcept { return total_; }
  size_t countOfValue(const void* v) const noexcept;
  bool contains(const void* v) const noexcept { return index_.find(v, values_) >= 0; }
  // The stored value equal to v, or null.
  const void* get(const void* v) const noexcept;
  // The distinct values, in the order they first came.
  const std::vector<const void*>& distinctValues() const noexcept { return values_; }

  // Editing; the stand-in does not police the mutable flag.
  void add(const void* v);
  // Removes one occurrence.
  void remove(const void* v);
  void removeAll();
  // Replaces the stored value when present (its count stays).
  void replace(const void* v);
  // Replaces when present, otherwise adds.
  void setValue(const void* v);
  bool isMutable() const noexcept { return mutable_; }
  const CfBagCallBacks* callBacks() const noexcept { return hasCb_ ? &cb_ : nullptr; }

  Ref<CfBag> copy() const;
  Ref<CfBag> mutableCopy() const;

  CfTypeKind kind() const noexcept override { return CfTypeKind::Bag; }
  std::string description() const override;
  bool isEqual(const CfObject* other) const noexcept override;
  size_t hash() const noexcept override { return total_; }

private:
  CfBag(bool isMutable, const CfBagCallBacks* cb);
  CfBagCallBacks cb_{};
  bool hasCb_;
  bool mutable_;
  std::vector<const void*> values_;
  std::vector<size_t> counts_;
  size_t total_ = 0;
  CfHashIndex index_;
};

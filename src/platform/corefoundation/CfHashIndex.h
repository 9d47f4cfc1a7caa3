#pragma once
// Hash index over an insertion-ordered vector of keys; shared by the
// dictionary, set and bag. Up to kLinearKeys keys are found by comparing
// each in turn: most collections are that small, and a table costs two
// allocations a key.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/corefoundation/CfCallBacks.h"

class CfHashIndex {
public:
  static constexpr size_t kLinearKeys = 8;
  CfHashIndex(CfHashCallBack h, CfEqualCallBack e) : hash_(h), equal_(e) {}
  // Position of the key in `keys`, or -1.
  ptrdiff_t find(const void* key, const std::vector<const void*>& keys) const;
  // Indexes the last of `keys`, just appended.
  void add(const std::vector<const void*>& keys);
  void rebuild(const std::vector<const void*>& keys);
  void clear() {
    buckets_.clear();
    hashed_ = false;
  }
  // Puts `value` (retained through `retain`) in place of the equal key of
  // `keys` and releases the old one through `release`; nothing without one.
  void replace(std::vector<const void*>& keys, const void* value, CfRetainCallBack retain, CfReleaseCallBack release);

private:
  void index(const void* key, size_t pos) { buckets_[cfcb::hash(hash_, key)].push_back(pos); }

  CfHashCallBack hash_;
  CfEqualCallBack equal_;
  std::unordered_map<size_t, std::vector<size_t>> buckets_;
  // False while the keys are few enough to be compared one by one.
  bool hashed_ = false;
};

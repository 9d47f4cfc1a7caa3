#pragma once
// Hash index over an insertion-ordered vector of keys; shared by the
// dictionary, set and bag.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/corefoundation/CfCallBacks.h"

class CfHashIndex {
public:
  CfHashIndex(CfHashCallBack h, CfEqualCallBack e) : hash_(h), equal_(e) {}
  // Position of the key in `keys`, or -1.
  ptrdiff_t find(const void* key, const std::vector<const void*>& keys) const;
  void add(const void* key, size_t pos);
  void rebuild(const std::vector<const void*>& keys);
  void clear() { buckets_.clear(); }
  // Puts `value` (retained through `retain`) in place of the equal key of
  // `keys` and releases the old one through `release`; nothing without one.
  void replace(std::vector<const void*>& keys, const void* value, CfRetainCallBack retain, CfReleaseCallBack release);

private:
  CfHashCallBack hash_;
  CfEqualCallBack equal_;
  std::unordered_map<size_t, std::vector<size_t>> buckets_;
};

#include "platform/corefoundation/CfHashIndex.h"

ptrdiff_t CfHashIndex::find(const void* key, const std::vector<const void*>& keys) const {
  if (!hashed_) {
    for (size_t pos = 0; pos < keys.size(); ++pos)
      if (cfcb::equal(equal_, keys[pos], key)) return static_cast<ptrdiff_t>(pos);
    return -1;
  }
  auto it = buckets_.find(cfcb::hash(hash_, key));
  if (it == buckets_.end()) return -1;
  for (size_t pos : it->second)
    if (cfcb::equal(equal_, keys[pos], key)) return static_cast<ptrdiff_t>(pos);
  return -1;
}

void CfHashIndex::add(const std::vector<const void*>& keys) {
  if (hashed_)
    index(keys.back(), keys.size() - 1);
  else if (keys.size() > kLinearKeys)
    rebuild(keys);
}

void CfHashIndex::rebuild(const std::vector<const void*>& keys) {
  buckets_.clear();
  hashed_ = keys.size() > kLinearKeys;
  if (hashed_)
    for (size_t i = 0; i < keys.size(); ++i) index(keys[i], i);
}

void CfHashIndex::replace(std::vector<const void*>& keys, const void* value, CfRetainCallBack retain,
                          CfReleaseCallBack release) {
  const ptrdiff_t i = find(value, keys);
  if (i < 0) return;
  const void* fresh = cfcb::retain(retain, value);
  const void* old = keys[static_cast<size_t>(i)];
  keys[static_cast<size_t>(i)] = fresh;
  rebuild(keys);
  cfcb::release(release, old);
}

#pragma once
// The move rule of the function chain and the file table: the entries at a
// set of indexes are taken out in index order and put back as one block
// before the drop index.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/foundation/SystemLog.h"

namespace xbatchmove {

// The indexes that name entries of a list of that size.
inline std::vector<uint64_t> validIndexes(const std::set<uint64_t>& indexes, size_t size) {
  std::vector<uint64_t> v;
  for (uint64_t i : indexes)
    if (i < size) v.push_back(i);
  return v;
}

// A drop from the block's first index to one past its last puts the block
// where it is: nothing to do (and no undo step).
inline bool changesNothing(const std::vector<uint64_t>& taken, int64_t dropIndex) {
  if (taken.empty()) return true;
  return dropIndex >= static_cast<int64_t>(taken.front()) && dropIndex <= static_cast<int64_t>(taken.back()) + 1;
}

// Moves the entries; false when nothing changed.
template <class T>
bool moveBlock(std::vector<T>& list, const std::set<uint64_t>& indexes, int64_t dropIndex) {
  const std::vector<uint64_t> taken = validIndexes(indexes, list.size());
  if (changesNothing(taken, dropIndex)) return false;
  const int64_t count = static_cast<int64_t>(taken.size());
  int64_t position = dropIndex;
  if (static_cast<int64_t>(taken.front()) < position) {
    position = std::max<int64_t>(position, static_cast<int64_t>(taken.back()));
    if (position < count)
      SystemLogf("[XBatchProcessor move] drop index %lld is below the %lld entries moved",
                 static_cast<long long>(position), static_cast<long long>(count));
    else
      position -= count;
  }
  std::vector<T> block;
  for (uint64_t i : taken) block.push_back(list[i]);
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) list.erase(list.begin() + static_cast<ptrdiff_t>(*it));
  position = std::clamp<int64_t>(position, 0, static_cast<int64_t>(list.size()));
  list.insert(list.begin() + position, block.begin(), block.end());
  return true;
}

}  // namespace xbatchmove

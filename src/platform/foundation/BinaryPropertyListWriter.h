#pragma once
// Writes a libplist tree as a binary property list ("bplist00") in one pass
// over its nodes: equal scalars are written once, every reference is sized
// to the object count, and the sizes a reader's bounds are checked against
// are known once it is written. Integers, reals, strings and references
// take the widths libplist gives them, so a reader sees the same values.

#include <plist/plist.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class BinaryPropertyListWriter {
public:
  // The whole list; empty when the tree holds a node it cannot write.
  std::vector<uint8_t> write(plist_t root);

  // Built piece by piece instead: each call answers the object's reference,
  // add() copies what it needs, so the caller may free the node at once.
  uint64_t add(plist_t node);
  uint64_t text(const std::string& utf8);
  uint64_t integer(uint64_t value);
  uint64_t uid(uint64_t value);
  uint64_t array(std::vector<uint64_t> items);
  uint64_t dictionary(const std::vector<uint64_t>& keys, const std::vector<uint64_t>& values);
  // The list with `top` as its top object; empty when a node could not be
  // written.
  std::vector<uint8_t> finish(uint64_t top);

  // The nodes a reader meets when it follows every reference from the top
  // (a shared scalar each time).
  uint64_t expandedNodes() const { return expanded_; }
  // The bytes of the strings, keys and data items a reader copies when it
  // follows every reference (a shared item each time).
  uint64_t expandedBytes() const { return expandedBytes_; }
  // The bytes of the largest string or data item, as a reader counts them.
  uint64_t largestItemBytes() const { return largestItem_; }

private:
  struct Object {
    std::string scalar;          // a scalar's whole encoding
    uint8_t marker = 0;          // a container's marker (0xA0 array, 0xD0 dictionary)
    std::vector<uint64_t> refs;  // a dictionary's keys, then its values
    uint64_t itemBytes = 0;      // a string's, key's or data item's bytes
  };
  uint64_t add(plist_t node, bool& ok);
  bool ok_ = true;
  uint64_t scalar(std::string encoded);
  uint64_t container(uint8_t marker, std::vector<uint64_t> refs);
  std::vector<Object> objects_;
  std::unordered_map<std::string, uint64_t> shared_;
  uint64_t expanded_ = 1;
  uint64_t expandedBytes_ = 0;
  uint64_t largestItem_ = 0;
};

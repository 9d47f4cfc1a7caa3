#pragma once
// Reads keyed archives. Decoding is restricted to the classes the caller
// allows (the value classes are always allowed), bounded in depth, object
// count and size, and refuses reference cycles and references past the end
// of the object table. Every failure answers null with an error text.

#include <plist/plist.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/PropertyList.h"

class KeyedUnarchiver {
public:
  struct Limits {
    size_t maxBytes = size_t(64) << 20;
    size_t maxDepth = 256;
    size_t maxObjects = 1'000'000;
    // Bytes of any one string or data item. The largest a model stores is a
    // plug-in's state, whose text is read up to 8 MB (16 MB as UTF-16).
    size_t maxItemBytes = size_t(32) << 20;
    // Bytes of all strings and data items once every shared reference is
    // followed, as the parse copies them.
    size_t maxExpandedBytes = size_t(128) << 20;
  };

  static CfRef unarchive(const std::vector<uint8_t>& bytes, const std::set<std::string>& allowedClasses,
                         std::string* error);
  static CfRef unarchive(const std::vector<uint8_t>& bytes, const std::set<std::string>& allowedClasses,
                         std::string* error, const Limits& limits);
  // The property-list bounds an archive is parsed with under these limits.
  static PropertyList::Limits propertyListLimits(const Limits& limits);
  // Why an archive of so many objects, nodes and item bytes (every
  // reference followed) and bytes, whose largest string or data item holds
  // so many, would not be read under the limits; empty when it would.
  static std::string refusal(uint64_t objects, uint64_t nodes, uint64_t expandedBytes, uint64_t bytes,
                             uint64_t largestItemBytes, const Limits& limits);

  // Inside a class factory: the fields of the object being decoded.
  bool containsValueForKey(std::string_view key) const;
  // Whether the field holds an object reference; callers that treat a
  // wrong-typed value as missing ask this before decodeObject.
  bool containsObjectForKey(std::string_view key) const;
  bool decodeBoolForKey(std::string_view key, bool fallback = false);
  int32_t decodeInt32ForKey(std::string_view key, int32_t fallback = 0);
  int64_t decodeInt64ForKey(std::string_view key, int64_t fallback = 0);
  float decodeFloatForKey(std::string_view key, float fallback = 0);
  double decodeDoubleForKey(std::string_view key, double fallback = 0);
  std::vector<uint8_t> decodeBytesForKey(std::string_view key);
  std::string decodeStringForKey(std::string_view key, std::string_view fallback = {});
  // Restricted to `allowedClasses` (plus the value classes); an empty set
  // means the classes the whole archive was opened with.
  CfRef decodeObject(std::string_view key, const std::set<std::string>& allowedClasses = {});

  // The class name of the object being decoded.
  const std::string& className() const { return className_; }
  // Makes the whole unarchive fail with this text.
  void failWithError(std::string text);
  bool failed() const { return !error_.empty(); }

  KeyedUnarchiver(const KeyedUnarchiver&) = delete;
  KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

private:
  KeyedUnarchiver(const Limits& limits) : limits_(limits) {}
  CfRef decodeUID(uint64_t uid, const std::set<std::string>& allowed);
  CfRef decodeDictObject(uint64_t uid, plist_t dict, const std::set<std::string>& allowed);
  bool classOf(plist_t dict, std::string& name);
  plist_t field(std::string_view key) const;
  void noteReals(plist_t node, const std::vector<uint8_t>& widths, size_t& next, size_t depth);
  // The immutable text of a string node, made once per distinct text.
  CfRef sharedText(plist_t node);

  Limits limits_;
  plist_t objects_ = nullptr;
  uint32_t count_ = 0;
  std::vector<plist_t> objectNodes_;
  std::vector<CfRef> cache_;
  std::vector<uint8_t> state_;  // 0 not yet, 1 being decoded, 2 done
  std::unordered_map<plist_t, uint8_t> realWidths_;
  // Keyed by the tree's own bytes, which outlive the decode.
  std::unordered_map<std::string_view, CfRef> texts_;
  plist_t current_ = nullptr;
  const std::set<std::string>* allowed_ = nullptr;
  std::string className_;
  size_t depth_ = 0;
  std::string error_;
};

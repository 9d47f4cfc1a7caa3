#pragma once
// Conversion between the value types (texts, numbers, booleans, data,
// dates, arrays, dictionaries with text keys) and XML or binary property
// lists. Reading checks size, nesting and node counts before anything is
// built, and answers null with an error text instead of throwing. Every key
// and string must be UTF-8 (or 7-bit ASCII, or UTF-16 with paired
// surrogates) without U+0000: libplist's getters abort on anything else.
//
// Numbers keep their kind: integers are plist integers, Float32 and Float64
// plist reals. An integer outside the signed 64-bit range is refused. A binary list stores a real that a float holds exactly in
// four bytes, and such a real reads back as Float32.

#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/corefoundation/CfRef.h"

struct PlistDeleter {
  void operator()(void* p) const noexcept {
    if (p) plist_free(static_cast<plist_t>(p));
  }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

struct PropertyListLimits {
  size_t maxBytes = size_t(256) << 20;
  size_t maxDepth = 256;
  // Nodes after shared references are expanded.
  size_t maxNodes = 4'000'000;
  // Bytes of any one string, key or data item as the list stores it (an
  // XML data item: its decoded bytes).
  size_t maxItemBytes = size_t(256) << 20;
  // Bytes of all strings, keys and data items after shared references are
  // expanded: the parse copies a shared item at every reference to it.
  size_t maxExpandedBytes = size_t(256) << 20;
  // Nodes a binary list may expand to per byte of its own. Without shared
  // containers every node but the top takes a reference of a byte at
  // least; sharing a container repeats all of it, and a few small ones
  // shared a few times stay well within this.
  size_t maxNodesPerByte = 16;
};

class PropertyList {
public:
  enum class Format { XML, Binary };

  using Limits = PropertyListLimits;

  // Empty with an error text when the value is not a property-list value.
  static std::vector<uint8_t> serialize(const CfObject* value, Format format, std::string* error = nullptr);
  static CfRef parse(const void* bytes, size_t length, std::string* error = nullptr, Format* format = nullptr,
                     const Limits& limits = Limits());
  static CfRef parse(const std::vector<uint8_t>& bytes, std::string* error = nullptr, Format* format = nullptr,
                     const Limits& limits = Limits()) {
    return parse(bytes.data(), bytes.size(), error, format, limits);
  }

  // A list whose root is a dictionary, read entry by entry where the whole
  // does not read: an entry whose key or value holds a bad text, or that
  // cannot be converted, is left out and described in `dropped` as
  // "\"key\": why" (or "entry N: why" when the key itself is bad). Damage to
  // the structure, or a root that is no dictionary, still answers null.
  static CfRef parseDictionaryEntries(const void* bytes, size_t length, std::string* error,
                                      std::vector<std::string>* dropped, const Limits& limits = Limits());

  // Whether the value (and everything in it) can be stored in a property list.
  static bool isPropertyListValue(const CfObject* value, std::string* error = nullptr);
  // A copy whose arrays and dictionaries are new, mutable ones; texts and
  // data are copied, the immutable scalars shared. Null when not a
  // property-list value.
  static CfRef deepCopy(const CfObject* value, std::string* error = nullptr);
  // The same tree with every URL as its absolute text (in-memory states
  // hold URLs, which a property list cannot); other values are shared.
  static CfRef withURLsAsText(CfObject* value);

  // The libplist tree level, for the keyed archives.
  // `realWidths` receives the byte width of every real of a binary list in
  // depth-first order (keys before values), for treeToValue.
  static PlistPtr parseTree(const void* bytes, size_t length, std::string* error, const Limits& limits,
                            std::vector<uint8_t>* realWidths = nullptr, Format* format = nullptr);
  static std::vector<uint8_t> writeTree(plist_t tree, Format format);
  static PlistPtr valueToTree(const CfObject* value, std::string* error, size_t maxDepth = 256);
  // The tree must come from parseTree or valueToTree: the texts of any
  // other tree may abort libplist's key getter.
  static CfRef treeToValue(plist_t tree, std::string* error, const Limits& limits = Limits(),
                           const std::vector<uint8_t>* realWidths = nullptr);

  // Seconds since 2001 to the tree's date and back; false when out of range.
  static plist_t newDate(double absoluteTime);
  static double dateValue(plist_t node);
  static std::string stringValue(plist_t node);
  // The items of a list node in one pass (the library's indexed access walks
  // the list from its front on every call).
  static std::vector<plist_t> arrayItems(plist_t node);
};

#pragma once
// Writes the platform's keyed-archive form: a binary property list with
// $archiver, $version, $top {"root": UID} and $objects, where each object
// and each class description is stored once and referred to by UID.

#include <plist/plist.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/KeyedUnarchiver.h"

class KeyedArchiver {
public:
  // Empty, with the error text, when something in the graph cannot be
  // archived, or when `readableWithin` is given and the archive would not
  // be read back under those limits.
  // `progress` hears the count of objects encoded, every few thousand.
  using Progress = std::function<void(uint64_t objects)>;
  static std::vector<uint8_t> archivedData(const CfRef& root, std::string* error = nullptr,
                                           const KeyedUnarchiver::Limits* readableWithin = nullptr,
                                           const Progress& progress = {});

  // Inside encodeWithCoder: the fields of the object being encoded.
  void encodeObject(std::string_view key, const CfRef& object);
  void encodeBool(std::string_view key, bool v);
  void encodeInt32(std::string_view key, int32_t v);
  void encodeInt64(std::string_view key, int64_t v);
  void encodeFloat(std::string_view key, float v);
  void encodeDouble(std::string_view key, double v);
  void encodeBytes(std::string_view key, const void* bytes, size_t length);
  // Stored as a text object, as encodeObject would store it.
  void encodeString(std::string_view key, std::string_view utf8);

  // Makes archivedData fail with this text.
  void failWithError(std::string text);

  ~KeyedArchiver();
  KeyedArchiver(const KeyedArchiver&) = delete;
  KeyedArchiver& operator=(const KeyedArchiver&) = delete;

  // Keys starting with '$' are escaped by one more '$' in the archive.
  static std::string archiveKey(std::string_view key);

private:
  KeyedArchiver() = default;
  uint64_t encodeValue(const CfObject* object, size_t depth);
  uint64_t classUID(const std::string& name, const std::vector<std::string>& supers);
  uint64_t reserve();
  void setField(std::string_view key, plist_t value);

  std::vector<plist_t> objects_;
  std::unordered_map<const CfObject*, uint64_t> uids_;
  // Keeps every encoded object alive so that no address is reused while
  // the table of UIDs refers to it.
  std::vector<CfRef> keep_;
  std::map<std::string, uint64_t> classes_;
  plist_t current_ = nullptr;
  size_t depth_ = 0;
  std::string error_;
  Progress progress_;
};

/*
 * Parses a keyed archive, checks its outer layout and rebuilds the object graph from the root
 * reference. decodeUID() resolves one table entry, remembers the result so that shared references
 * give the same object, and hands dictionaries to decodeDictObject(), which builds the built-in
 * classes itself and calls a registered factory for others. A factory reads its fields through the
 * decode methods, which act on the current dictionary and may lead back into decodeUID(). The
 * first error is kept, further objects then decode as empty, and unarchive() reports it at the
 * end.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/foundation/StatusException.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDate.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"

namespace {

// Answers null for a null or non-dictionary node, so lookups can be chained, as for $top and then
// root.
plist_t dictItem(plist_t d, const char* key) {
  return d && plist_get_node_type(d) == PLIST_DICT ? plist_dict_get_item(d, key) : nullptr;
}

bool isType(plist_t n, plist_type t) { return n && plist_get_node_type(n) == t; }

}  // namespace

// Pairs each real node with the byte width it had in the file, by visiting reals in tree order and
// counting them in next. The count goes on past the end of widths, so that unarchive() can see a
// mismatch and drop them all.
void KeyedUnarchiver::noteReals(plist_t node, const std::vector<uint8_t>& widths, size_t& next, size_t depth) {
  if (depth > limits_.maxDepth + 2) return;
  switch (plist_get_node_type(node)) {
    case PLIST_REAL:
      if (next < widths.size()) realWidths_[node] = widths[next];
      ++next;
      break;
    case PLIST_ARRAY: {
      for (plist_t item : PropertyList::arrayItems(node)) noteReals(item, widths, next, depth + 1);
      break;
    }
    case PLIST_DICT: {
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        plist_t v = nullptr;
        plist_dict_next_item(node, it, nullptr, &v);  // keys hold no reals
        if (!v) break;
        noteReals(v, widths, next, depth + 1);
      }
      free(it);
      break;
    }
    default: break;
  }
}

CfRef KeyedUnarchiver::unarchive(const std::vector<uint8_t>& bytes, const std::set<std::string>& allowedClasses,
                                 std::string* error) {
  return unarchive(bytes, allowedClasses, error, Limits());
}

// Both parsing and refusal() take their bounds from here, so an archive is checked on writing
// against the limits that apply on reading. With maxObjects at 1000, the parser is allowed 4000
// nodes.
PropertyList::Limits KeyedUnarchiver::propertyListLimits(const Limits& limits) {
  PropertyList::Limits pl;
  pl.maxBytes = limits.maxBytes;
  pl.maxDepth = limits.maxDepth + 4;  // the archive's own wrapping levels
  pl.maxNodes = limits.maxObjects * 4;
  pl.maxItemBytes = limits.maxItemBytes;
  pl.maxExpandedBytes = limits.maxExpandedBytes;
  return pl;
}

// Answers why an archive of these sizes would not be read back, naming the first limit exceeded,
// or an empty text when it is within all those tested. A value equal to its limit passes.
std::string KeyedUnarchiver::refusal(uint64_t objects, uint64_t nodes, uint64_t expandedBytes, uint64_t bytes,
                                     uint64_t largestItemBytes, const Limits& limits) {
  const PropertyList::Limits pl = propertyListLimits(limits);
  auto over = [](const char* what, uint64_t n, uint64_t most) {
    return "it would hold " + std::to_string(n) + " " + what + ", and at most " + std::to_string(most) +
           " can be read back";
  };
  if (bytes > pl.maxBytes) return over("bytes", bytes, pl.maxBytes);
  if (objects > limits.maxObjects) return over("archive objects", objects, limits.maxObjects);
  if (nodes > pl.maxNodes) return over("property-list nodes", nodes, pl.maxNodes);
  // Bounds how far shared items may multiply: at 10 nodes per byte, a 200-byte list may expand to
  // 2000 nodes.
  if (nodes > bytes * pl.maxNodesPerByte)
    return over("property-list nodes in as many bytes", nodes, bytes * pl.maxNodesPerByte);
  if (expandedBytes > pl.maxExpandedBytes)
    return over("bytes of texts and data once every reference is followed", expandedBytes, pl.maxExpandedBytes);
  if (largestItemBytes > pl.maxItemBytes)
    return "it would hold a text or data item of " + std::to_string(largestItemBytes) + " bytes, and at most " +
           std::to_string(pl.maxItemBytes) + " can be read back in one item";
  return {};
}

CfRef KeyedUnarchiver::unarchive(const std::vector<uint8_t>& bytes, const std::set<std::string>& allowedClasses,
                                 std::string* error, const Limits& limits) {
  auto fail = [error](std::string text) {
    if (error) *error = std::move(text);
    return CfRef();
  };
  const PropertyList::Limits pl = propertyListLimits(limits);
  std::string err;
  std::vector<uint8_t> widths;
  PropertyList::Format format;
  // The nodes used below belong to this tree, so it has to outlive the unarchiver that points into
  // it.
  PlistPtr tree = PropertyList::parseTree(bytes.data(), bytes.size(), &err, pl, &widths, &format);
  if (!tree) return fail("archive unreadable: " + err);
  auto root = static_cast<plist_t>(tree.get());
  if (!isType(root, PLIST_DICT)) return fail("archive is not a dictionary");
  plist_t archiver = dictItem(root, "$archiver");
  if (!isType(archiver, PLIST_STRING) || PropertyList::stringValue(archiver) != "NSKeyedArchiver")
    return fail("archive has no $archiver \"NSKeyedArchiver\"");
  plist_t version = dictItem(root, "$version");
  uint64_t v = 0;
  if (isType(version, PLIST_UINT)) plist_get_uint_val(version, &v);
  if (v != 100000) return fail("archive has an unsupported $version");
  plist_t objects = dictItem(root, "$objects");
  if (!isType(objects, PLIST_ARRAY)) return fail("archive has no $objects array");
  plist_t rootRef = dictItem(dictItem(root, "$top"), "root");
  if (!isType(rootRef, PLIST_UID)) return fail("archive has no $top root reference");

  KeyedUnarchiver u(limits);
  u.objects_ = objects;
  u.count_ = plist_array_get_size(objects);
  // Indexing a list of the library walks it from the front: one pass keeps
  // the nodes for the lookups by UID.
  u.objectNodes_ = PropertyList::arrayItems(objects);
  if (u.objectNodes_.size() != u.count_) return fail("archive's $objects array cannot be read");
  if (u.count_ == 0) return fail("archive has an empty $objects array");
  if (u.count_ > limits.maxObjects) return fail("archive has too many objects");
  // Entry 0 must be the null marker, since decodeUID() treats UID 0 as null without looking at the
  // table.
  plist_t nullObject = plist_array_get_item(objects, 0);
  if (!isType(nullObject, PLIST_STRING) || PropertyList::stringValue(nullObject) != "$null")
    return fail("archive does not start its objects with \"$null\"");
  if (format == PropertyList::Format::Binary) {
    size_t next = 0;
    u.realWidths_.reserve(widths.size());
    u.noteReals(root, widths, next, 1);
    // With unequal counts a width could land on the wrong node, so none is used and the reals
    // decode as 64-bit numbers.
    if (next != widths.size()) u.realWidths_.clear();
  }
  u.cache_.resize(u.count_);
  // 0 is untouched, 1 is being decoded, 2 is finished and in the cache.
  u.state_.assign(u.count_, 0);
  u.allowed_ = &allowedClasses;
  uint64_t top = 0;
  plist_get_uid_val(rootRef, &top);
  CfRef result = u.decodeUID(top, allowedClasses);
  // The error is tested first so that its own text is reported; a root reference of UID 0 gives an
  // empty result without an error.
  if (u.failed()) return fail(u.error_);
  if (!result) return fail("archive root is empty");
  return result;
}

void KeyedUnarchiver::failWithError(std::string text) {
  // Outer levels may add a broader message on the way out; keeping the first preserves the actual
  // cause.
  if (error_.empty()) error_ = std::move(text);
}

// Finds the class name by following $class to a description in the table. UID 0 is refused because
// it is the null marker. Only $classname is read, not the list of superclasses.
bool KeyedUnarchiver::classOf(plist_t dict, std::string& name) {
  plist_t ref = dictItem(dict, "$class");
  if (!isType(ref, PLIST_UID)) {
    failWithError("archived object has no $class");
    return false;
  }
  uint64_t c = 0;
  plist_get_uid_val(ref, &c);
  if (c == 0 || c >= count_) {
    failWithError("archived $class reference past the end of the objects");
    return false;
  }
  plist_t desc = objectNodes_[static_cast<size_t>(c)];
  plist_t n = dictItem(desc, "$classname");
  if (!isType(n, PLIST_STRING)) {
    failWithError("archived class description has no $classname");
    return false;
  }
  name = PropertyList::stringValue(n);
  return true;
}

// Plain text entries with equal contents get one shared string object; texts archived in
// dictionary form do not pass through here.
CfRef KeyedUnarchiver::sharedText(plist_t node) {
  // An archive holds each dictionary key as an object of its own: the same
  // few texts thousands of times.
  uint64_t len = 0;
  const char* p = plist_get_string_ptr(node, &len);
  const std::string_view text = p ? std::string_view(p, static_cast<size_t>(len)) : std::string_view();
  auto known = texts_.find(text);
  if (known != texts_.end()) return known->second;
  CfRef made = CfString::fromUTF8(text);
  if (made && p) texts_.emplace(text, made);
  return made;
}

// Answers the object for one table entry. An empty result without an error means UID 0, that is
// null; any other failure to produce an object is recorded as an error.
CfRef KeyedUnarchiver::decodeUID(uint64_t uid, const std::set<std::string>& allowed) {
  if (failed()) return {};
  if (uid == 0) return {};
  if (uid >= count_) {
    failWithError("archive reference " + std::to_string(uid) + " past the end of the objects");
    return {};
  }
  // Finished entries are answered before the depth check, so a shared object can be met again at
  // any depth.
  if (state_[uid] == 2) return cache_[uid];
  if (state_[uid] == 1) {
    failWithError("archive contains a reference cycle");
    return {};
  }
  if (depth_ >= limits_.maxDepth) {
    failWithError("archive nested too deeply");
    return {};
  }
  plist_t node = objectNodes_[static_cast<size_t>(uid)];
  state_[uid] = 1;
  ++depth_;
  CfRef out;
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: out = sharedText(node); break;
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      // The archive holds the two's complement bits, so 0xFFFFFFFFFFFFFFFF comes back as -1.
      out = CfNumber::fromInt64(static_cast<int64_t>(v));
      break;
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      auto w = realWidths_.find(node);
      bool single = w != realWidths_.end() && w->second == 4;
      out = CfNumber::fromDouble(d, single ? CfNumberType::Float32 : CfNumberType::Float64);
      break;
    }
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      out = CfBoolean::from(b != 0);
      break;
    }
    case PLIST_DATA: {
      uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      out = CfData::make(p, static_cast<size_t>(len));
      break;
    }
    case PLIST_DICT: out = decodeDictObject(uid, node, allowed); break;
    default: failWithError("archive object " + std::to_string(uid) + " has an unexpected type"); break;
  }
  --depth_;
  if (failed()) return {};
  // An empty result here must not pass for null, for instance when a factory returns nothing.
  if (!out) {
    failWithError("archive object " + std::to_string(uid) + " could not be decoded");
    return {};
  }
  state_[uid] = 2;
  cache_[uid] = out;
  return out;
}

CfRef KeyedUnarchiver::decodeDictObject(uint64_t uid, plist_t dict, const std::set<std::string>& allowed) {
  std::string name;
  if (!classOf(dict, name)) return {};
  // False means the list is missing though required, wrongly typed or failed to decode. The caller
  // then adds its "is damaged" text, which counts only if no earlier error was recorded.
  auto uidList = [&](const char* key, std::vector<CfRef>& out, bool required) {
    plist_t a = dictItem(dict, key);
    if (!a) return !required;
    if (!isType(a, PLIST_ARRAY)) return false;
    for (plist_t r : PropertyList::arrayItems(a)) {
      if (!isType(r, PLIST_UID)) return false;
      uint64_t ref = 0;
      plist_get_uid_val(r, &ref);
      CfRef v = decodeUID(ref, allowed);
      if (failed()) return false;
      if (!v) {
        failWithError("archived collection holds a null element");
        return false;
      }
      out.push_back(v);
    }
    return true;
  };

  // The built-in classes from here to NSString are decoded whatever the allowed set holds; the
  // elements of collections are still decoded under it.
  if (name == "NSArray" || name == "NSMutableArray") {
    std::vector<CfRef> items;
    if (!uidList("NS.objects", items, true)) {
      failWithError("archived " + name + " is damaged");
      return {};
    }
    auto a = CfArray::make(name == "NSMutableArray");
    for (auto& v : items) a->appendObject(v);
    return a;
  }
  if (name == "NSDictionary" || name == "NSMutableDictionary") {
    std::vector<CfRef> keys, values;
    if (!uidList("NS.keys", keys, true) || !uidList("NS.objects", values, true) || keys.size() != values.size()) {
      failWithError("archived " + name + " is damaged");
      return {};
    }
    auto d = CfDictionary::make(name == "NSMutableDictionary");
    for (size_t i = 0; i < keys.size(); ++i) d->set(keys[i].get(), values[i].get());
    return d;
  }
  if (name == "NSData" || name == "NSMutableData") {
    plist_t data = dictItem(dict, "NS.data");
    if (!isType(data, PLIST_DATA)) {
      failWithError("archived " + name + " is damaged");
      return {};
    }
    uint64_t len = 0;
    const char* p = plist_get_data_ptr(data, &len);
    return CfData::make(p, static_cast<size_t>(len), name == "NSMutableData");
  }
  if (name == "NSDate") {
    plist_t t = dictItem(dict, "NS.time");
    double secs = 0;
    // Whole seconds stored as an integer are accepted too, read as signed so that negative times
    // keep their value.
    if (isType(t, PLIST_REAL))
      plist_get_real_val(t, &secs);
    else if (isType(t, PLIST_UINT)) {
      uint64_t v = 0;
      plist_get_uint_val(t, &v);
      secs = static_cast<double>(static_cast<int64_t>(v));
    } else {
      failWithError("archived NSDate is damaged");
      return {};
    }
    return CfDate::fromAbsoluteTime(secs);
  }
  if (name == "NSString" || name == "NSMutableString") {
    plist_t s = dictItem(dict, "NS.string");
    if (!isType(s, PLIST_STRING)) {
      failWithError("archived " + name + " is damaged");
      return {};
    }
    return CfString::fromUTF8(PropertyList::stringValue(s), name == "NSMutableString");
  }

  // Tested before the registry is asked, so no factory runs for a class the caller did not list.
  if (!allowed.count(name)) {
    failWithError("archive holds an object of class \"" + name + "\", which is not allowed here");
    return {};
  }
  ArchiveClassRegistry::Factory factory = ArchiveClassRegistry::find(name);
  if (!factory) {
    failWithError("archive holds an object of class \"" + name + "\", which is not known");
    return {};
  }
  // The factory may decode nested objects, which come through here again and replace these three
  // fields. They are restored after a caught exception too, so that an outer factory goes on
  // reading its own dictionary.
  plist_t savedDict = current_;
  std::string savedName = className_;
  const std::set<std::string>* savedAllowed = allowed_;
  current_ = dict;
  className_ = name;
  allowed_ = &allowed;
  CfRef out;
  try {
    out = factory(*this);
  } catch (const std::exception& e) {
    failWithError("decoding " + name + " failed: " + e.what());
  }
  current_ = savedDict;
  className_ = savedName;
  allowed_ = savedAllowed;
  (void)uid;
  return out;
}

// Escapes the key as the archiver did, so asking for "$class" looks up "$$class" and not the
// archive's own entry. Outside a factory there is no current object and no field is found.
plist_t KeyedUnarchiver::field(std::string_view key) const {
  if (!current_) return nullptr;
  return plist_dict_get_item(current_, KeyedArchiver::archiveKey(key).c_str());
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const { return field(key) != nullptr; }

bool KeyedUnarchiver::containsObjectForKey(std::string_view key) const {
  // True for a stored null as well: it is a reference to UID 0, for which decodeObject() answers
  // empty.
  plist_t f = field(key);
  return f && isType(f, PLIST_UID);
}

bool KeyedUnarchiver::decodeBoolForKey(std::string_view key, bool fallback) {
  plist_t f = field(key);
  if (isType(f, PLIST_BOOLEAN)) {
    uint8_t b = 0;
    plist_get_bool_val(f, &b);
    return b != 0;
  }
  if (isType(f, PLIST_UINT)) {
    uint64_t v = 0;
    plist_get_uint_val(f, &v);
    return v != 0;
  }
  return fallback;
}

int64_t KeyedUnarchiver::decodeInt64ForKey(std::string_view key, int64_t fallback) {
  plist_t f = field(key);
  if (isType(f, PLIST_UINT)) {
    uint64_t v = 0;
    plist_get_uint_val(f, &v);
    return static_cast<int64_t>(v);
  }
  if (isType(f, PLIST_BOOLEAN)) return decodeBoolForKey(key) ? 1 : 0;
  if (isType(f, PLIST_REAL)) {
    double d = decodeDoubleForKey(key);
    // The bounds lie just inside the int64_t range of about 9.223e18, so the cast below is
    // defined. The test is negated so that NaN fails it too. The cast drops the fraction: 2.9
    // gives 2 and -2.9 gives -2.
    if (!(d >= -9.2e18 && d <= 9.2e18)) {
      failWithError("archived value \"" + std::string(key) + "\" out of range");
      return fallback;
    }
    return static_cast<int64_t>(d);
  }
  return fallback;
}

int32_t KeyedUnarchiver::decodeInt32ForKey(std::string_view key, int32_t fallback) {
  if (!containsValueForKey(key)) return fallback;
  int64_t v = decodeInt64ForKey(key, fallback);
  // 3000000000 is an error here, not a value wrapped to -1294967296.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    failWithError("archived value \"" + std::string(key) + "\" out of range for 32 bits");
    return fallback;
  }
  return static_cast<int32_t>(v);
}

double KeyedUnarchiver::decodeDoubleForKey(std::string_view key, double fallback) {
  plist_t f = field(key);
  if (isType(f, PLIST_REAL)) {
    double d = 0;
    plist_get_real_val(f, &d);
    return d;
  }
  if (isType(f, PLIST_UINT)) {
    uint64_t v = 0;
    plist_get_uint_val(f, &v);
    // Integers are stored as signed 64-bit patterns, so they go through int64_t: -1 would
    // otherwise become about 1.8e19.
    return static_cast<double>(static_cast<int64_t>(v));
  }
  return fallback;
}

float KeyedUnarchiver::decodeFloatForKey(std::string_view key, float fallback) {
  if (!containsValueForKey(key)) return fallback;
  return static_cast<float>(decodeDoubleForKey(key, fallback));
}

std::vector<uint8_t> KeyedUnarchiver::decodeBytesForKey(std::string_view key) {
  plist_t f = field(key);
  if (!isType(f, PLIST_DATA)) return {};
  uint64_t len = 0;
  const char* p = plist_get_data_ptr(f, &len);
  auto b = reinterpret_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + len);
}

std::string KeyedUnarchiver::decodeStringForKey(std::string_view key, std::string_view fallback) {
  plist_t f = field(key);
  // Accepts text held directly in the field or behind a reference, the form encodeString() writes.
  // A reference that decodes to another kind of object gives the fallback.
  if (isType(f, PLIST_STRING)) return PropertyList::stringValue(f);
  if (isType(f, PLIST_UID)) {
    CfRef o = decodeObject(key);
    if (o && o->kind() == CfTypeKind::String) return static_cast<const CfString*>(o.get())->toUTF8();
  }
  return std::string(fallback);
}

CfRef KeyedUnarchiver::decodeObject(std::string_view key, const std::set<std::string>& allowedClasses) {
  plist_t f = field(key);
  if (!f) return {};
  if (!isType(f, PLIST_UID)) {
    failWithError("archived field \"" + std::string(key) + "\" is not an object reference");
    return {};
  }
  uint64_t ref = 0;
  plist_get_uid_val(f, &ref);
  // An empty set means the set the enclosing factory runs under, so passing one there does not
  // forbid all classes.
  const std::set<std::string>& allowed = allowedClasses.empty() && allowed_ ? *allowed_ : allowedClasses;
  return decodeUID(ref, allowed);
}

/*
 * Encodes an object graph into one flat table in which an object's index is its UID. encodeValue()
 * walks the graph depth first, handing out a slot on first sight and the same UID afterwards;
 * objects without a built-in form write their own fields through the public encode methods, which
 * act on the object being encoded at that moment. archivedData() drives the walk from the root,
 * then feeds the table to BinaryPropertyListWriter. The first error is kept, stops further objects
 * from being encoded and leaves the result empty.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/StatusException.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDate.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/BinaryPropertyListWriter.h"
#include "platform/foundation/PropertyList.h"

namespace {
// Bounds the recursion of encodeValue(). The root is at depth 1, so 256 nested levels pass and the
// next one fails.
constexpr size_t kMaxEncodeDepth = 256;
}

// Nodes are left here when archiving fails, and slots that were reserved but not filled are null.
KeyedArchiver::~KeyedArchiver() {
  for (plist_t p : objects_)
    if (p) plist_free(p);
}

std::string KeyedArchiver::archiveKey(std::string_view key) {
  std::string k(key);
  // A field named "$class" is stored as "$$class", so it cannot replace the "$class" entry the
  // archiver adds itself.
  if (!k.empty() && k[0] == '$') k.insert(k.begin(), '$');
  return k;
}

void KeyedArchiver::failWithError(std::string text) {
  if (error_.empty()) error_ = std::move(text);
}

uint64_t KeyedArchiver::reserve() {
  // The table starts with "$null", so the first call comes at 4096 entries; class descriptions
  // count as well as objects.
  if (progress_ && objects_.size() % 4096 == 0) progress_(objects_.size());
  objects_.push_back(nullptr);
  return objects_.size() - 1;
}

// One description is kept per class name, with the superclasses given in the first call. The list
// starts with the class itself and ends in NSObject, as in NSMutableArray, NSArray, NSObject.
uint64_t KeyedArchiver::classUID(const std::string& name, const std::vector<std::string>& supers) {
  auto it = classes_.find(name);
  if (it != classes_.end()) return it->second;
  plist_t d = plist_new_dict();
  plist_t list = plist_new_array();
  plist_array_append_item(list, plist_new_string(name.c_str()));
  for (const auto& s : supers) plist_array_append_item(list, plist_new_string(s.c_str()));
  plist_array_append_item(list, plist_new_string("NSObject"));
  plist_dict_set_item(d, "$classes", list);
  plist_dict_set_item(d, "$classname", plist_new_string(name.c_str()));
  uint64_t uid = reserve();
  objects_[uid] = d;
  classes_[name] = uid;
  return uid;
}

// Takes ownership of the value, which is why it is freed when there is no object to hold it.
void KeyedArchiver::setField(std::string_view key, plist_t value) {
  if (!current_) {
    plist_free(value);
    failWithError("archive field \"" + std::string(key) + "\" written outside an object");
    return;
  }
  plist_dict_set_item(current_, archiveKey(key).c_str(), value);
}

uint64_t KeyedArchiver::encodeValue(const CfObject* o, size_t depth) {
  if (!o) return 0;
  if (!error_.empty()) return 0;
  auto known = uids_.find(o);
  if (known != uids_.end()) return known->second;
  if (depth > kMaxEncodeDepth) {
    failWithError("archive nested too deeply");
    return 0;
  }
  uint64_t uid = reserve();
  // Recorded before the contents are encoded, so an object that contains itself gets this UID back
  // instead of recursing without end. Decoding refuses such a cycle.
  uids_[o] = uid;
  keep_.push_back(CfRef::retain(const_cast<CfObject*>(o)));
  auto container = [&]() {
    plist_t d = plist_new_dict();
    objects_[uid] = d;
    return d;
  };
  // A null item becomes UID 0, which the unarchiver refuses inside a collection.
  auto uidArray = [&](const std::vector<const void*>& items) {
    plist_t a = plist_new_array();
    for (const void* v : items)
      plist_array_append_item(a, plist_new_uid(encodeValue(static_cast<const CfObject*>(v), depth + 1)));
    return a;
  };
  switch (o->kind()) {
    case CfTypeKind::String:
      objects_[uid] = plist_new_string(static_cast<const CfString*>(o)->toUTF8().c_str());
      return uid;
    case CfTypeKind::Number: {
      auto n = static_cast<const CfNumber*>(o);
      objects_[uid] =
          n->isFloat() ? plist_new_real(n->doubleValue()) : plist_new_uint(static_cast<uint64_t>(n->int64Value()));
      return uid;
    }
    case CfTypeKind::Boolean:
      objects_[uid] = plist_new_bool(static_cast<const CfBoolean*>(o)->value() ? 1 : 0);
      return uid;
    case CfTypeKind::Data: {
      auto d = static_cast<const CfData*>(o);
      plist_t bytes = plist_new_data(reinterpret_cast<const char*>(d->bytes().data()), d->length());
      // Immutable data is a bare node. Mutable data needs the dictionary form, because only the
      // class name records that it was mutable.
      if (!d->isMutable()) {
        objects_[uid] = bytes;
        return uid;
      }
      plist_t dict = container();
      plist_dict_set_item(dict, "NS.data", bytes);
      plist_dict_set_item(dict, "$class", plist_new_uid(classUID("NSMutableData", {"NSData"})));
      return uid;
    }
    case CfTypeKind::Date: {
      plist_t dict = container();
      plist_dict_set_item(dict, "NS.time", plist_new_real(static_cast<const CfDate*>(o)->absoluteTime()));
      plist_dict_set_item(dict, "$class", plist_new_uid(classUID("NSDate", {})));
      return uid;
    }
    case CfTypeKind::Array: {
      auto a = static_cast<const CfArray*>(o);
      // Items are read as CfObject pointers below, which does not hold for an array without
      // callbacks.
      if (!a->hasCallBacks()) {
        failWithError("an array of raw pointers cannot be archived");
        return 0;
      }
      plist_t dict = container();
      plist_dict_set_item(dict, "NS.objects", uidArray(a->values()));
      plist_dict_set_item(
          dict, "$class",
          plist_new_uid(a->isMutable() ? classUID("NSMutableArray", {"NSArray"}) : classUID("NSArray", {})));
      return uid;
    }
    case CfTypeKind::Dictionary: {
      auto d = static_cast<const CfDictionary*>(o);
      plist_t dict = container();
      // Keys and values go into two arrays that the unarchiver pairs by index.
      plist_dict_set_item(dict, "NS.keys", uidArray(d->keys()));
      plist_dict_set_item(dict, "NS.objects", uidArray(d->values()));
      plist_dict_set_item(dict, "$class",
                          plist_new_uid(d->isMutable() ? classUID("NSMutableDictionary", {"NSDictionary"})
                                                       : classUID("NSDictionary", {})));
      return uid;
    }
    default: break;
  }
  auto coding = dynamic_cast<const ArchiveCoding*>(o);
  if (!coding || !coding->archiveClassName() || !*coding->archiveClassName()) {
    failWithError("object " + o->description() + " cannot be archived");
    return 0;
  }
  plist_t dict = container();
  // encodeWithCoder() can come back here through encodeObject(), so the current object and depth
  // are saved and put back, after a caught exception too.
  plist_t saved = current_;
  current_ = dict;
  size_t savedDepth = depth_;
  depth_ = depth;
  try {
    coding->encodeWithCoder(*this);
  } catch (const std::exception& e) {
    failWithError(std::string("archiving ") + coding->archiveClassName() + " failed: " + e.what());
  }
  current_ = saved;
  depth_ = savedDepth;
  plist_dict_set_item(dict, "$class",
                      plist_new_uid(classUID(coding->archiveClassName(), coding->archiveSuperclassNames())));
  return uid;
}

void KeyedArchiver::encodeObject(std::string_view key, const CfRef& object) {
  // Reserve the field first so the fields keep the order they were written in.
  uint64_t uid = encodeValue(object.get(), depth_ + 1);
  // The nested encoding has restored current_ by now, so the reference lands in the object that
  // asked for it. A null object is stored as UID 0.
  setField(key, plist_new_uid(uid));
}

void KeyedArchiver::encodeBool(std::string_view key, bool v) { setField(key, plist_new_bool(v ? 1 : 0)); }
void KeyedArchiver::encodeInt32(std::string_view key, int32_t v) {
  // Widened with its sign first: -1 must be stored as 64 one bits. Zero-extended, it would read
  // back as 4294967295 and fail the 32-bit range check.
  setField(key, plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(v))));
}
void KeyedArchiver::encodeInt64(std::string_view key, int64_t v) {
  setField(key, plist_new_uint(static_cast<uint64_t>(v)));
}
// A float widens to double exactly, so the list writer can store it in 4 bytes again, NaN apart.
void KeyedArchiver::encodeFloat(std::string_view key, float v) { setField(key, plist_new_real(v)); }
void KeyedArchiver::encodeDouble(std::string_view key, double v) { setField(key, plist_new_real(v)); }
void KeyedArchiver::encodeBytes(std::string_view key, const void* bytes, size_t length) {
  setField(key, plist_new_data(static_cast<const char*>(bytes), length));
}
void KeyedArchiver::encodeString(std::string_view key, std::string_view utf8) {
  encodeObject(key, CfString::fromUTF8(utf8));
}

std::vector<uint8_t> KeyedArchiver::archivedData(const CfRef& root, std::string* error,
                                                 const KeyedUnarchiver::Limits* readableWithin,
                                                 const Progress& progress) {
  KeyedArchiver a;
  a.progress_ = progress;
  // Entry 0 stands for null, which is why encodeValue() answers 0 for a null object.
  a.objects_.push_back(plist_new_string("$null"));
  uint64_t rootUID = a.encodeValue(root.get(), 1);
  if (!a.error_.empty()) {
    if (error) *error = a.error_;
    return {};
  }
  // The objects encoded are no longer looked up; each object's node goes to
  // the writer and is freed at once, so the tree and the writer's copy of
  // it never both stand whole.
  a.uids_ = {};
  a.keep_ = {};
  BinaryPropertyListWriter writer;
  const size_t numObjects = a.objects_.size();
  std::vector<uint64_t> objects;
  objects.reserve(numObjects);
  for (plist_t& p : a.objects_) {
    objects.push_back(writer.add(p));
    plist_free(p);
    // Cleared so that the destructor does not free the node again.
    p = nullptr;
  }
  a.objects_ = {};
  const uint64_t objectsRef = writer.array(std::move(objects));
  const uint64_t top = writer.dictionary({writer.text("root")}, {writer.uid(rootUID)});
  const uint64_t archive = writer.dictionary(
      {writer.text("$archiver"), writer.text("$objects"), writer.text("$top"), writer.text("$version")},
      {writer.text("NSKeyedArchiver"), objectsRef, top, writer.integer(100000)});
  std::vector<uint8_t> out = writer.finish(archive);
  if (out.empty()) {
    if (error) *error = "archive could not be written";
    return out;
  }
  // Checked last, because the limits apply to the finished byte count and to the writer's totals,
  // in which a shared item counts at every use. The object count includes "$null" and the class
  // descriptions.
  if (readableWithin) {
    const std::string why = KeyedUnarchiver::refusal(numObjects, writer.expandedNodes(), writer.expandedBytes(),
                                                     out.size(), writer.largestItemBytes(), *readableWithin);
    if (!why.empty()) {
      if (error) *error = why;
      return {};
    }
  }
  return out;
}

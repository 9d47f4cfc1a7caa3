#pragma once
// Key-value table; CfObject keys (compared with isEqual/hash) and values by
// default. Keys keep their insertion order.

#include <string_view>
#include <vector>

#include "platform/corefoundation/CfCallBacks.h"
#include "platform/corefoundation/CfHashIndex.h"
#include "platform/corefoundation/CfRef.h"

struct CfDictionaryKeyCallBacks {
  const void* (*retain)(const void*);
  void (*release)(const void*);
  bool (*equal)(const void*, const void*);
  size_t (*hash)(const void*);
};
struct CfDictionaryValueCallBacks {
  const void* (*retain)(const void*);
  void (*release)(const void*);
  bool (*equal)(const void*, const void*);
};
extern const CfDictionaryKeyCallBacks kCfTypeDictionaryKeyCallBacks;
// As the CF-type key callbacks, but a mutable text key is copied.
extern const CfDictionaryKeyCallBacks kCfCopyStringDictionaryKeyCallBacks;
extern const CfDictionaryValueCallBacks kCfTypeDictionaryValueCallBacks;

class CfDictionary : public CfObject {
public:
  static Ref<CfDictionary> make(bool isMutable = true);
  static Ref<CfDictionary> make(bool isMutable, const CfDictionaryKeyCallBacks* keyCb,
                                const CfDictionaryValueCallBacks* valueCb);
  ~CfDictionary() override;

  size_t count() const noexcept { return keys_.size(); }
  // Null when absent.
  const void* get(const void* key) const noexcept;
  // For tables with text keys.
  CfObject* objectForKey(std::string_view utf8Key) const;
  // Adds or replaces; the stand-in does not police the mutable flag.
  void set(const void* key, const void* value);
  // A null value removes the key.
  void setObject(std::string_view utf8Key, const CfRef& value);
  void remove(const void* key);
  void removeObjectForKey(std::string_view utf8Key);
  void removeAll();
  std::vector<const void*> keys() const { return keys_; }
  std::vector<const void*> values() const { return values_; }
  bool contains(const void* key) const noexcept { return index_.find(key, keys_) >= 0; }
  bool isMutable() const noexcept { return mutable_; }

  Ref<CfDictionary> copy() const;
  Ref<CfDictionary> mutableCopy() const;

  CfTypeKind kind() const noexcept override { return CfTypeKind::Dictionary; }
  std::string description() const override;
  bool isEqual(const CfObject* other) const noexcept override;
  size_t hash() const noexcept override { return keys_.size(); }

private:
  CfDictionary(bool isMutable, const CfDictionaryKeyCallBacks* k, const CfDictionaryValueCallBacks* v);
  const CfDictionaryKeyCallBacks* keyCallBacks() const noexcept { return hasKeyCb_ ? &kcb_ : nullptr; }
  const CfDictionaryValueCallBacks* valueCallBacks() const noexcept { return hasValueCb_ ? &vcb_ : nullptr; }
  bool objectValues() const noexcept { return hasValueCb_ && vcb_.retain == &cfcb::retainObject; }
  bool objectKeys() const noexcept { return hasKeyCb_ && kcb_.hash == &cfcb::hashObject; }

  CfDictionaryKeyCallBacks kcb_{};
  CfDictionaryValueCallBacks vcb_{};
  bool hasKeyCb_;
  bool hasValueCb_;
  bool mutable_;
  std::vector<const void*> keys_;
  std::vector<const void*> values_;
  CfHashIndex index_;
};

#include "platform/corefoundation/CfDictionary.h"

#include <cstdio>

#include "platform/corefoundation/CfString.h"

const CfDictionaryKeyCallBacks kCfTypeDictionaryKeyCallBacks = {&cfcb::retainObject, &cfcb::releaseObject,
                                                                &cfcb::equalObjects, &cfcb::hashObject};
const CfDictionaryKeyCallBacks kCfCopyStringDictionaryKeyCallBacks = {&cfcb::copyStringKey, &cfcb::releaseObject,
                                                                      &cfcb::equalObjects, &cfcb::hashObject};
const CfDictionaryValueCallBacks kCfTypeDictionaryValueCallBacks = {&cfcb::retainObject, &cfcb::releaseObject,
                                                                    &cfcb::equalObjects};

CfDictionary::CfDictionary(bool isMutable, const CfDictionaryKeyCallBacks* k, const CfDictionaryValueCallBacks* v)
    : kcb_(k ? *k : CfDictionaryKeyCallBacks{}),
      vcb_(v ? *v : CfDictionaryValueCallBacks{}),
      hasKeyCb_(k != nullptr),
      hasValueCb_(v != nullptr),
      mutable_(isMutable),
      index_(kcb_.hash, kcb_.equal) {}

CfDictionary::~CfDictionary() { removeAll(); }

Ref<CfDictionary> CfDictionary::make(bool isMutable) {
  return make(isMutable, &kCfTypeDictionaryKeyCallBacks, &kCfTypeDictionaryValueCallBacks);
}

Ref<CfDictionary> CfDictionary::make(bool isMutable, const CfDictionaryKeyCallBacks* keyCb,
                                     const CfDictionaryValueCallBacks* valueCb) {
  return Ref<CfDictionary>::adopt(new CfDictionary(isMutable, keyCb, valueCb));
}

const void* CfDictionary::get(const void* key) const noexcept {
  ptrdiff_t i = index_.find(key, keys_);
  return i < 0 ? nullptr : values_[static_cast<size_t>(i)];
}

CfObject* CfDictionary::objectForKey(std::string_view utf8Key) const {
  Ref<CfString> k = CfString::fromUTF8(utf8Key);
  return static_cast<CfObject*>(const_cast<void*>(get(k.get())));
}

void CfDictionary::set(const void* key, const void* value) {
  const void* fresh = cfcb::retain(vcb_.retain, value);
  ptrdiff_t i = index_.find(key, keys_);
  if (i >= 0) {
    const void* old = values_[static_cast<size_t>(i)];
    values_[static_cast<size_t>(i)] = fresh;
    cfcb::release(vcb_.release, old);
    return;
  }
  const void* k = cfcb::retain(kcb_.retain, key);
  keys_.push_back(k);
  values_.push_back(fresh);
  index_.add(keys_);
}

void CfDictionary::setObject(std::string_view utf8Key, const CfRef& value) {
  Ref<CfString> k = CfString::fromUTF8(utf8Key);
  if (!value)
    remove(k.get());
  else
    set(k.get(), value.get());
}

void CfDictionary::remove(const void* key) {
  ptrdiff_t i = index_.find(key, keys_);
  if (i < 0) return;
  const void* k = keys_[static_cast<size_t>(i)];
  const void* v = values_[static_cast<size_t>(i)];
  keys_.erase(keys_.begin() + i);
  values_.erase(values_.begin() + i);
  index_.rebuild(keys_);
  cfcb::release(vcb_.release, v);
  cfcb::release(kcb_.release, k);
}

void CfDictionary::removeObjectForKey(std::string_view utf8Key) {
  Ref<CfString> k = CfString::fromUTF8(utf8Key);
  remove(k.get());
}

void CfDictionary::removeAll() {
  std::vector<const void*> ks, vs;
  ks.swap(keys_);
  vs.swap(values_);
  index_.clear();
  for (size_t i = 0; i < ks.size(); ++i) {
    cfcb::release(vcb_.release, vs[i]);
    cfcb::release(kcb_.release, ks[i]);
  }
}

Ref<CfDictionary> CfDictionary::copy() const {
  Ref<CfDictionary> d = make(false, keyCallBacks(), valueCallBacks());
  for (size_t i = 0; i < keys_.size(); ++i) d->set(keys_[i], values_[i]);
  return d;
}

Ref<CfDictionary> CfDictionary::mutableCopy() const {
  Ref<CfDictionary> d = copy();
  d->mutable_ = true;
  return d;
}

std::string CfDictionary::description() const {
  auto text = [](bool objects, const void* p) {
    if (objects && p) return static_cast<const CfObject*>(p)->description();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return std::string(buf);
  };
  std::string s = "{";
  for (size_t i = 0; i < keys_.size(); ++i)
    s += (i ? " " : "") + text(objectKeys(), keys_[i]) + " = " + text(objectValues(), values_[i]) + ";";
  return s + "}";
}

bool CfDictionary::isEqual(const CfObject* other) const noexcept {
  auto* d = dynamic_cast<const CfDictionary*>(other);
  if (!d || d->count() != count()) return false;
  if (d == this) return true;
  for (size_t i = 0; i < keys_.size(); ++i) {
    ptrdiff_t j = d->index_.find(keys_[i], d->keys_);
    if (j < 0 || !cfcb::equal(vcb_.equal, values_[i], d->values_[static_cast<size_t>(j)])) return false;
  }
  return true;
}

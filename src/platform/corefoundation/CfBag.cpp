#include "platform/corefoundation/CfBag.h"

#include <cstdio>

const CfBagCallBacks kCfTypeBagCallBacks = {&cfcb::retainObject, &cfcb::releaseObject, &cfcb::equalObjects,
                                            &cfcb::hashObject};

CfBag::CfBag(bool isMutable, const CfBagCallBacks* cb)
    : cb_(cb ? *cb : CfBagCallBacks{}), hasCb_(cb != nullptr), mutable_(isMutable), index_(cb_.hash, cb_.equal) {}

CfBag::~CfBag() { removeAll(); }

Ref<CfBag> CfBag::make(bool isMutable, const CfBagCallBacks* cb) { return Ref<CfBag>::adopt(new CfBag(isMutable, cb)); }

size_t CfBag::countOfValue(const void* v) const noexcept {
  ptrdiff_t i = index_.find(v, values_);
  return i < 0 ? 0 : counts_[static_cast<size_t>(i)];
}

const void* CfBag::get(const void* v) const noexcept {
  ptrdiff_t i = index_.find(v, values_);
  return i < 0 ? nullptr : values_[static_cast<size_t>(i)];
}

void CfBag::add(const void* v) {
  ptrdiff_t i = index_.find(v, values_);
  if (i >= 0) {
    ++counts_[static_cast<size_t>(i)];
  } else {
    values_.push_back(cfcb::retain(cb_.retain, v));
    counts_.push_back(1);
    index_.add(values_);
  }
  ++total_;
}

void CfBag::remove(const void* v) {
  ptrdiff_t i = index_.find(v, values_);
  if (i < 0) return;
  --total_;
  if (--counts_[static_cast<size_t>(i)] > 0) return;
  const void* old = values_[static_cast<size_t>(i)];
  values_.erase(values_.begin() + i);
  counts_.erase(counts_.begin() + i);
  index_.rebuild(values_);
  cfcb::release(cb_.release, old);
}

void CfBag::removeAll() {
  std::vector<const void*> old;
  old.swap(values_);
  counts_.clear();
  total_ = 0;
  index_.clear();
  for (const void* v : old) cfcb::release(cb_.release, v);
}

void CfBag::replace(const void* v) { index_.replace(values_, v, cb_.retain, cb_.release); }

void CfBag::setValue(const void* v) {
  if (contains(v))
    replace(v);
  else
    add(v);
}

Ref<CfBag> CfBag::copy() const {
  Ref<CfBag> b = mutableCopy();
  b->mutable_ = false;
  return b;
}

Ref<CfBag> CfBag::mutableCopy() const {
  Ref<CfBag> b = make(true, callBacks());
  for (size_t i = 0; i < values_.size(); ++i)
    for (size_t n = 0; n < counts_[i]; ++n) b->add(values_[i]);
  return b;
}

std::string CfBag::description() const {
  std::string s = "{";
  for (size_t i = 0; i < values_.size(); ++i) {
    s += i ? ", " : "";
    if (hasCb_ && cb_.retain == &cfcb::retainObject && values_[i]) {
      s += static_cast<const CfObject*>(values_[i])->description();
    } else {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%p", values_[i]);
      s += buf;
    }
    s += " x" + std::to_string(counts_[i]);
  }
  return s + "}";
}

bool CfBag::isEqual(const CfObject* other) const noexcept {
  auto* o = dynamic_cast<const CfBag*>(other);
  if (!o || o->total_ != total_ || o->values_.size() != values_.size()) return false;
  for (size_t i = 0; i < values_.size(); ++i)
    if (o->countOfValue(values_[i]) != counts_[i]) return false;
  return true;
}

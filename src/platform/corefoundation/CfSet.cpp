/*
 * Keeps distinct values in a vector, in insertion order, with a hash index beside it for lookup.
 * Each edit changes both, and the callbacks given at creation decide how values are retained,
 * released, compared and hashed. Values are retained on entry and released when they leave or the
 * set is destroyed.
 */
#include "platform/corefoundation/CfSet.h"

#include <cstdio>

const CfSetCallBacks kCfTypeSetCallBacks = {&cfcb::retainObject, &cfcb::releaseObject, &cfcb::equalObjects,
                                            &cfcb::hashObject};

CfSet::CfSet(bool isMutable, const CfSetCallBacks* cb)
    : cb_(cb ? *cb : CfSetCallBacks{}), hasCb_(cb != nullptr), mutable_(isMutable), index_(cb_.hash, cb_.equal) {}

CfSet::~CfSet() { removeAll(); }

Ref<CfSet> CfSet::make(bool isMutable, const CfSetCallBacks* cb) { return Ref<CfSet>::adopt(new CfSet(isMutable, cb)); }

Ref<CfSet> CfSet::make(const void* const* values, size_t count, bool isMutable, const CfSetCallBacks* cb) {
  Ref<CfSet> s = make(isMutable, cb);
  for (size_t i = 0; values && i < count; ++i) s->add(values[i]);
  return s;
}

const void* CfSet::get(const void* v) const noexcept {
  ptrdiff_t i = index_.find(v, values_);
  return i < 0 ? nullptr : values_[static_cast<size_t>(i)];
}

void CfSet::add(const void* v) {
  if (contains(v)) return;
  values_.push_back(cfcb::retain(cb_.retain, v));
  // The index is handed the vector and not the value, so the push must come first.
  index_.add(values_);
}

void CfSet::replace(const void* v) { index_.replace(values_, v, cb_.retain, cb_.release); }

void CfSet::setValue(const void* v) {
  if (contains(v))
    replace(v);
  else
    add(v);
}

void CfSet::remove(const void* v) {
  ptrdiff_t i = index_.find(v, values_);
  if (i < 0) return;
  const void* old = values_[static_cast<size_t>(i)];
  values_.erase(values_.begin() + i);
  index_.rebuild(values_);
  // Released last, as this may destroy the value, which neither the vector nor the index refers to
  // by now.
  cfcb::release(cb_.release, old);
}

void CfSet::removeAll() {
  std::vector<const void*> old;
  // Swapping first means the set is already empty while the release callbacks run.
  old.swap(values_);
  index_.clear();
  for (const void* v : old) cfcb::release(cb_.release, v);
}

std::string CfSet::description() const {
  std::string s = "{(";
  for (size_t i = 0; i < values_.size(); ++i) {
    s += i ? ", " : "";
    // Only this retain callback shows that the values are CfObject pointers; others are printed as
    // addresses.
    if (hasCb_ && cb_.retain == &cfcb::retainObject && values_[i]) {
      s += static_cast<const CfObject*>(values_[i])->description();
    } else {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%p", values_[i]);
      s += buf;
    }
  }
  return s + ")}";
}

bool CfSet::isEqual(const CfObject* other) const noexcept {
  auto* o = dynamic_cast<const CfSet*>(other);
  if (!o || o->count() != count()) return false;
  // With equal counts and distinct values, checking one direction is enough.
  for (const void* v : values_)
    if (!o->contains(v)) return false;
  return true;
}

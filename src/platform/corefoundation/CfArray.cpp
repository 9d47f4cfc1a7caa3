/*
 * Stores untyped pointers in a vector and leaves ownership and comparison to the callback table
 * given at creation. Values pass through the retain callback on the way in and the release
 * callback on the way out, the destructor included. Copies are built by make(), so a copy retains
 * the values itself and does not depend on the life of the source array.
 */
#include "platform/corefoundation/CfArray.h"

#include <cstdio>
#include <stdexcept>

// For values that are CfObject pointers; description() recognizes such arrays by the retain entry.
const CfArrayCallBacks kCfTypeArrayCallBacks = {&cfcb::retainObject, &cfcb::releaseObject, &cfcb::equalObjects};

CfArray::CfArray(bool isMutable, const CfArrayCallBacks* cb) noexcept : hasCb_(cb != nullptr), mutable_(isMutable) {
  if (cb) cb_ = *cb;
}

CfArray::~CfArray() { removeAll(); }

Ref<CfArray> CfArray::make(bool isMutable, const CfArrayCallBacks* cb) {
  return Ref<CfArray>::adopt(new CfArray(isMutable, cb));
}

Ref<CfArray> CfArray::make(const void* const* values, size_t count, bool isMutable, const CfArrayCallBacks* cb) {
  Ref<CfArray> a = make(isMutable, cb);
  a->values_.reserve(count);
  // A null values pointer gives an empty array, whatever count says.
  for (size_t i = 0; values && i < count; ++i) a->append(values[i]);
  return a;
}

Ref<CfArray> CfArray::fromObjects(const std::vector<CfRef>& objects, bool isMutable) {
  Ref<CfArray> a = make(isMutable);
  a->values_.reserve(objects.size());
  for (const CfRef& o : objects) a->appendObject(o);
  return a;
}

void CfArray::append(const void* v) {
  // The slot is made before the value is retained: if growing the vector throws, there is no
  // retain left to undo.
  values_.push_back(nullptr);
  values_.back() = cfcb::retain(cb_.retain, v);
}

void CfArray::insert(size_t i, const void* v) {
  // An index equal to the size is allowed and inserts at the end.
  if (i > values_.size()) throw std::out_of_range("CfArray::insert");
  values_.insert(values_.begin() + static_cast<ptrdiff_t>(i), cfcb::retain(cb_.retain, v));
}

void CfArray::set(size_t i, const void* v) {
  // With 3 values, set(3, v) appends and set(4, v) throws.
  if (i > values_.size()) throw std::out_of_range("CfArray::set");
  if (i == values_.size()) {
    append(v);
    return;
  }
  // New first, then the old one goes: setting the same value is harmless.
  const void* fresh = cfcb::retain(cb_.retain, v);
  const void* old = values_[i];
  values_[i] = fresh;
  cfcb::release(cb_.release, old);
}

void CfArray::removeAt(size_t i) {
  if (i >= values_.size()) throw std::out_of_range("CfArray::removeAt");
  // The value leaves the vector before it is released, so a release callback that reaches back
  // into this array does not find it.
  const void* old = values_[i];
  values_.erase(values_.begin() + static_cast<ptrdiff_t>(i));
  cfcb::release(cb_.release, old);
}

void CfArray::removeAll() {
  // Swapped out first, so the array is already empty while the release callbacks run.
  std::vector<const void*> old;
  old.swap(values_);
  for (const void* v : old) cfcb::release(cb_.release, v);
}

ptrdiff_t CfArray::indexOf(const void* v) const noexcept {
  for (size_t i = 0; i < values_.size(); ++i)
    if (cfcb::equal(cb_.equal, values_[i], v)) return static_cast<ptrdiff_t>(i);
  return -1;
}

size_t CfArray::countOf(const void* v) const noexcept {
  size_t n = 0;
  for (const void* x : values_) n += cfcb::equal(cb_.equal, x, v) ? 1 : 0;
  return n;
}

Ref<CfArray> CfArray::copy() const { return make(values_.data(), values_.size(), false, callBacks()); }
Ref<CfArray> CfArray::mutableCopy() const { return make(values_.data(), values_.size(), true, callBacks()); }

std::string CfArray::description() const {
  std::string s = "(";
  for (size_t i = 0; i < values_.size(); ++i) {
    s += i ? ", " : "";
    // The CfObject retain callback is the proof that a value may be cast to CfObject. Other
    // values, and null ones, are printed as addresses.
    if (hasCb_ && cb_.retain == &cfcb::retainObject && values_[i]) {
      s += static_cast<const CfObject*>(values_[i])->description();
    } else {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%p", values_[i]);
      s += buf;
    }
  }
  return s + ")";
}

bool CfArray::isEqual(const CfObject* other) const noexcept {
  // Null or another type of object gives null here and so false. Order counts, and this array's
  // equal callback decides; the other's callbacks and mutability are not compared.
  auto* a = dynamic_cast<const CfArray*>(other);
  if (!a || a->values_.size() != values_.size()) return false;
  for (size_t i = 0; i < values_.size(); ++i)
    if (!cfcb::equal(cb_.equal, values_[i], a->values_[i])) return false;
  return true;
}

/*
 * Keeps one counted reference in ref_: copies add a reference, moves hand it over leaving the
 * source null, and the destructor gives it back.
 */
#include "core/TCFType.h"

#include <utility>

#include "platform/corefoundation/CfString.h"

TCFType::TCFType(const TCFType& other) noexcept : TBase(), ref_(other.ref_) {
  if (ref_) ref_->retain();
}

TCFType::TCFType(TCFType&& other) noexcept : TBase(), ref_(std::exchange(other.ref_, nullptr)) {}

TCFType& TCFType::operator=(const TCFType& other) noexcept {
  // Self-assignment needs no test: a count of 1 goes to 2 and back to 1.
  SetObject(other.ref_, kRetain);
  return *this;
}

TCFType& TCFType::operator=(TCFType&& other) noexcept {
  if (this != &other) SetObject(std::exchange(other.ref_, nullptr), kAdopt);
  return *this;
}

TCFType::~TCFType() {
  if (ref_) ref_->release();
}

CfString* TCFType::CopyDescription() const {
  return CfString::fromUTF8(ref_ ? ref_->description() : std::string("(null)")).detach();
}

uint64_t TCFType::GetRetainCount() const { return ref_ ? static_cast<uint64_t>(ref_->retainCount()) : 0; }

// Pair this with Retain(): ref_ stays set, and the destructor still releases the wrapper's own
// reference.
void TCFType::Release() {
  if (ref_) ref_->release();
}

void TCFType::Retain() {
  if (ref_) ref_->retain();
}

// Any mode but kAdopt retains, kCopy included; the copying itself is done in Hold().
void TCFType::SetObject(CfObject* obj, int mode) noexcept {
  if (obj && mode != kAdopt) obj->retain();
  // ref_ is switched before the release, so code run by that release no longer finds the old
  // object here.
  CfObject* old = std::exchange(ref_, obj);
  if (old) old->release();
}

/*
 * Keeps the receiver's side of a link with its controllers: a list of pointers it does not own, in
 * which AddController enters each controller once. RemoveController asks a hook first and can be
 * refused, while DropController asks nobody. Failures are thrown inside a method, caught there,
 * reported and answered as a status.
 */
#include "core/CXReceiver.h"

#include <new>

#include "core/CXController.h"
#include "core/ReportError.h"

CXReceiver::CXReceiver() {
  try {
    controllers_ = new (std::nothrow) CXArray<CXController*>();
    ThrowIfNil(controllers_);
    // Set after the nil check, so a failed allocation leaves an object without a list that is not
    // receiving.
    receiving_ = true;
  } catch (const CXException& e) {
    ReportError("CXReceiver::CXReceiver", e.GetCode());
  }
}

CXReceiver::~CXReceiver() {
  if (!controllers_) return;
  // Each removal also takes the controller out of our own list.
  for (int64_t i = controllers_->GetCount(); i-- > 0;) {
    // Going from the last index down keeps the lower indices valid when an entry disappears during
    // the call.
    CXController* c = controllers_->ValueAtIndex(i);
    if (c) c->RemoveReceiver(this);
  }
  controllers_->RemoveAllValues();
  delete controllers_;
  controllers_ = nullptr;
}

bool CXReceiver::HasController(const CXController* controller) const {
  return controller && controllers_ && controllers_->ContainsValue(controller);
}

OSStatus CXReceiver::Receive(uint64_t, int32_t, uint64_t) { return 0; }

OSStatus CXReceiver::AddController(CXController* controller) {
  try {
    if (!controller) return 0;
    ThrowIfNil(controllers_);
    if (HasController(controller)) return 0;
    controllers_->AppendValue(controller);
    OnControllerAdded(controller);
    return 0;
  } catch (const CXException& e) {
    ReportError("CXReceiver::AddController()", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CXReceiver::RemoveController(CXController* controller) {
  try {
    if (!controller) return 0;
    ThrowIfNil(controllers_);
    ThrowIf(!controllers_->ContainsValue(controller), kCXErrParam);
    // The hook runs while the controller is still listed; its non-zero status is reported and
    // returned, and the entry stays.
    if (OSStatus st = OnControllerRemoving(controller)) ThrowCX(st);
    // Looked up after the hook, which may have changed the list.
    const int64_t index = controllers_->GetFirstIndexOfValue(controller);
    if (index >= 0) controllers_->RemoveValueAtIndex(index);
    return 0;
  } catch (const CXException& e) {
    ReportError("CXReceiver::RemoveController()", e.GetCode());
    return e.GetCode();
  }
}

void CXReceiver::DropController(const CXController* controller) noexcept {
  if (!controllers_) return;
  for (int64_t index; (index = controllers_->GetFirstIndexOfValue(controller)) >= 0;) {
    controllers_->RemoveValueAtIndex(index);
  }
}

OSStatus CXReceiver::OnControllerAdded(CXController*) { return 0; }
OSStatus CXReceiver::OnControllerRemoving(CXController*) { return 0; }

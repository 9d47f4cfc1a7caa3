/*
 * Keeps a list of receivers and sends messages to them in list order. Links are two-sided: adding,
 * removing and destroying update the receiver's side as well as the list, under the lock.
 * Broadcasting walks the live list without the lock and corrects its position whenever a receiver
 * changes the list during its call.
 */
#include "core/CXController.h"

#include <algorithm>
#include <new>

#include "core/CXReceiver.h"
#include "core/ReportError.h"

CXController::CXController() {
  try {
    // A failed allocation is reported and leaves the list null, which is why the other methods
    // test it before use.
    receivers_ = new (std::nothrow) CXArray<CXReceiver*>();
    ThrowIfNil(receivers_);
  } catch (const CXException& e) {
    ReportError("CXController::CXController() FAILED", e.GetCode());
  }
}

CXController::~CXController() {
  // Lock() tells whether this call took the lock, and only then is it released at the end.
  const bool took = Lock();
  if (receivers_) {
    for (int64_t i = 0; i < receivers_->GetCount(); ++i) {
      CXReceiver* r = receivers_->ValueAtIndex(i);
      if (!r) continue;
      r->RemoveController(this);
      // A receiver cannot keep a controller that is going away.
      r->DropController(this);
    }
    receivers_->RemoveAllValues();
    delete receivers_;
    receivers_ = nullptr;
  }
  if (took) Unlock();
}

bool CXController::HasReceiver(const CXReceiver* receiver) const {
  return receiver && receivers_ && receivers_->ContainsValue(receiver);
}

void CXController::AddReceiver(CXReceiver* receiver) {
  const bool took = Lock();
  try {
    ThrowIfNil(receiver);
    ThrowIfNil(receivers_);
    // Adding a receiver twice has no effect, so it hears each message once.
    if (!HasReceiver(receiver)) {
      receivers_->AppendValue(receiver);
      receiver->AddController(this);
      // The hook runs after both sides are linked.
      OnReceiverAdded(receiver);
    }
  } catch (const CXException& e) {
    ReportError("CXController::AddReceiver() FAILED", e.GetCode());
  }
  if (took) Unlock();
}

OSStatus CXController::RemoveReceiver(CXReceiver* receiver) {
  OSStatus result = 0;
  const bool took = Lock();
  try {
    ThrowIf(receiver == nullptr, kCXErrParam);
    ThrowIfNil(receivers_);
    if (!receivers_->ContainsValue(receiver)) {
      result = kCXErrParam;
    } else {
      // The hook runs while both sides are still linked.
      OnReceiverRemoving(receiver);
      receiver->RemoveController(this);
      // The index is looked up only now, since the calls above may have changed the list.
      const int64_t index = receivers_->GetFirstIndexOfValue(receiver);
      if (index >= 0) receivers_->RemoveValueAtIndex(index);
    }
  } catch (const CXException& e) {
    ReportError("CXController::RemoveReceiver() FAILED", e.GetCode());
    // A null receiver is thus reported but answers 0; -50 is for one that is not in the list.
    result = 0;
  }
  if (took) Unlock();
  return result;
}

bool CXController::DisableBroadcast() {
  const bool was = broadcast_;
  broadcast_ = false;
  return was;
}

OSStatus CXController::Broadcast(int32_t message, uint64_t parameter) {
  if (!receivers_ || !broadcast_) return 0;
  // A receiver may add or remove receivers (itself included) while it
  // handles the message. Find our place again after such a change so that no
  // remaining receiver is skipped or hears the message twice; receivers
  // appended meanwhile do not hear it.
  int64_t end = receivers_->GetCount();
  // The last receiver that was there at the start: those after it are new.
  CXReceiver* last = receivers_->ValueAtIndex(end - 1);
  int64_t i = 0;
  while (i < end) {
    const int64_t before = receivers_->GetCount();
    if (i >= before) break;
    CXReceiver* r = receivers_->ValueAtIndex(i);
    if (!r || !r->IsReceiving()) {
      ++i;
      continue;
    }
    // Remembered before the call, because r may remove itself and its place can then no longer be
    // found.
    CXReceiver* next = receivers_->ValueAtIndex(i + 1);
    if (OSStatus st = r->Receive(GetType(), message, parameter)) return st;
    const int64_t after = receivers_->GetCount();
    if (after == before && receivers_->ValueAtIndex(i) == r) {
      ++i;
      continue;
    }
    // The old last receiver marks the end. If A in A, B, C appends D, C is still at 2, so end
    // stays 3 and D is not called.
    const int64_t lastAt = last ? receivers_->GetFirstIndexOfValue(last) : -1;
    if (lastAt >= 0) {
      end = lastAt + 1;
    } else {
      // The old last receiver is gone, so the end moves back by the drop in count: if B removes C
      // from A, B, C, end goes from 3 to 2 and B becomes the new mark.
      if (after < before) end -= before - after;
      end = std::min(end, after);
      last = receivers_->ValueAtIndex(end - 1);
    }
    const int64_t at = receivers_->GetFirstIndexOfValue(r);
    if (at >= 0) {
      i = at + 1;
    } else if (next) {
      // If A removes itself from A, B, C, B is found at 0 and is called next. If B went too, i
      // stays at 0, where C now stands.
      const int64_t k = receivers_->GetFirstIndexOfValue(next);
      if (k >= 0) i = k;
    }
  }
  return 0;
}

OSStatus CXController::OnReceiverAdded(CXReceiver*) { return 0; }
OSStatus CXController::OnReceiverRemoving(CXReceiver*) { return 0; }

#pragma once
// Sender of integer messages with one 64-bit parameter to its receivers, in
// the order they were added.

#include <cstdint>

#include "core/CXArray.h"
#include "core/CXException.h"
#include "core/CXLockable.h"
#include "core/CXReferenceable.h"

class CXReceiver;

class CXController : public CXLockable, public virtual CXReferenceable {
public:
  static constexpr uint64_t kType = static_cast<uint32_t>(FourCharCode("cxCr"));

  CXController();
  // Detaches every receiver.
  ~CXController() override;
  CXController(const CXController&) = delete;
  CXController& operator=(const CXController&) = delete;

  bool IsLocked() const override { return CXLockable::IsLocked(); }
  virtual uint64_t GetType() const { return type_; }
  virtual void Register(CXReceiver* receiver) { AddReceiver(receiver); }
  virtual OSStatus Unregister(CXReceiver* receiver) { return RemoveReceiver(receiver); }
  virtual OSStatus Send(int32_t message, uint64_t parameter) { return Broadcast(message, parameter); }
  // Two-sided: the receiver lists this controller too. Failures are reported.
  virtual void AddReceiver(CXReceiver* receiver);
  // -50 for a receiver that is not registered; 0 otherwise.
  virtual OSStatus RemoveReceiver(CXReceiver* receiver);
  virtual bool HasReceiver(const CXReceiver* receiver) const;
  virtual void EnableBroadcast() { broadcast_ = true; }
  // Answers the previous value.
  virtual bool DisableBroadcast();
  virtual bool IsBroadcastEnabled() const { return broadcast_; }
  // The first non-zero answer of a receiver ends the broadcast and is
  // returned. Takes no lock.
  virtual OSStatus Broadcast(int32_t message, uint64_t parameter);
  virtual OSStatus OnReceiverAdded(CXReceiver* receiver);
  virtual OSStatus OnReceiverRemoving(CXReceiver* receiver);

  int64_t GetNumReceivers() const { return receivers_ ? receivers_->GetCount() : 0; }

protected:
  CXArray<CXReceiver*>* receivers_ = nullptr;
  bool broadcast_ = true;
  uint64_t type_ = kType;
};

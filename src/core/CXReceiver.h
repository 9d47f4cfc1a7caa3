#pragma once
// Listener of the integer message bus.

#include <cstdint>

#include "core/CXArray.h"
#include "core/CXReferenceable.h"
#include "platform/foundation/StatusException.h"

class CXController;

class CXReceiver : public virtual CXReferenceable {
public:
  CXReceiver();
  // Asks every controller to remove this receiver.
  ~CXReceiver() override;
  CXReceiver(const CXReceiver&) = delete;
  CXReceiver& operator=(const CXReceiver&) = delete;

  virtual bool HasController(const CXController* controller) const;
  virtual void StartReceiving() { receiving_ = true; }
  virtual void StopReceiving() { receiving_ = false; }
  virtual bool IsReceiving() const { return receiving_; }
  // A non-zero answer stops the broadcast and goes back to the sender.
  virtual OSStatus Receive(uint64_t senderType, int32_t message, uint64_t parameter);
  virtual OSStatus AddController(CXController* controller);
  virtual OSStatus RemoveController(CXController* controller);
  virtual OSStatus OnControllerAdded(CXController* controller);
  // A non-zero answer vetoes the removal.
  virtual OSStatus OnControllerRemoving(CXController* controller);

  int64_t GetNumControllers() const { return controllers_ ? controllers_->GetCount() : 0; }

protected:
  CXArray<CXController*>* controllers_ = nullptr;
  bool receiving_ = false;

private:
  friend class CXController;
  // Forgets a controller that is being destroyed, whatever the hooks say.
  void DropController(const CXController* controller) noexcept;
};

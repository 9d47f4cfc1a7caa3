#pragma once
// Listener on the message bus: registered with controllers (held weakly), it
// hands what it hears to its delegate (held weakly).

#include <string_view>
#include <vector>

#include "core/XLockable.h"
#include "core/XReceiverDelegate.h"
#include "core/XReceiverProtocol.h"

class CfDictionary;

class XReceiver : public XLockable, public XReceiverProtocol {
public:
  XReceiver() = default;

  void addController(XController* controller) override;
  void removeController(XController* controller) override;
  bool hasController(const XController* controller) const;
  // -1 for null or absent; empty slots count.
  int64_t controllerIndex(const XController* controller) const;

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  // Answers the delegate's answer, or 0 without a delegate.
  OSStatus broadcastMessageToDelegate(const CfRef& controller, std::string_view message, const CfRef& prms);

  bool isReceiving() const override { return isReceiving_; }
  void setIsReceiving(bool receiving) noexcept { isReceiving_ = receiving; }

  // The delegate while it lives, or null.
  CfRef delegate() const { return delegate_.lock(); }
  // The delegate must also be a CfObject; anything else clears it.
  void setDelegate(XReceiverDelegate* delegate);
  template <class T>
  void setDelegate(const Ref<T>& d) {
    setDelegate(dynamic_cast<XReceiverDelegate*>(d.get()));
  }

  // Key-value observation is not used by receivers.
  void observeValueForKeyPath(std::string_view keyPath, const CfRef& object, const Ref<CfDictionary>& change,
                              void* context);

protected:
  // Walks the controllers from the last to the first and asks each to remove
  // this receiver.
  ~XReceiver() override;

  // Hooks of derived receivers; a non-zero answer vetoes the change.
  virtual OSStatus addControllerSelf(XController* controller);
  virtual OSStatus removeControllerSelf(XController* controller);

private:
  std::vector<WeakRef<XController>> controllers_;
  bool isReceiving_ = true;
  WeakRef<CfObject> delegate_;
};

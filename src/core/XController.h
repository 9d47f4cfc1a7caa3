#pragma once
// Sender of commands and messages to weakly held receivers, and of
// application-wide notifications.

#include <string_view>
#include <vector>

#include "core/XLockable.h"
#include "core/XReceiverProtocol.h"

class XController : public XLockable {
public:
  XController() = default;

  bool allowBroadcast() const noexcept { return allowBroadcast_; }
  // Answers the previous value.
  bool setAllowBroadcast(bool allow) noexcept;

  OSStatus addReceiver(XReceiverProtocol* receiver);
  OSStatus removeReceiver(XReceiverProtocol* receiver);
  bool hasReceiver(const XReceiverProtocol* receiver) const;
  // Index of the slot holding exactly this receiver; empty slots count.
  // -1 for null or absent.
  int64_t receiverIndex(const XReceiverProtocol* receiver) const;
  // Drops the empty slots, then answers the receivers in order.
  std::vector<CfRef> allReceivers();
  // Number of slots, empty ones included.
  size_t numReceiverSlots() const noexcept { return receivers_.size(); }

  template <class T>
  OSStatus addReceiver(const Ref<T>& r) {
    return addReceiver(dynamic_cast<XReceiverProtocol*>(r.get()));
  }
  template <class T>
  OSStatus removeReceiver(const Ref<T>& r) {
    return removeReceiver(dynamic_cast<XReceiverProtocol*>(r.get()));
  }

  OSStatus doCommand(std::string_view message);
  OSStatus doCommand(std::string_view message, const CfRef& prms);
  // Carries the command out (doCommandSelf) and, when that answers 0,
  // broadcasts it; a non-zero answer is returned and nothing is broadcast.
  OSStatus doCommand(const CfRef& sender, std::string_view message, const CfRef& prms);

  void broadcastMessageToReceivers(std::string_view message);
  void broadcastMessageToReceivers(std::string_view message, const CfRef& prms);
  // The most recently added receiver hears first.
  void broadcastMessageToReceivers(const CfRef& sender, std::string_view message, const CfRef& prms);

  void notifyMessage(std::string_view name);
  void notifyMessage(std::string_view name, const CfRef& object);

protected:
  ~XController() override;

  // Hooks of derived controllers; a non-zero answer of addReceiverSelf undoes
  // the addition, of removeReceiverSelf vetoes the removal. The receiver
  // may be under destruction in removeReceiverSelf.
  virtual OSStatus addReceiverSelf(XReceiverProtocol* receiver);
  virtual OSStatus removeReceiverSelf(XReceiverProtocol* receiver);
  // The controller's own handling of a command; 0 in the base.
  virtual OSStatus doCommandSelf(const CfRef& sender, std::string_view message, const CfRef& prms);

private:
  void compactReceivers();

  std::vector<WeakRef<CfObject>> receivers_;
  bool allowBroadcast_ = true;
};

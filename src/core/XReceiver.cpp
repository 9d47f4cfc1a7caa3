/*
 * Maintains a receiver's weak list of controllers and forwards their messages to a weakly held
 * delegate. Neither link keeps its target alive, so each is locked before use, and a message
 * without a live delegate yields 0.
 */
#include "core/XReceiver.h"

#include "core/XController.h"
#include "core/XWeakSlots.h"

XReceiver::~XReceiver() {
  // Each removal also takes the controller out of our own list.
  for (size_t i = controllers_.size(); i-- > 0;) {
    // One removal may drop several entries from the list, leaving i past its end.
    if (i >= controllers_.size()) continue;
    if (Ref<XController> c = controllers_[i].lock()) c->removeReceiver(static_cast<XReceiverProtocol*>(this));
  }
  controllers_.clear();
}

int64_t XReceiver::controllerIndex(const XController* controller) const { return XSlotIndex(controllers_, controller); }

bool XReceiver::hasController(const XController* controller) const { return controllerIndex(controller) >= 0; }

void XReceiver::addController(XController* controller) {
  if (!controller || hasController(controller)) return;
  // A nonzero status from the hook vetoes the change before the list is touched; removal follows
  // the same rule.
  if (addControllerSelf(controller) != 0) return;
  controllers_.emplace_back(controller);
}

void XReceiver::removeController(XController* controller) {
  if (controllerIndex(controller) < 0) return;
  if (removeControllerSelf(controller) != 0) return;
  // The index is looked up again because the hook may have altered the list.
  const int64_t index = controllerIndex(controller);
  if (index >= 0) controllers_.erase(controllers_.begin() + index);
}

OSStatus XReceiver::addControllerSelf(XController*) { return 0; }
OSStatus XReceiver::removeControllerSelf(XController*) { return 0; }

OSStatus XReceiver::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                  const CfRef& prms) {
  return broadcastMessageToDelegate(controller, message, prms);
}

OSStatus XReceiver::broadcastMessageToDelegate(const CfRef& controller, std::string_view message, const CfRef& prms) {
  CfRef d = delegate_.lock();
  if (auto* delegate = dynamic_cast<XReceiverDelegate*>(d.get())) {
    return delegate->listenToMessageFromController(controller, message, prms);
  }
  return 0;
}

void XReceiver::setDelegate(XReceiverDelegate* delegate) {
  // The weak reference needs a CfObject, so a delegate that isn't one casts to null and receives
  // no messages.
  delegate_ = WeakRef<CfObject>(dynamic_cast<const CfObject*>(delegate));
}

void XReceiver::observeValueForKeyPath(std::string_view, const CfRef&, const Ref<CfDictionary>&, void*) {}

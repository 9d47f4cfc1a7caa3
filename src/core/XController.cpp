/*
 * Keeps a list of weakly held receivers, sends them commands and messages, and posts
 * application-wide notifications. A command first goes through doCommandSelf and reaches the
 * receivers when that hook answers 0. Adding and removing update both sides: the receiver is told
 * about the controller, and the controller stores or erases its slot. The allowBroadcast_ flag
 * gates broadcasts as well as notifications, and is off while a receiver is being added or
 * removed. A CXException raised while adding, removing, commanding or broadcasting is caught and
 * reported here.
 */
#include "core/XController.h"

#include <algorithm>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XWeakSlots.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// Slots hold CfObject references, so a receiver is looked up by its CfObject side. Null, or a
// receiver that is no CfObject, gives null.
const CfObject* objectOf(const XReceiverProtocol* receiver) { return dynamic_cast<const CfObject*>(receiver); }

// Switches broadcasting off for a registration and back on afterwards when it
// was on before.
class BroadcastPause {
public:
  explicit BroadcastPause(XController& c) : c_(c), was_(c.setAllowBroadcast(false)) {}
  ~BroadcastPause() {
    // Pauses can nest: when addReceiver fails it calls removeReceiver, whose inner pause finds the
    // flag already off and leaves it off for the outer one to restore.
    if (was_) c_.setAllowBroadcast(true);
  }
  BroadcastPause(const BroadcastPause&) = delete;
  BroadcastPause& operator=(const BroadcastPause&) = delete;

private:
  XController& c_;
  bool was_;
};

}  // namespace

XController::~XController() {
  // The list is emptied before the receivers are told, so a receiver that calls back from
  // removeController finds no slots left to change.
  std::vector<WeakRef<CfObject>> slots = std::move(receivers_);
  receivers_.clear();
  for (const WeakRef<CfObject>& slot : slots) {
    CfRef r = slot.lock();
    if (auto* receiver = dynamic_cast<XReceiverProtocol*>(r.get())) receiver->removeController(this);
  }
}

bool XController::setAllowBroadcast(bool allow) noexcept {
  const bool was = allowBroadcast_;
  allowBroadcast_ = allow;
  return was;
}

// Erasing this way keeps the remaining slots in order, which the newest-first broadcast depends
// on.
void XController::compactReceivers() {
  receivers_.erase(
      std::remove_if(receivers_.begin(), receivers_.end(), [](const WeakRef<CfObject>& s) { return s.expired(); }),
      receivers_.end());
}

int64_t XController::receiverIndex(const XReceiverProtocol* receiver) const {
  return XSlotIndex(receivers_, objectOf(receiver));
}

bool XController::hasReceiver(const XReceiverProtocol* receiver) const { return receiverIndex(receiver) >= 0; }

std::vector<CfRef> XController::allReceivers() {
  compactReceivers();
  std::vector<CfRef> out;
  out.reserve(receivers_.size());
  for (const WeakRef<CfObject>& slot : receivers_) {
    // A receiver can still expire after the compaction, so the lock is tested again.
    if (CfRef r = slot.lock()) out.push_back(std::move(r));
  }
  return out;
}

OSStatus XController::addReceiver(XReceiverProtocol* receiver) {
  BroadcastPause pause(*this);
  try {
    ThrowIfNil(receiver);
    const CfObject* obj = objectOf(receiver);
    ThrowIfNil(obj);
    compactReceivers();
    // Adding a receiver twice changes nothing and answers 0. For a new one the slot is stored
    // before the hook runs, so addReceiverSelf already finds it in the list.
    if (!hasReceiver(receiver)) {
      receiver->addController(this);
      receivers_.emplace_back(obj);
      if (OSStatus st = addReceiverSelf(receiver)) ThrowCX(st);
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("addReceiver", e.GetCode());
    // Undoes a refused addition. If the failure came before the slot was stored, removeReceiver
    // finds no index and returns 0 at once.
    if (receiver) removeReceiver(receiver);
    return e.GetCode();
  }
}

OSStatus XController::removeReceiver(XReceiverProtocol* receiver) {
  BroadcastPause pause(*this);
  try {
    ThrowIfNil(receiver);
    if (receiverIndex(receiver) < 0) return 0;
    // The hook is asked before anything is changed, so a veto leaves the receiver and the
    // controller linked to each other.
    if (OSStatus st = removeReceiverSelf(receiver)) ThrowCX(st);
    receiver->removeController(this);
    // The hook and the receiver may have changed the list: find it again.
    const int64_t index = receiverIndex(receiver);
    if (index >= 0) receivers_.erase(receivers_.begin() + index);
    return 0;
  } catch (const CXException& e) {
    ReportError("removeReceiver", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XController::addReceiverSelf(XReceiverProtocol*) { return 0; }
OSStatus XController::removeReceiverSelf(XReceiverProtocol*) { return 0; }
OSStatus XController::doCommandSelf(const CfRef&, std::string_view, const CfRef&) { return 0; }

OSStatus XController::doCommand(std::string_view message) { return doCommand(CfRef::retain(this), message, CfRef()); }

OSStatus XController::doCommand(std::string_view message, const CfRef& prms) {
  return doCommand(CfRef::retain(this), message, prms);
}

OSStatus XController::doCommand(const CfRef& sender, std::string_view message, const CfRef& prms) {
  try {
    // A non-zero answer is returned without a report; a thrown CXException is reported and its
    // code returned.
    if (OSStatus st = doCommandSelf(sender, message, prms)) return st;
    broadcastMessageToReceivers(sender, message, prms);
    return 0;
  } catch (const CXException& e) {
    ReportError("doCommand", e.GetCode());
    return e.GetCode();
  }
}

void XController::broadcastMessageToReceivers(std::string_view message) {
  broadcastMessageToReceivers(CfRef::retain(this), message, CfRef());
}

void XController::broadcastMessageToReceivers(std::string_view message, const CfRef& prms) {
  broadcastMessageToReceivers(CfRef::retain(this), message, prms);
}

void XController::broadcastMessageToReceivers(const CfRef& sender, std::string_view message, const CfRef& prms) {
  if (!allowBroadcast_) return;
  try {
    // Listeners may add or remove receivers (themselves included) while they
    // handle the message: walk a copy of the slots, and skip those that were
    // removed meanwhile. Receivers added meanwhile are not in the copy.
    const std::vector<WeakRef<CfObject>> slots = receivers_;
    // Testing before decrementing suits the unsigned index: three slots are visited as 2, 1, 0,
    // and an empty list is not entered.
    for (size_t i = slots.size(); i-- > 0;) {
      // The strong reference keeps the receiver alive through its own handler, even if it removes
      // itself there.
      CfRef obj = slots[i].lock();
      auto* receiver = dynamic_cast<XReceiverProtocol*>(obj.get());
      if (!receiver || receiverIndex(receiver) < 0 || !receiver->isReceiving()) continue;
      receiver->listenToMessageFromController(sender, message, prms);
    }
  } catch (const CXException& e) {
    // An exception ends the walk, so older receivers do not hear this message; doCommand still
    // answers 0.
    ReportError("broadcastMessageToReceivers", e.GetCode());
  }
}

void XController::notifyMessage(std::string_view name) { notifyMessage(name, CfRef::retain(this)); }

void XController::notifyMessage(std::string_view name, const CfRef& object) {
  if (!allowBroadcast_) return;
  NotificationCenter::defaultCenter().post(name, object);
}

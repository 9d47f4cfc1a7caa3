#pragma once
// What a controller needs of a listener. Implementers must also derive from
// CfObject: controllers hold their receivers weakly through it.

#include <string_view>

#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/StatusException.h"

class XController;

class XReceiverProtocol {
public:
  virtual ~XReceiverProtocol() = default;
  virtual void addController(XController* controller) = 0;
  // May be called while the controller is being destroyed: compare it, do
  // not retain it.
  virtual void removeController(XController* controller) = 0;
  // `controller` is the sender of the message (usually the controller).
  virtual OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                 const CfRef& prms) = 0;
  virtual bool isReceiving() const = 0;
};

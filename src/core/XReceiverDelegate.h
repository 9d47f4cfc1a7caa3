#pragma once
// The object a receiver hands its messages to. Implementers must also derive
// from CfObject: receivers hold their delegate weakly through it.

#include <string_view>

#include "platform/corefoundation/CfRef.h"
#include "platform/foundation/StatusException.h"

class XReceiverDelegate {
public:
  virtual ~XReceiverDelegate() = default;
  virtual OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                 const CfRef& prms) = 0;
};

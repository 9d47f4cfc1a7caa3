#pragma once
// A receiver heard on another thread (the MIDI thread) whose delegate must
// end on the main thread: the reference it takes to the delegate for a
// message, which may be the last, is dropped on the main thread.

#include "core/XReceiver.h"

class XMainThreadDelegateReceiver : public XReceiver {
public:
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

protected:
  ~XMainThreadDelegateReceiver() override = default;
};

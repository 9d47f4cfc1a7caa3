#pragma once
// A receiver registered with the time poller that passes each refresh tick on
// to its delegate's doTimePoll; other messages go to the delegate as an
// ordinary receiver delegate when it is one.

#include <string_view>

#include "core/XReceiver.h"
#include "engine/XTimePollReceiverDelegate.h"

class XTimePollReceiver : public XReceiver {
public:
  // Registers itself with the default time poller (creating it when absent).
  // The delegate may be any CfObject; it is held weakly.
  explicit XTimePollReceiver(CfObject* delegate = nullptr);

  void setDelegate(CfObject* delegate);
  template <class T>
  void setDelegate(const Ref<T>& d) {
    setDelegate(static_cast<CfObject*>(d.get()));
  }
  CfRef delegate() const { return timePollDelegate_.lock(); }

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

protected:
  // The base receiver leaves every controller, the poller included.
  ~XTimePollReceiver() override = default;

private:
  WeakRef<CfObject> timePollDelegate_;
};

/*
 * Subscribes to the time poller and turns its tick messages into doTimePoll calls, leaving other
 * messages to the base receiver.
 */
#include "engine/XTimePollReceiver.h"

#include "engine/XTimePoller.h"
#include "platform/corefoundation/CfNumber.h"

XTimePollReceiver::XTimePollReceiver(CfObject* delegate) {
  setDelegate(delegate);
  XTimePoller::addReceiverToTimePoller(this);
}

void XTimePollReceiver::setDelegate(CfObject* delegate) {
  timePollDelegate_ = WeakRef<CfObject>(delegate);
  // The base gets null when the delegate is no XReceiverDelegate; ticks still reach it through the
  // weak reference above.
  XReceiver::setDelegate(dynamic_cast<XReceiverDelegate*>(delegate));
}

OSStatus XTimePollReceiver::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                          const CfRef& prms) {
  if (message != kXTimePollerMsg) return XReceiver::listenToMessageFromController(controller, message, prms);
  CfRef d = timePollDelegate_.lock();
  auto* delegate = dynamic_cast<XTimePollReceiverDelegate*>(d.get());
  auto* time = dynamic_cast<const CfNumber*>(prms.get());
  // A tick with no live, capable delegate or without a number is dropped as success.
  if (!delegate || !time) return 0;
  return delegate->doTimePoll(static_cast<uint64_t>(time->int64Value()));
}

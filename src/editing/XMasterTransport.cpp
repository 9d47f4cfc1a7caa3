#include "editing/XMasterTransport.h"

#include "platform/foundation/NotificationCenter.h"

Ref<XMasterTransport> XMasterTransport::masterTransport() {
  // Never released: followers and the driver may still ask for it at exit.
  static XMasterTransport* instance = [] {
    Ref<XMasterTransport> t = makeRef<XMasterTransport>();
    return t.detach();
  }();
  return Ref<XMasterTransport>::retain(instance);
}

void XMasterTransport::installAsTransportClock() {
  // The instance is never released, so the bare pointer stays good.
  XAudioTransportClock::install([]() -> XAudioTransportClock* { return masterTransport().get(); });
}

XMasterTransport::XMasterTransport(uint32_t numOfChannels) : XAudioTransportUser(numOfChannels) { addToTimePoller(); }

void XMasterTransport::syncToAbsoluteTimeByDeltaTime(uint64_t deltaFrames) noexcept {
  if (currentPlayingState() == kXAudioTransportUserStopped) return;
  // A go-to made on the main thread between the read and the swap wins.
  const uint64_t from = XAudioGenerator::currentPosition();
  advanceCurrentPosition(from, deltaFrames);
  positionChanged_.store(true, std::memory_order_release);
}

void XMasterTransport::setCurrentPosition(uint64_t position) {
  XAudioTransportUser::setCurrentPosition(position);
  positionChanged_.store(false, std::memory_order_release);
  NotificationCenter::defaultCenter().post(kXMasterTransportCurrentPosition, CfRef::retain(this));
}

bool XMasterTransport::postPendingPositionChange() {
  if (!positionChanged_.exchange(false, std::memory_order_acq_rel)) return false;
  NotificationCenter::defaultCenter().post(kXMasterTransportCurrentPosition, CfRef::retain(this));
  return true;
}

OSStatus XMasterTransport::doTimePoll(uint64_t hostTime) {
  postPendingPositionChange();
  return XAudioTransportUser::doTimePoll(hostTime);
}

/*
 * Forwards the work of a burn to the service of its device, passing itself along; speed and
 * properties stay here for the service to read.
 */
#include "platform/discrecording/DRBurn.h"

#include "platform/discrecording/DRNotificationCenter.h"
#include "platform/discrecording/DRService.h"

Ref<DRBurn> DRBurn::burnForDevice(const Ref<DRDevice>& device) {
  if (!device) return {};
  return makeRef<DRBurn>(device);
}

void DRBurn::setRequestedBurnSpeed(float speed) {
  requestedBurnSpeed_ = device_->service()->acceptedBurnSpeed(*device_, speed);
}

std::string DRBurn::precheckLayout(const std::vector<Ref<DRTrack>>& tracks) {
  return device_->service()->precheckLayout(*this, tracks);
}

void DRBurn::writeLayout(const std::vector<Ref<DRTrack>>& tracks) {
  // Registered before writing starts, so the notification center already knows the burn when its
  // first status change comes.
  DRNotificationCenter::currentRunLoopCenter().followBurn(Ref<DRBurn>::retain(this));
  device_->service()->writeLayout(*this, tracks);
}

void DRBurn::abort() { device_->service()->abort(*this); }

DRBurnStatus DRBurn::status() const { return device_->service()->burnStatus(*this); }

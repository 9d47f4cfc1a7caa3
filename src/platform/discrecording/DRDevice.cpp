/*
 * Passes each question and command to the service that listed the writer, with the device itself
 * as argument; the list of devices comes from the current service.
 */
#include "platform/discrecording/DRDevice.h"

#include "platform/discrecording/DRService.h"

std::vector<Ref<DRDevice>> DRDevice::devices() { return DRService::current()->devices(); }

std::optional<DRDeviceStatus> DRDevice::status() { return service_->status(*this); }
bool DRDevice::mediaIsPresent() { return service_->mediaIsPresent(*this); }
void DRDevice::ejectMedia() { service_->ejectMedia(*this); }
bool DRDevice::acquireExclusiveAccess() { return service_->acquireExclusiveAccess(*this); }
void DRDevice::releaseExclusiveAccess() { service_->releaseExclusiveAccess(*this); }

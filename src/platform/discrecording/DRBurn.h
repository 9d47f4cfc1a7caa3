#pragma once
// A burn object: one writer, the requested speed, the burn properties, and
// the writing of a layout of tracks, which runs in the service.

#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/discrecording/DRDevice.h"
#include "platform/discrecording/DRTrack.h"

class DRBurn : public CfObject {
public:
  static Ref<DRBurn> burnForDevice(const Ref<DRDevice>& device);

  const Ref<DRDevice>& device() const noexcept { return device_; }
  // Service units (kB/s); the service may adjust what is asked.
  float requestedBurnSpeed() const noexcept { return requestedBurnSpeed_; }
  void setRequestedBurnSpeed(float speed);
  const DRBurnProperties& properties() const noexcept { return properties_; }
  void setProperties(const DRBurnProperties& p) { properties_ = p; }

  // Empty when the service accepts the layout; else its reason for refusing.
  std::string precheckLayout(const std::vector<Ref<DRTrack>>& tracks);
  // Starts writing and returns at once; progress arrives as burn-status
  // notifications.
  void writeLayout(const std::vector<Ref<DRTrack>>& tracks);
  void abort();
  DRBurnStatus status() const;

  explicit DRBurn(const Ref<DRDevice>& device) : device_(device) {}

private:
  Ref<DRDevice> device_;
  float requestedBurnSpeed_ = 0.0f;
  DRBurnProperties properties_;
};

#pragma once
// An attached CD writer as the disc recording service lists it. The same
// writer is the same object for as long as it stays attached.

#include <optional>
#include <string>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/discrecording/DRTypes.h"

class DRService;

class DRDevice : public CfObject {
public:
  DRDevice(DRService* service, std::string address, std::string displayName, bool writesCD,
           DRDeviceWriteCapabilities capabilities)
      : service_(service),
        address_(std::move(address)),
        displayName_(std::move(displayName)),
        writesCD_(writesCD),
        capabilities_(capabilities) {}

  // Every attached device, from the installed service.
  static std::vector<Ref<DRDevice>> devices();

  const std::string& address() const noexcept { return address_; }
  const std::string& displayName() const noexcept { return displayName_; }
  bool writesCD() const noexcept { return writesCD_; }
  // The write capabilities; entries may be missing.
  const DRDeviceWriteCapabilities& info() const noexcept { return capabilities_; }
  // Null when the service cannot tell.
  std::optional<DRDeviceStatus> status();
  bool mediaIsPresent();
  void ejectMedia();
  bool acquireExclusiveAccess();
  void releaseExclusiveAccess();
  DRService* service() const noexcept { return service_; }

  std::string description() const override { return displayName_; }

private:
  DRService* service_;
  std::string address_, displayName_;
  bool writesCD_;
  DRDeviceWriteCapabilities capabilities_;
};

#pragma once
// The disc recording service behind DRDevice and DRBurn. The libburn one is
// the default; tests install a scripted one.

#include <optional>
#include <string>
#include <vector>

#include "platform/discrecording/DRBurn.h"

class DRService {
public:
  virtual ~DRService();

  // The installed service, else the libburn one (made on first use).
  static DRService* current();
  // Installs a service (null puts the default back); answers the previous one.
  static DRService* install(DRService* service);

  // Attached devices; the same writer answers the same object.
  virtual std::vector<Ref<DRDevice>> devices() = 0;
  virtual std::optional<DRDeviceStatus> status(DRDevice& device) = 0;
  virtual bool mediaIsPresent(DRDevice& device) = 0;
  virtual void ejectMedia(DRDevice& device) = 0;
  virtual bool acquireExclusiveAccess(DRDevice& device) = 0;
  virtual void releaseExclusiveAccess(DRDevice& device) = 0;
  // The speed the writer takes for a request (service units).
  virtual float acceptedBurnSpeed(DRDevice& device, float requested) = 0;
  virtual std::string precheckLayout(DRBurn& burn, const std::vector<Ref<DRTrack>>& tracks) = 0;
  virtual void writeLayout(DRBurn& burn, const std::vector<Ref<DRTrack>>& tracks) = 0;
  virtual void abort(DRBurn& burn) = 0;
  virtual DRBurnStatus burnStatus(const DRBurn& burn) = 0;
};

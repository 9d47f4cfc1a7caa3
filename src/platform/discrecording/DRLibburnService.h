#pragma once
// The disc recording service over libburn. Writers are the drives libburn
// finds that write CD-R or CD-RW, plus pseudo drives given by address
// ("stdio:<path>"); a rescan happens only while no drive is held, since
// libburn scans only then. Holding a writer is libburn's grab; ejecting
// releases it with the tray opened and grabs it again. Speeds are kB/s.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/discrecording/DRService.h"

namespace burn {
struct burn_drive_info;
struct burn_write_opts;
}  // namespace burn
class DRLibburnLayout;

class DRLibburnService : public DRService {
public:
  explicit DRLibburnService(std::vector<std::string> pseudoDrives = {});
  ~DRLibburnService() override;

  std::vector<Ref<DRDevice>> devices() override;
  std::optional<DRDeviceStatus> status(DRDevice& device) override;
  bool mediaIsPresent(DRDevice& device) override;
  void ejectMedia(DRDevice& device) override;
  bool acquireExclusiveAccess(DRDevice& device) override;
  void releaseExclusiveAccess(DRDevice& device) override;
  float acceptedBurnSpeed(DRDevice& device, float requested) override;
  std::string precheckLayout(DRBurn& burn, const std::vector<Ref<DRTrack>>& tracks) override;
  void writeLayout(DRBurn& burn, const std::vector<Ref<DRTrack>>& tracks) override;
  void abort(DRBurn& burn) override;
  DRBurnStatus burnStatus(const DRBurn& burn) override;

private:
  struct Held;
  void rescan();
  Held* held(const DRDevice& device);
  std::string lastMessage(int* errorCode = nullptr);

  bool ok_ = false;
  std::vector<std::string> pseudoDrives_;
  std::vector<Ref<DRDevice>> devices_;
  std::chrono::steady_clock::time_point lastScan_{};
  bool scanned_ = false;
  std::map<const DRDevice*, std::unique_ptr<Held>> held_;
};

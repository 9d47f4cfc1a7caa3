#pragma once
// Device and burn notifications of the disc recording service. The service
// sends none, so a main-thread timer polls it while anyone observes: the
// device list (appeared, disappeared), each device's media (status changed)
// and each burn being written (burn status changed). The object of a
// notification is the DRDevice or DRBurn.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/discrecording/DRBurn.h"
#include "platform/foundation/NotificationCenter.h"

class QTimer;

inline constexpr const char DRDeviceAppearedNotification[] = "DRDeviceAppearedNotification";
inline constexpr const char DRDeviceDisappearedNotification[] = "DRDeviceDisappearedNotification";
inline constexpr const char DRDeviceStatusChangedNotification[] = "DRDeviceStatusChangedNotification";
inline constexpr const char DRBurnStatusChangedNotification[] = "DRBurnStatusChangedNotification";

class DRNotificationCenter {
public:
  static DRNotificationCenter& currentRunLoopCenter();
  static constexpr int kPollMilliseconds = 250;

  uint64_t addObserver(const void* owner, std::string_view name, NotificationCenter::Callback cb);
  void removeObserversOf(const void* owner);
  // A burn being written is followed until it is done or failed.
  void followBurn(const Ref<DRBurn>& burn);
  // One poll, as the timer does it.
  void poll();
  // Forgets what earlier polls saw (a new service was installed).
  void reset();

  ~DRNotificationCenter();

private:
  DRNotificationCenter() = default;
  struct MediaSnapshot {
    bool known = false;
    DRMediaState state = DRMediaState::None;
    bool blank = false;
    bool operator==(const MediaSnapshot&) const = default;
  };
  void startTimer();

  NotificationCenter center_;
  std::unique_ptr<QTimer> timer_;
  std::vector<Ref<DRDevice>> devices_;
  bool devicesKnown_ = false;
  std::map<const DRDevice*, MediaSnapshot> media_;
  std::vector<std::pair<Ref<DRBurn>, DRBurnStatus>> burns_;
};

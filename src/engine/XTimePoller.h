#pragma once
// The GUI refresh clock: one process-wide controller whose repeating main-thread
// timer broadcasts "kXTimePollerMsg" with the host time (nanoseconds, as a
// number) at the refresh rate of the settings.

#include <cstdint>
#include <memory>

#include "core/XController.h"

class QTimer;
class XReceiverProtocol;

inline constexpr const char kXTimePollerMsg[] = "kXTimePollerMsg";

class XTimePoller : public XController {
public:
  // Observes the refresh-rate setting and starts the timer.
  XTimePoller();

  // The process-wide poller, created and started on the first call.
  static Ref<XTimePoller> initDefaultTimePoller();
  static Ref<XTimePoller> defaultTimePoller();
  // Stops the timer and drops the process-wide reference.
  static void deallocDefaultTimePoller();
  // Nil is ignored; both create the poller when absent.
  static void addReceiverToTimePoller(XReceiverProtocol* receiver);
  static void removeReceiverToTimePoller(XReceiverProtocol* receiver);

  // Tick interval in seconds for a value of the refresh-rate setting.
  static double tickIntervalForRefreshRate(int64_t index);
  // Interval chosen from the current settings (0.06 s without a manager).
  static double currentTickInterval();
  // Host clock in nanoseconds.
  static uint64_t hostTime();

  // Creates the repeating timer when none exists. Timers need the application
  // object: without one nothing starts. From another thread the start is
  // handed to the application's thread.
  void start();
  void stop();
  void frameRateMustChange();
  // The timer's action: defers the broadcast to a later pass of the main loop.
  OSStatus doIdleTime();
  void broadcastTimePollerMsg();

  bool isRunning() const { return timer_ != nullptr; }
  // Interval of the running timer in milliseconds, 0 when stopped.
  int timerIntervalMs() const;
  uint64_t numOfTimerStarts() const noexcept { return numOfTimerStarts_; }

protected:
  ~XTimePoller() override;

private:
  void startOnThisThread();

  std::unique_ptr<QTimer> timer_;
  uint64_t numOfTimerStarts_ = 0;
};

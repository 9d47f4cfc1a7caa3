#pragma once
// The one transport clock of the process: a transport user without audio
// whose position the audio driver advances by one I/O buffer per output
// cycle while it plays. Its play and stop are announced to every other
// transport, which follows when set to follow.
//
// Threads: commands on the main thread. syncToAbsoluteTimeByDeltaTime runs
// on the audio I/O thread and only touches atomics; the position
// notification of those advances is posted from the next time-poll tick.

#include <atomic>
#include <cstdint>

#include "editing/XAudioTransportUser.h"
#include "engine/XAudioTransportClock.h"

inline constexpr const char kXMasterTransportCurrentPosition[] = "kXMasterTransportCurrentPosition";

class XMasterTransport : public XAudioTransportUser, public XAudioTransportClock {
public:
  static constexpr const char kClassName[] = "XMasterTransport";

  // The single instance, created on first use and never released.
  static Ref<XMasterTransport> masterTransport();
  // Makes the instance the clock the audio driver advances (made as the
  // driver first starts).
  static void installAsTransportClock();

  // init: the transport user's initialiser, then registration with the time poller.
  explicit XMasterTransport(uint32_t numOfChannels = 2);

  // Audio thread: advances the position by `deltaFrames` while playing.
  void syncToAbsoluteTimeByDeltaTime(uint64_t deltaFrames) noexcept override;

  // Stores the position and posts "kXMasterTransportCurrentPosition" at once.
  void setCurrentPosition(uint64_t position) override;

  // Posts the position notification when the audio thread moved the clock
  // since the last post; answers whether it posted. The tick calls it.
  bool postPendingPositionChange();
  bool hasPendingPositionChange() const noexcept { return positionChanged_.load(std::memory_order_acquire); }

  bool isMasterTransportClock() const override { return true; }
  OSStatus doTimePoll(uint64_t hostTime) override;

protected:
  ~XMasterTransport() override = default;

private:
  std::atomic<bool> positionChanged_{false};
};

#pragma once
// The transport base of every playable source: the playing states, play,
// stop, pause, go-to and the pre-roll, the announcement of each play and stop
// on the notification centre, and following a master transport in sync mode.
// Selection, cycle, loop, markers and the winding and scrub commands are
// added here by the editing subsystem; the hooks they replace are virtual.
//
// Threads: commands, observers and the tick run on the main thread. The
// real-time side reads currentPlayingState, the position and the direction
// and may write currentPlayingState; those are atomics.

#include <atomic>
#include <cstdint>

#include "engine/XAudioGenerator.h"

struct Notification;

inline constexpr const char kXMasterTransportPlayingStateChanged[] = "kXMasterTransportPlayingStateChanged";
inline constexpr const char kXMasterTransportSenderKey[] = "kXMasterTransportSenderKey";
inline constexpr const char kXMasterTransportNewStateKey[] = "kXMasterTransportNewStateKey";
inline constexpr const char kXMasterTransportPrmKey[] = "kXMasterTransportPrmKey";
inline constexpr const char kXMasterTransportCmdKey[] = "kXMasterTransportCmdKey";
inline constexpr const char kXMasterTransportTimeSecondsKey[] = "kXMasterTransportTimeSecondsKey";

inline constexpr const char kXAudioTransportUserPlayingStateChanged[] = "kXAudioTransportUserPlayingStateChanged";
inline constexpr const char kXAudioTransportUserSyncModeChanged[] = "kXAudioTransportUserSyncModeChanged";

enum : int32_t {
  kXAudioTransportUserStopped = 0,
  kXAudioTransportUserPlaying = 1,
  kXAudioTransportUserFastForward = 2,
  kXAudioTransportUserFastBackward = 3,
  kXAudioTransportUserScrubbing = 4,
};

enum : int32_t {
  kXMasterTransportPlayCmd = 0,
  kXMasterTransportStopCmd = 1,
  kXMasterTransportPauseCmd = 2,
  kXMasterTransportScrubCmd = 3,
  kXMasterTransportStartFFCmd = 4,
  kXMasterTransportStopFFCmd = 5,
  kXMasterTransportStartFBCmd = 6,
  kXMasterTransportStopFBCmd = 7,
  kXMasterTransportGoToCmd = 8,
};

class XAudioTransportUser : public XAudioGenerator {
public:
  static constexpr const char kClassName[] = "XAudioTransportUser";

  // init: the source's initialiser, the transport fields, the observers.
  explicit XAudioTransportUser(uint32_t numOfChannels = 2);

  static bool defaultPreRollON();
  static void setgDefaultPreRollON(bool on);
  static uint32_t defaultPostRollLength();
  static void setgDefaultPostRollLength(uint32_t msecs);

  void dispose() override;

  // State.
  int32_t playingState() const noexcept { return playingState_; }
  // Accepts 0 to 6; broadcasts when the state changes.
  virtual void setPlayingState(int32_t state);
  int32_t currentPlayingState() const noexcept { return currentPlayingState_.load(std::memory_order_acquire); }
  void setCurrentPlayingState(int32_t state) noexcept {
    currentPlayingState_.store(state, std::memory_order_release);
  }
  int32_t prevPlayingState() const noexcept { return prevPlayingState_; }
  bool isPlaying() const noexcept { return playingState_ != kXAudioTransportUserStopped; }
  int32_t playbackDirection() const noexcept { return playbackDirection_.load(std::memory_order_relaxed); }
  void setPlaybackDirection(int32_t direction) noexcept;
  int32_t prevPlaybackDirection() const noexcept { return prevPlaybackDirection_; }
  float currentPitchRatio() const noexcept { return currentPitchRatio_.load(std::memory_order_relaxed); }
  void setCurrentPitchRatio(float r) noexcept { currentPitchRatio_.store(r, std::memory_order_relaxed); }
  bool isPreRollON() const noexcept { return preRollON_; }
  void setPreRollON(bool on) noexcept { preRollON_ = on; }
  // The pre-roll setting (milliseconds) in frames at the source's rate.
  uint64_t preRollLength() const;
  uint64_t lastStartPlayPosition() const noexcept { return lastStartPlayPosition_; }
  void setLastStartPlayPosition(uint64_t p) noexcept { lastStartPlayPosition_ = p; }
  int32_t syncMode() const noexcept { return syncMode_; }
  void setSyncMode(int32_t mode);

  // Moves the play head; virtual so that clocks can announce the move.
  virtual void setCurrentPosition(uint64_t position);

  // Commands (main thread).
  virtual void doPlay(int32_t direction);
  virtual void doStop(bool goBack);
  // Stops with the space-bar return rule of the settings.
  void doStop();
  void doPause();
  virtual void doGoTo(uint64_t position);
  void doGoToStart();
  void doSwitchPlayState();
  void doSwitchPauseState();
  void doSpaceBarKey();
  void doReturnKey();

  // Master transport.
  void notifyMasterTransportCmd(int32_t command, int64_t prm);
  void masterTransportCmd(const Notification& notification);
  // Whether commands of `sender` are to be followed: the application's
  // master clock (the project's other masters come with the documents list).
  virtual bool isValidMasterTransport(const XAudioTransportUser* sender) const;
  // True for the process's master clock.
  virtual bool isMasterTransportClock() const { return false; }

  // Hooks of the selection and cycle: identity until those exist.
  virtual uint64_t limitIntoAudioSelection(uint64_t position) const { return position; }
  virtual uint64_t checkAutoZero(uint64_t position, int32_t channelID) const;

  void setIsON(bool on) override;
  void outSampleRateDidChange(const CfRef& sender) override;
  OSStatus doTimePoll(uint64_t hostTime) override;

  // Position in seconds as announced: milliseconds in double, narrowed to float.
  float currentPositionInSeconds() const;

protected:
  ~XAudioTransportUser() override;

private:
  void followCommand(int32_t command, int64_t prm);

  int32_t playingState_ = kXAudioTransportUserStopped;
  std::atomic<int32_t> currentPlayingState_{kXAudioTransportUserStopped};
  int32_t prevPlayingState_ = kXAudioTransportUserStopped;
  std::atomic<int32_t> playbackDirection_{1};
  int32_t prevPlaybackDirection_ = 1;
  std::atomic<float> currentPitchRatio_{1.0f};
  int32_t syncMode_ = 0;
  bool preRollON_ = false;
  uint64_t lastStartPlayPosition_ = 0;
};

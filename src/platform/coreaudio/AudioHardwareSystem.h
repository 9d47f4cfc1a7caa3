#pragma once
// The system object of the hardware layer: the device list (the null device
// first, then PortAudio's ALSA and JACK devices), the default devices, and a
// notification thread that re-scans when the hardware changes and calls the
// property listeners ('dev#' here, 'nsrt' and 'fsiz' on the devices).

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/coreaudio/AudioHardwareDevice.h"
#include "platform/coreaudio/JackServerMonitor.h"

class AudioHardwareSystem {
public:
  static AudioHardwareSystem& shared();

  std::vector<AudioObjectID> deviceIDs() const;
  std::vector<std::shared_ptr<AudioHardwareDevice>> devices() const;
  // Null for an ID that is not listed.
  std::shared_ptr<AudioHardwareDevice> device(AudioObjectID objectID) const;
  // The JACK server's device when a server runs, else ALSA's default, else the null device.
  AudioObjectID defaultDevice(bool input) const;

  OSStatus addPropertyListener(const AudioObjectPropertyAddress& address, AudioObjectPropertyListenerProc proc,
                               void* clientData);
  OSStatus removePropertyListener(const AudioObjectPropertyAddress& address, AudioObjectPropertyListenerProc proc,
                                  void* clientData);

  // Builds the list again now (the notification thread does it by itself
  // when it sees a change); listeners hear of the changes as usual.
  void rescan();
  // Runs `fn` on the notification thread. Not for the I/O thread.
  void post(std::function<void()> fn);
  // Returns once everything posted before has run.
  void flushNotifications();

  JackServerMonitor& jackServer() noexcept { return jack_; }

  ~AudioHardwareSystem();

private:
  AudioHardwareSystem();
  void threadMain();
  std::string fingerprint();
  void rescanLocked();
  void followJackPeriod();
  void deliverDevicesChanged();
  AudioObjectID idForUID(const std::string& uid);

  std::recursive_mutex libraryGuard_;  // PortAudio sessions and every stream on them
  JackServerMonitor jack_;
  bool paReady_ = false;
  bool paSessionHadJack_ = false;
  uint64_t paSessionServer_ = 0;  // the JACK server's socket when the session began
  std::string lastFingerprint_;

  mutable std::mutex listGuard_;
  std::vector<std::shared_ptr<AudioHardwareDevice>> devices_;
  std::map<std::string, AudioObjectID> ids_;  // stable across re-scans
  AudioObjectID nextID_ = kAudioNullDeviceID + 1;
  AudioObjectID defaultInput_ = kAudioNullDeviceID;
  AudioObjectID defaultOutput_ = kAudioNullDeviceID;

  AudioPropertyListeners listeners_;

  std::mutex queueGuard_;
  std::condition_variable queueCond_;
  std::deque<std::function<void()>> queue_;
  bool quit_ = false;
  std::thread thread_;
};

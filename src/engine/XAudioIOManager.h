#pragma once
// The common base of the output bus and the input manager: a sound source
// that signs in with the audio driver, follows the driver's device
// announcements and maps its own channels to device channels.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/XAudioGenerator.h"

class XAudioDriver;

// Messages broadcast to the receivers, and the notification posted after a redirect.
inline constexpr const char kXRedirectIOCmd[] = "kXRedirectIOCmd";
inline constexpr const char kXResetIOManagerCmd[] = "kXResetIOManagerCmd";
inline constexpr const char kXAudioIOManagerIOChanged[] = "kXAudioIOManagerIOChanged";

class XAudioIOManager : public XAudioGenerator {
public:
  static constexpr const char kClassName[] = "XAudioIOManager";

  explicit XAudioIOManager(uint32_t numOfChannels);

  std::vector<std::string> outputChannelsList() const;
  std::vector<std::string> inputChannelsList() const;

  virtual OSStatus signInAudioDriver() { return 0; }
  virtual OSStatus signOutAudioDriver() { return 0; }
  virtual void saveCurrentSettings(CfDictionary&) {}
  virtual bool restoreCurrentSettings(const CfDictionary&, Ref<XError>*) { return true; }
  virtual OSStatus resetIORedirection() { return 0; }
  // Notification handlers; `sender` is the notification's object.
  virtual void audioDriverSwitchToDevice(const CfRef&) {}
  virtual void audioHardwarePropertyDevices(const CfRef&) {}
  bool signedToAudioDriver() const noexcept { return signedToAudioDriver_; }
  void setSignedToAudioDriver(bool v) noexcept { signedToAudioDriver_ = v; }

  // Writes the log lines the audio I/O thread left behind (it never logs
  // itself); runs on every time-poll tick as well.
  void flushDeferredLog();
  OSStatus doTimePoll(uint64_t hostTime) override;

protected:
  explicit XAudioIOManager(DecodeTag tag) : XAudioGenerator(tag) {}
  ~XAudioIOManager() override;

  // Whether the notification came from the current driver.
  static bool isCurrentDriver(const CfRef& sender);
  // Broadcasts the change message and, when `postIOChanged`, posts
  // kXAudioIOManagerIOChanged with this manager as sender.
  void announceChange(std::string_view message, bool postIOChanged);

  // The localised restore-failure text, joined with the saved device name
  // through "%@ The current audio device is not %@" when there is one.
  static std::string restoreFailureText(std::string_view message, std::string_view deviceName);
  // An element of a saved channel map as a device channel number; 'iErr' when it is not one.
  static int32_t channelMapValue(const CfObject* element);
  // The current driver's channel count of one direction, as a signed channel number.
  static int32_t driverChannelCount(bool input);

  // Audio I/O thread: remember a line for flushDeferredLog.
  void noteDeferredLog(uint32_t bits) noexcept { deferredLog_.fetch_or(bits, std::memory_order_relaxed); }
  // Writes the lines of the bits noted; subclasses name their own lines.
  virtual void writeDeferredLog(uint32_t bits);

private:
  bool signedToAudioDriver_ = false;
  std::atomic<uint32_t> deferredLog_{0};
};

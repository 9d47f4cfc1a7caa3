#pragma once
// The one process-wide audio driver: it lists the audio devices, opens the
// default or the stored ones, derives the I/O parameters, starts and stops
// them, follows devices that come and go, checks that input can run, and
// restores the devices of a project. Every device cycle it hands device
// input to the input managers, advances the master transport, has the
// output buses mix into the output buffers (or the solo buffer), clips,
// feeds the output recorders and writes the device's output.
//
// Threads: configuration on the main thread. fillIOAudioBuffers runs on the
// devices' I/O threads; it only tries the driver's lock and produces
// nothing for a cycle that finds it held. Alerts are never shown while the
// lock is held.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/XAudioProjectClient.h"
#include "core/XController.h"
#include "engine/XAudioDriverLink.h"
#include "platform/coreaudio/AudioHardwareTypes.h"

class AudioHardwareSystem;
class QTimer;
class XAudioBufferUser;
class XAudioDevice;
class XAudioInputManager;
class XAudioOutputManager;
class XAudioOutputRecorderProtocol;

// Notifications, posted on the main thread with the driver as object.
inline constexpr const char kXAudioDriverSampleRateWillChange[] = "kXAudioDriverSampleRateWillChange";
inline constexpr const char kXAudioDriverSwitchToDevice[] = "kXAudioDriverSwitchToDevice";
// kXAudioDriverSampleRateDidChange is declared with the sound source.
inline constexpr const char kXAudioDriverAudioHardwarePropertyDevices[] = "kXAudioDriverAudioHardwarePropertyDevices";
inline constexpr const char kXAudioDriverCheckInputActive[] = "kXAudioDriverCheckInputActive";

// Commands of doCommandSelf.
inline constexpr const char kXAudioDriverOpen[] = "kXAudioDriverOpen";
inline constexpr const char kXAudioDriverClose[] = "kXAudioDriverClose";
inline constexpr const char kXAudioDriverStart[] = "kXAudioDriverStart";
inline constexpr const char kXAudioDriverStop[] = "kXAudioDriverStop";
inline constexpr const char kUpdateAudioDriverListCmd[] = "kUpdateAudioDriverListCmd";

// loadIODeviceUIDPrms: the stored devices are not connected.
inline constexpr OSStatus kXAudioDriverStoredDevicesMissing = -10100;

class XAudioDriver : public XController, public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XAudioDriver";
  static constexpr uint32_t kSoloBufferFrames = 8192;
  static constexpr uint32_t kInitialBufferFrames = 4096;

  // ---- Class-wide settings (held by XAudioDriverDefaults) ----
  static void registerDefaultSettings(CfDictionary& defaults);
  static void loadDefaultSettings();
  static void saveDefaultSettings();
  static bool audioDriverUsesDefaultIODevices();
  static void setAudioDriverUsesDefaultIODevices(bool v);
  static std::string userInputAudioDeviceModelUID();
  static void setUserInputDeviceModelUID(const std::string& uid);
  static std::string userOutputAudioDeviceModelUID();
  static void setUserOutputDeviceModelUID(const std::string& uid);
  static int32_t defaultAssignedOutputL();
  static void setDefaultAssignedOutputL(int32_t channel);
  static int32_t defaultAssignedOutputR();
  static void setDefaultAssignedOutputR(int32_t channel);
  static int32_t defaultAssignedInputL();
  static void setDefaultAssignedInputL(int32_t channel);
  static int32_t defaultAssignedInputR();
  static void setDefaultAssignedInputR(int32_t channel);
  static uint32_t defaultAudioBufferSize();
  static void setDefaultAudioBufferSize(uint32_t frames);
  static int64_t defaultSampleRate();
  static void setDefaultSampleRate(int64_t rate);
  static bool useDefaultAssignedOutputs();
  static void setUseDefaultAssignedOutputs(bool v);
  static bool useDefaultAssignedInputs();
  static void setUseDefaultAssignedInputs(bool v);
  static bool isAudioDriverON();
  // Answers the previous value.
  static bool turnOnOffAudioDriver(bool on);

  // ---- The single instance ----
  static OSStatus createXAudioDriverStaticInstance();
  static void disposeXAudioDriverStaticInstance();
  static Ref<XAudioDriver> currentAudioDriver();
  static void setCurrentAudioDriver(const Ref<XAudioDriver>& driver);
  static double currentOutputSampleRate();
  static double currentInputSampleRate();

  XAudioDriver();

  // ---- Real-time entry (device I/O thread) ----
  OSStatus fillIOAudioBuffers(AudioObjectID deviceID, const AudioTimeStamp* now, const AudioBufferList* inputData,
                              const AudioTimeStamp* inputTime, AudioBufferList* outputData,
                              const AudioTimeStamp* outputTime, float sampleRate) noexcept;
  uint32_t audioBufferListToInputBuffers(const AudioBufferList* list) noexcept;
  OSStatus outputBuffersToAudioBufferList(const float* const* buffers, AudioBufferList* list) noexcept;
  void writeToAudioMasterOutRecorder(const float* const* buffers, uint32_t numOfChannels,
                                     uint32_t numOfFrames) noexcept;
  // Main thread: logs the input-conversion warnings the I/O thread recorded
  // since the last call (it must not log itself). List and buffer changes call it.
  void logPendingCycleWarnings();

  // ---- Buffers ----
  OSStatus allocateAudioBuffers(uint32_t numOfInputChannels, uint32_t numOfOutputChannels, uint32_t inputChannelMaxSize,
                                uint32_t outputChannelMaxSize);
  void deallocateAudioBuffers();
  Ref<XAudioBufferUser> bufferHelper() const;
  void setBufferHelper(const Ref<XAudioBufferUser>& helper);
  // Valid while the caller holds the driver's lock.
  float* const* inputAudioBuffers() const noexcept { return inputBuffers_.data(); }
  float* const* outputAudioBuffers() const noexcept { return outputBuffers_.data(); }

  // ---- Lists (main thread) ----
  OSStatus addAudioInputManager(const Ref<XAudioInputManager>& manager);
  OSStatus addAudioOutputManager(const Ref<XAudioOutputManager>& bus);
  OSStatus removeAudioInputManager(const Ref<XAudioInputManager>& manager);
  OSStatus removeAudioOutputManager(const Ref<XAudioOutputManager>& bus);
  // Recorders are CfObjects that implement XAudioOutputRecorderProtocol; nil is ignored.
  void addAudioOutputRecorder(const CfRef& recorder);
  void removeAudioOutputRecorder(const CfRef& recorder);
  OSStatus removeAllAudioIOManagers();
  std::vector<Ref<XAudioInputManager>> audioInputManagerList() const;
  std::vector<Ref<XAudioOutputManager>> audioOutputManagerList() const;
  uint32_t numOfAudioInputManagers() const;
  uint32_t numOfAudioOutputManagers() const;
  Ref<XAudioInputManager> audioInputManager(uint32_t index) const;
  Ref<XAudioOutputManager> audioOutputManager(uint32_t index) const;
  CfRef audioOutputRecorder(uint32_t index) const;
  // "L&R Main Bus", then "AUX - %d".
  std::vector<std::string> outputBusNameList() const;

  // What the sources ask through XAudioDriverLink while this driver is current
  // (the link is a member: its rate query would clash with the class method).
  std::vector<CfRef> audioOutputManagers();

  // ---- State ----
  bool isRunning() const noexcept { return isRunning_.load(std::memory_order_acquire); }
  void setIsRunning(bool running) noexcept { isRunning_.store(running, std::memory_order_release); }
  bool inputIsActive() const noexcept { return inputIsActive_.load(std::memory_order_acquire); }
  void setInputIsActive(bool active) noexcept { inputIsActive_.store(active, std::memory_order_release); }
  bool isOpened() const noexcept { return isOpened_; }
  uint64_t currentInputPosition() const noexcept { return currentInputPosition_.load(std::memory_order_relaxed); }
  uint64_t currentOutputPosition() const noexcept { return currentOutputPosition_.load(std::memory_order_relaxed); }
  uint32_t audioBufferIOSize() const noexcept { return audioBufferIOSize_; }
  uint32_t numOfInputChannels() const noexcept { return numOfInputChannels_; }
  uint32_t numOfOutputChannels() const noexcept { return numOfOutputChannels_; }
  AudioObjectID inputAudioDeviceID() const noexcept { return inputAudioDeviceID_; }
  AudioObjectID outputAudioDeviceID() const noexcept { return outputAudioDeviceID_; }
  // The IDs alone: the devices are not reconfigured (updateDriverPrms does that).
  void setInputAudioDeviceID(AudioObjectID id) noexcept { inputAudioDeviceID_ = id; }
  void setOutputAudioDeviceID(AudioObjectID id) noexcept { outputAudioDeviceID_ = id; }
  uint32_t audioBufferInputMaxSize() const noexcept { return audioBufferInputMaxSize_; }
  void setAudioBufferInputMaxSize(uint32_t v) noexcept { audioBufferInputMaxSize_ = v; }
  uint32_t audioBufferOutputMaxSize() const noexcept { return audioBufferOutputMaxSize_; }
  void setAudioBufferOutputMaxSize(uint32_t v) noexcept { audioBufferOutputMaxSize_ = v; }
  uint32_t audioBufferInputMinSize() const noexcept { return audioBufferInputMinSize_; }
  void setAudioBufferInputMinSize(uint32_t v) noexcept { audioBufferInputMinSize_ = v; }
  uint32_t audioBufferOutputMinSize() const noexcept { return audioBufferOutputMinSize_; }
  void setAudioBufferOutputMinSize(uint32_t v) noexcept { audioBufferOutputMinSize_ = v; }
  uint32_t inputLatency() const noexcept { return audioBufferIOSize_; }
  uint32_t outputLatency() const noexcept { return audioBufferIOSize_; }

  // ---- Devices ----
  std::vector<Ref<XAudioDevice>> audioDeviceList() const;
  std::vector<Ref<XAudioDevice>> audioInputDeviceList() const;
  std::vector<Ref<XAudioDevice>> audioOutputDeviceList() const;
  Ref<XAudioDevice> audioDeviceByID(AudioObjectID deviceID) const;
  Ref<XAudioDevice> audioDeviceByUID(bool isInput, const std::string* deviceUID) const;
  Ref<XAudioDevice> audioDeviceByModelUID(bool isInput, const std::string* modelUID) const;
  AudioObjectID audioDeviceIDByIndex(uint32_t index) const;
  std::string modelUIDByAudioDeviceID(AudioObjectID deviceID) const;
  AudioObjectID defaultInputAudioDeviceID() const;
  AudioObjectID defaultOutputAudioDeviceID() const;
  Ref<XAudioDevice> inputAudioDevice() const;
  Ref<XAudioDevice> outputAudioDevice() const;
  std::vector<std::string> inputChannelsList() const;
  std::vector<std::string> outputChannelsList() const;
  void preferredStereoChannels(AudioObjectID deviceID, bool isInput, int32_t& left, int32_t& right) const;
  void preferredStereoChannels(bool isInput, int32_t& left, int32_t& right) const;

  // ---- Lifecycle and commands ----
  OSStatus doOpenDriver();
  OSStatus doCloseDriver();
  OSStatus doStart();
  OSStatus doStop();
  OSStatus doUpdateAudioDriverList();
  OSStatus doResetIODevices();
  OSStatus doSetCurrentInputDevice(AudioObjectID deviceID);
  OSStatus doSetCurrentOutputDevice(AudioObjectID deviceID);

  // ---- Configuration ----
  OSStatus loadDefaultDevicePrms();
  OSStatus loadIODeviceUIDPrms();
  OSStatus updateDriverPrms();
  OSStatus updateDriverPrms(AudioObjectID inputDeviceID, AudioObjectID outputDeviceID);
  OSStatus switchToDevice(AudioObjectID inputDeviceID, AudioObjectID outputDeviceID, double sampleRate,
                          bool notifyChanges);
  OSStatus switchToDevice(AudioObjectID inputDeviceID, AudioObjectID outputDeviceID, double sampleRate,
                          uint32_t bufferSize, bool notifyChanges);
  OSStatus switchToDefaultDevice(bool notifyChanges);
  void setAudioBufferIOSize(uint32_t frames);
  double audioDeviceSampleRate(AudioObjectID deviceID, bool isInput) const;
  double inputDeviceSampleRate() const;
  double outputDeviceSampleRate() const;
  bool setSampleRate(float rate, bool isInput);
  bool setIOSampleRate(float rate);
  bool setInputToOutputSampleRate();
  bool isValidSampleRate(double rate, bool isInput) const;

  // ---- Hardware listener ----
  OSStatus addHardwareListeners();
  OSStatus removeHardwareListeners();
  // Notification thread: schedules updateAudioDeviceList on the main thread.
  void audioHardwarePropertyDevices();
  void updateAudioDeviceList();
  void buildAudioDeviceList();

  // ---- Input activation checks ----
  void notifyDeviceSampleRateChanged(XAudioDevice* device);
  bool checkIOSampleRateMismatch();
  OSStatus syncIODeviceBufferSizes();
  void startCheckingInputsActive();
  void stopCheckingInputsActive();
  void checkInputsActive();
  void showSampleRateMismatchWarning();
  bool inputActiveFlag() const noexcept { return inputActiveFlag_; }
  void setInputActiveFlag(bool v) noexcept { inputActiveFlag_ = v; }
  bool hasInputActiveTimer() const noexcept;

  // ---- Project restore ----
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

protected:
  ~XAudioDriver() override;
  OSStatus doCommandSelf(const CfRef& sender, std::string_view message, const CfRef& prms) override;

private:
  struct RecorderEntry {
    CfRef object;
    XAudioOutputRecorderProtocol* recorder = nullptr;
  };

  class Link;

  void freeChannelBuffers(std::vector<float*>& buffers);
  // One slice of the output side of a cycle (lock held, I/O thread).
  void renderOutputSlice(AudioBufferList* outputData, uint32_t offset, uint32_t frames, float sampleRate);
  // Runs fn on the main thread without waiting (at once without an application).
  void performOnMainThread(std::function<void()> fn);

  // Configuration side.
  struct DeferredAlert {
    std::string message;
    std::string explanation;
  };
  // The system object, created again when missing.
  AudioHardwareSystem* systemObject();
  // Shows a one-button alert, or keeps it for showDeferredAlerts while the
  // driver's lock is held by a parameter update.
  void showDriverAlert(const std::string& message, const std::string& explanation);
  void showDeferredAlerts();
  void armInputActiveTimer();
  int alertDeferral_ = 0;
  std::vector<DeferredAlert> deferredAlerts_;

  // Devices and state.
  AudioHardwareSystem* system_ = nullptr;
  std::vector<Ref<XAudioDevice>> audioDeviceList_;
  AudioObjectID inputAudioDeviceID_ = 0;
  AudioObjectID outputAudioDeviceID_ = 0;
  std::atomic<bool> isRunning_{false};
  std::atomic<bool> inputIsActive_{false};
  bool isOpened_ = false;
  bool listenersInstalled_ = false;
  bool inputActiveFlag_ = true;
  std::unique_ptr<QTimer> inputActiveTimer_;

  // Real-time side; changed only under the lock.
  uint32_t numOfInputChannels_ = 0;
  uint32_t numOfOutputChannels_ = 0;
  uint32_t audioBufferIOSize_ = 512;
  uint32_t audioBufferInputMaxSize_ = 0;
  uint32_t audioBufferOutputMaxSize_ = 0;
  uint32_t audioBufferInputMinSize_ = 0;
  uint32_t audioBufferOutputMinSize_ = 0;
  std::vector<float*> inputBuffers_;
  std::vector<float*> outputBuffers_;
  Ref<XAudioBufferUser> bufferHelper_;
  // Written by the I/O thread, read anywhere.
  std::atomic<uint64_t> currentInputPosition_{0};
  std::atomic<uint64_t> currentOutputPosition_{0};
  std::vector<Ref<XAudioInputManager>> audioInputManagerList_;
  std::vector<Ref<XAudioOutputManager>> audioOutputManagerList_;
  std::vector<RecorderEntry> audioOutputRecordersList_;
  // Set by the I/O thread, logged by logPendingCycleWarnings.
  std::atomic<bool> pendingInputFramesWarning_{false};
  std::atomic<bool> pendingInputChannelsWarning_{false};
  std::unique_ptr<Link> link_;
};

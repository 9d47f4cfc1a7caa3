#pragma once
// One hardware audio device as the engine sees it: names, channel names and
// counts, preferred stereo pair, sample rates, I/O buffer size, start and
// stop. It registers the engine's I/O callback with the device (which hands
// every cycle to the driver) and listens to the device's nominal rate.
//
// Threads: everything on the main thread except the I/O callback (the
// device's I/O thread) and the rate listener (the hardware layer's
// notification thread, which only schedules work on the main thread).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/XLockable.h"
#include "platform/coreaudio/AudioHardwareTypes.h"

class AudioHardwareDevice;
class XAudioDriver;

// The formats and stream IDs of the device's streams, for completeness.
struct XAudioDeviceStreamFormat {
  double sampleRate = 0;
  uint32_t formatID = 0;
  uint32_t formatFlags = 0;
  uint32_t bytesPerPacket = 0;
  uint32_t framesPerPacket = 0;
  uint32_t bytesPerFrame = 0;
  uint32_t channelsPerFrame = 0;
  uint32_t bitsPerChannel = 0;
};

struct XAudioValueRange {
  double minimum = 0;
  double maximum = 0;
};

class XAudioDevice : public XLockable {
public:
  // init:audioDriver:. A zero ID fails with 'asrt'; failures are reported
  // under "XAudioDevice init" and the object is kept as far as it got.
  XAudioDevice(AudioObjectID deviceID, XAudioDriver* driver);
  // The same for a hardware-layer device the caller already holds (one the
  // system does not list, such as a backend under test).
  XAudioDevice(std::shared_ptr<AudioHardwareDevice> device, XAudioDriver* driver);
  // The plain init: logs the warning and holds no device.
  XAudioDevice();

  AudioObjectID audioObjectID() const;
  std::string deviceUID() const;
  std::string modelUID() const;
  std::string deviceName() const;
  // With `withDirection`: "%@ (In)" for input-only, "%@ (Out)" for output-only devices.
  std::string deviceName(bool withDirection) const;
  std::vector<std::string> channelNamesList(bool input) const;
  // The naming rule of channelNamesList: the channels' own names when every
  // channel has one, else names made from the buffers' channel counts;
  // repeated names are made unique.
  static std::vector<std::string> channelNames(bool input, const std::vector<std::string>& elementNames,
                                               const std::vector<uint32_t>& bufferChannels);

  bool hasPreferredStereoChannels(bool input) const;
  // Counted from 0 (the hardware layer counts from 1); left alone on failure.
  void preferredStereoChannels(bool input, int32_t& left, int32_t& right) const;
  void setPreferredStereoChannels(bool input, int32_t left, int32_t right);
  bool hasPreferredChannelLayout(bool input) const;

  uint32_t numberStreams(bool input) const;
  std::vector<uint32_t> streams(bool input) const;
  uint32_t streamByIndex(bool input, uint32_t index) const;
  std::vector<XAudioDeviceStreamFormat> currentVirtualFormats(bool input) const;
  std::vector<XAudioDeviceStreamFormat> currentPhysicalFormats(bool input) const;

  uint32_t getNumberAvailableNominalSampleRateRanges() const;
  uint32_t numberAvailableNominalSampleRateRanges() const;
  std::vector<XAudioValueRange> availableNominalSampleRateRanges() const;
  double sampleRate() const;
  double sampleRate(bool input) const;
  // 'srEr' for a rate the device does not offer, 'nilP' without a device.
  OSStatus setSampleRate(double rate);
  bool isValidNominalSampleRate(double rate) const;

  uint32_t totalNumberOfChannels(bool input) const;
  uint32_t totalNumOfInputChannels() const { return totalNumberOfChannels(true); }
  uint32_t totalNumOfOutputChannels() const { return totalNumberOfChannels(false); }
  bool hasInputChannels() const { return totalNumOfInputChannels() > 0; }
  bool hasOutputChannels() const { return totalNumOfOutputChannels() > 0; }
  uint32_t latency(bool input) const;

  uint32_t audioBufferFrameSize() const;
  OSStatus audioBufferFrameSizeRange(XAudioValueRange* range) const;
  bool canAudioBufferFrameSize(uint32_t frames) const;
  // 0 for the current size, -50 outside the range, 'nilP' without a device.
  OSStatus setAudioBufferFrameSize(uint32_t frames);
  bool isDeviceRunning() const;

  OSStatus doStart();
  OSStatus doStop();

  // Main-thread end of the rate listener: tells the driver.
  virtual void deviceSampleRateChanged();
  OSStatus startDevicePropertyListening();
  OSStatus stopDevicePropertyListening();

  Ref<XAudioDriver> coreAudioDriver() const;
  void setCoreAudioDriver(XAudioDriver* driver);

  // The hardware layer's device (null when creation failed).
  const std::shared_ptr<AudioHardwareDevice>& hardwareDevice() const noexcept { return device_; }
  AudioDeviceIOProcID ioProcID() const noexcept { return ioProcID_; }

  // The I/O callback and the rate listener, as registered with the device.
  static OSStatus ioProc(AudioObjectID device, const AudioTimeStamp* now, const AudioBufferList* inputData,
                         const AudioTimeStamp* inputTime, AudioBufferList* outputData, const AudioTimeStamp* outputTime,
                         void* clientData);
  static OSStatus sampleRateListener(AudioObjectID object, uint32_t numberAddresses,
                                     const AudioObjectPropertyAddress* addresses, void* clientData);

protected:
  ~XAudioDevice() override;

private:
  void attach(XAudioDriver* driver);

  std::shared_ptr<AudioHardwareDevice> device_;
  AudioDeviceIOProcID ioProcID_ = 0;
  WeakRef<XAudioDriver> driver_;
  // Made while alive, so the listener never makes a weak reference to a dying object.
  WeakRef<XAudioDevice> self_;
  bool listening_ = false;
};

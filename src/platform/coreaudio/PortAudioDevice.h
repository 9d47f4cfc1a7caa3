#pragma once
// A device of PortAudio's ALSA or JACK host API, with one duplex stream when
// the device has both directions. A JACK device's period is the server's,
// changed through the server monitor.

#include <string>
#include <vector>

#include "platform/coreaudio/AudioHardwareDevice.h"

class JackServerMonitor;

class PortAudioDevice : public AudioHardwareDevice {
public:
  enum class Host { ALSA, JACK };

  struct Info {
    int index = -1;  // PortAudio's device index in the current session
    std::string name;
    uint32_t inputChannels = 0;
    uint32_t outputChannels = 0;
    std::vector<double> rates;
    double defaultRate = 0;
    double inputLatency = 0;  // seconds
    double outputLatency = 0;
  };

  PortAudioDevice(AudioObjectID objectID, Host host, std::string uid, std::recursive_mutex& libraryGuard,
                  JackServerMonitor& jack);
  ~PortAudioDevice() override;

  // Takes the description of a new PortAudio session; answers whether the
  // nominal rate changed. Called with the library guard held and the stream closed.
  bool rebind(const Info& info);
  // Follows a JACK period changed outside; answers whether it changed.
  bool followServerPeriod();

  Host host() const noexcept { return host_; }
  std::string uid() const override { return uid_; }
  std::string modelUID() const override { return uid_; }
  std::string name() const override;
  uint32_t channelCount(bool input) const override;
  // On the JACK host API the server's ports the channels connect to: an
  // output of an open stream after its port's connections, else (and the
  // inputs) the device's port it is wired to. Nothing on ALSA (those
  // channels are numbered).
  std::string channelName(bool input, uint32_t channel) const override;
  std::vector<double> availableSampleRates() const override;
  uint32_t latency(bool input) const override;

  // The stream's callback (PortAudio's I/O thread).
  void serveCycle(const float* input, float* output, uint32_t frames) noexcept;

protected:
  OSStatus openAndStartStream() override;
  void stopAndCloseStream() override;
  OSStatus applyBufferFrameSize(uint32_t frames) override;

private:
  const Host host_;
  const std::string uid_;
  JackServerMonitor& jack_;
  mutable std::mutex infoGuard_;
  Info info_;
  void* stream_ = nullptr;     // PaStream*
  uint64_t streamServer_ = 0;  // the JACK server's socket when the stream was opened
  uint32_t streamInChannels_ = 0;
  uint32_t streamOutChannels_ = 0;
};

/*
 * Runs one PortAudio stream and passes its callback buffers to runCycle(). rebind() has to supply
 * a description first, as opening fails while the device index is negative. On JACK the rate and
 * period follow the server through the monitor; on ALSA they come from the description and the
 * chosen buffer size. infoGuard_ covers the description alone, and the I/O callback does not take
 * it.
 */
#include "platform/coreaudio/PortAudioDevice.h"

#include <pa_jack.h>
#include <portaudio.h>

#include <algorithm>
#include <cmath>

#include "platform/coreaudio/AudioHostTime.h"
#include "platform/coreaudio/JackServerMonitor.h"

PortAudioDevice::PortAudioDevice(AudioObjectID objectID, Host host, std::string uid, std::recursive_mutex& libraryGuard,
                                 JackServerMonitor& jack)
    : AudioHardwareDevice(objectID, libraryGuard), host_(host), uid_(std::move(uid)), jack_(jack) {}

PortAudioDevice::~PortAudioDevice() {
  std::lock_guard<std::recursive_mutex> g(streamGuard_);
  stopAndCloseStream();
}

// On ALSA the current rate stays if the new description lists it, else the default, the first
// listed rate or 44100 is taken, in that order. With 96000 set, rates of 44100 and 48000 and a
// default of 48000, the rate becomes 48000 and the answer is true.
bool PortAudioDevice::rebind(const Info& info) {
  const double before = nominalSampleRate();
  {
    std::lock_guard<std::mutex> g(infoGuard_);
    info_ = info;
  }
  double rate = before;
  if (host_ == Host::JACK) {
    if (jack_.sampleRate())
      rate = jack_.sampleRate();
    else
      rate = info.defaultRate;
    if (jack_.bufferSize()) storeBufferFrameSize(jack_.bufferSize());
  } else if (std::find(info.rates.begin(), info.rates.end(), rate) == info.rates.end()) {
    rate = info.defaultRate > 0 ? info.defaultRate : (info.rates.empty() ? 44100.0 : info.rates.front());
  }
  storeSampleRate(rate);
  // A previous rate of 0 means none was set yet, so a first binding does not count as a change.
  return before != 0 && before != rate;
}

bool PortAudioDevice::followServerPeriod() {
  if (host_ != Host::JACK) return false;
  const uint32_t period = jack_.bufferSize();
  // A period of 0 means the monitor knows none; the last one is kept.
  if (period == 0 || period == bufferFrameSize()) return false;
  storeBufferFrameSize(period);
  return true;
}

std::string PortAudioDevice::name() const {
  std::lock_guard<std::mutex> g(infoGuard_);
  return info_.name;
}

uint32_t PortAudioDevice::channelCount(bool input) const {
  std::lock_guard<std::mutex> g(infoGuard_);
  return input ? info_.inputChannels : info_.outputChannels;
}

std::string PortAudioDevice::channelName(bool input, uint32_t channel) const {
  // Channels count from 1: channel 2 is port out_1 of the open stream, or ports[1] in the list
  // below. Channel 0 has no name.
  if (host_ != Host::JACK || channel == 0) return {};
  if (!input) {
    // While the stream is open, channel n is our port out_<n-1>: named
    // after the ports it is connected to (none: no name).
    std::string client;
    {
      // The guard covers just the reading of the client name, which is copied; the monitor, with a
      // lock of its own, is asked afterwards.
      std::lock_guard<std::recursive_mutex> g(streamGuard_);
      const char* own = nullptr;
      if (stream_ && PaJack_GetClientName(&own) == paNoError && own) client = own;
    }
    std::vector<std::string> connected;
    if (!client.empty() && jack_.portConnections(client + ":out_" + std::to_string(channel - 1), connected)) {
      std::string joined;
      for (const std::string& p : connected) joined += (joined.empty() ? "" : ", ") + p;
      return joined;
    }
  }
  // Else the device client's port the channel is wired to when the stream
  // opens: a device captures from its client's output ports and plays into
  // its input ports.
  const std::vector<std::string> ports = jack_.clientPortNames(name(), input);
  return channel <= ports.size() ? ports[channel - 1] : std::string();
}

std::vector<double> PortAudioDevice::availableSampleRates() const {
  if (host_ == Host::JACK) {
    // A JACK client cannot choose its rate, so the nominal one is the sole choice, and the list is
    // empty before it is known.
    const double r = nominalSampleRate();
    return r > 0 ? std::vector<double>{r} : std::vector<double>{};
  }
  std::lock_guard<std::mutex> g(infoGuard_);
  return info_.rates;
}

uint32_t PortAudioDevice::latency(bool input) const {
  std::lock_guard<std::mutex> g(infoGuard_);
  const double seconds = input ? info_.inputLatency : info_.outputLatency;
  // Seconds to frames, rounded: 0.01 s at 48000 is 480.
  return static_cast<uint32_t>(std::lround(seconds * nominalSampleRate()));
}

OSStatus PortAudioDevice::applyBufferFrameSize(uint32_t frames) {
  if (host_ == Host::JACK) {
    // The server has to accept the period first; if it refuses, the stored size stays as it was.
    if (OSStatus err = jack_.setBufferSize(frames)) return err;
  }
  storeBufferFrameSize(frames);
  return 0;
}

namespace {
int streamCallback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                   PaStreamCallbackFlags, void* userData) {
  static_cast<PortAudioDevice*>(userData)->serveCycle(static_cast<const float*>(input), static_cast<float*>(output),
                                                      static_cast<uint32_t>(frames));
  return paContinue;
}
}  // namespace

// A direction the stream was not opened with arrives as null and is served with 0 channels. The
// counts are those fixed at opening, so the I/O thread needs no lock for them.
void PortAudioDevice::serveCycle(const float* input, float* output, uint32_t frames) noexcept {
  runCycle(input, input ? streamInChannels_ : 0, output, output ? streamOutChannels_ : 0, frames, AudioHostTime::now());
}

OSStatus PortAudioDevice::openAndStartStream() {
  if (stream_) return 0;
  Info info;
  {
    std::lock_guard<std::mutex> g(infoGuard_);
    info = info_;
  }
  if (info.index < 0) return kAudioHardwareBadDeviceError;
  const double rate = nominalSampleRate();
  const uint32_t frames = bufferFrameSize();
  PaStreamParameters in{};
  PaStreamParameters out{};
  in.device = out.device = info.index;
  in.sampleFormat = out.sampleFormat = paFloat32;
  in.channelCount = static_cast<int>(info.inputChannels);
  out.channelCount = static_cast<int>(info.outputChannels);
  // ALSA wants room for two periods; JACK's latency is the server's.
  const double periods = static_cast<double>(frames) * 2.0 / rate;
  // For 512 frames at 48000 the lower limit is 1024 / 48000, about 21.3 ms; a device that reports
  // 10 ms is raised to that.
  in.suggestedLatency = host_ == Host::JACK ? info.inputLatency : std::max(info.inputLatency, periods);
  out.suggestedLatency = host_ == Host::JACK ? info.outputLatency : std::max(info.outputLatency, periods);
  // Unspecified lets PortAudio hand over the server's own period without regrouping frames.
  const unsigned long perBuffer = host_ == Host::JACK ? paFramesPerBufferUnspecified : frames;
  // Set before the stream starts, because the callback may run before Pa_StartStream() returns.
  streamInChannels_ = info.inputChannels;
  streamOutChannels_ = info.outputChannels;
  PaStream* s = nullptr;
  // Noted before opening, for stopAndCloseStream() to tell whether the same server is still there.
  streamServer_ = JackServerMonitor::socketInode();
  PaError err = Pa_OpenStream(&s, info.inputChannels ? &in : nullptr, info.outputChannels ? &out : nullptr, rate,
                              perBuffer, paClipOff | paDitherOff, &streamCallback, this);
  if (err != paNoError) return kAudioDeviceUnsupportedFormatError;
  err = Pa_StartStream(s);
  if (err != paNoError) {
    // The stream is open though not started, so it has to be closed. stream_ is set after both
    // steps succeed, so a failed attempt can simply be repeated.
    Pa_CloseStream(s);
    return kAudioHardwareUnspecifiedError;
  }
  stream_ = s;
  return 0;
}

void PortAudioDevice::stopAndCloseStream() {
  if (!stream_) return;
  PaStream* s = static_cast<PaStream*>(stream_);
  // Cleared before the early return below, so an abandoned stream counts as closed and a new one
  // can be opened.
  stream_ = nullptr;
  // A stream whose JACK server went away (or was replaced by one of the same
  // name) never acknowledges a stop and aborts in closing: it is abandoned.
  if (host_ == Host::JACK && !jack_.serverIs(streamServer_)) return;
  Pa_StopStream(s);
  Pa_CloseStream(s);
}

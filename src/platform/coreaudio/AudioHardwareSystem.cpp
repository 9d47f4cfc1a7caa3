/*
 * Keeps the list of audio devices in step with the machine and tells listeners when it changes.
 * One thread runs posted functions and, every 250 ms or so, compares a fingerprint of the sound
 * cards and the JACK server with the last one; a difference leads to rescanLocked(). That closes
 * the PortAudio streams, starts a new PortAudio session where it can, matches the devices found to
 * the old objects by UID, publishes the list and reopens the streams. libraryGuard_ covers
 * sessions and streams, listGuard_ the published list and defaults, and queueGuard_ the queue.
 */
#include "platform/coreaudio/AudioHardwareSystem.h"

#include <pa_jack.h>
#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

#include "platform/coreaudio/NullAudioDevice.h"
#include "platform/coreaudio/PortAudioDevice.h"

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(250);
constexpr double kStandardRates[] = {22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};

// Tests the output side where there is one, else the input, with at most two channels: a device
// with 4 inputs and no outputs is asked about 2 input channels. The device's own default rate is
// added untested if the table lacks it, hence the sort at the end.
std::vector<double> probeRates(int index, const PaDeviceInfo& info) {
  PaStreamParameters p{};
  p.device = index;
  p.sampleFormat = paFloat32;
  const bool output = info.maxOutputChannels > 0;
  p.channelCount = std::min(2, output ? info.maxOutputChannels : info.maxInputChannels);
  p.suggestedLatency = output ? info.defaultLowOutputLatency : info.defaultLowInputLatency;
  std::vector<double> rates;
  for (double r : kStandardRates)
    if (Pa_IsFormatSupported(output ? nullptr : &p, output ? &p : nullptr, r) == paFormatIsSupported)
      rates.push_back(r);
  if (info.defaultSampleRate > 0 && std::find(rates.begin(), rates.end(), info.defaultSampleRate) == rates.end())
    rates.push_back(info.defaultSampleRate);
  std::sort(rates.begin(), rates.end());
  return rates;
}
}  // namespace

AudioHardwareSystem& AudioHardwareSystem::shared() {
  static AudioHardwareSystem system;
  return system;
}

AudioHardwareSystem::AudioHardwareSystem() {
  // Must be in the list before the first scan, because rescanLocked() carries old.front() over as
  // the null device.
  devices_.push_back(std::make_shared<NullAudioDevice>());
  ids_["BrevaneNullAudioDevice"] = kAudioNullDeviceID;
  {
    std::lock_guard<std::recursive_mutex> g(libraryGuard_);
    jack_.poll();
    lastFingerprint_ = fingerprint();
    rescanLocked();
  }
  // Started last, when the list and the fingerprint are ready; notices posted by the first scan
  // wait in the queue until then.
  thread_ = std::thread([this] { threadMain(); });
}

AudioHardwareSystem::~AudioHardwareSystem() {
  {
    std::lock_guard<std::mutex> g(queueGuard_);
    quit_ = true;
  }
  queueCond_.notify_all();
  // Joined before libraryGuard_ is taken, since the thread may need that lock to finish its poll.
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::recursive_mutex> g(libraryGuard_);
  std::vector<std::shared_ptr<AudioHardwareDevice>> all;
  {
    std::lock_guard<std::mutex> lg(listGuard_);
    all.swap(devices_);
  }
  // Streams have to be closed before Pa_Terminate() ends the session they belong to.
  for (auto& d : all) d->markGone();
  all.clear();
  // A session that had JACK is left unended if its server is gone, for the reason given in
  // rescanLocked().
  if (paReady_ && !(paSessionHadJack_ && !jack_.serverIs(paSessionServer_))) Pa_Terminate();
  paReady_ = false;
  jack_.close();
}

std::vector<AudioObjectID> AudioHardwareSystem::deviceIDs() const {
  std::lock_guard<std::mutex> g(listGuard_);
  std::vector<AudioObjectID> ids;
  for (const auto& d : devices_) ids.push_back(d->objectID());
  return ids;
}

std::vector<std::shared_ptr<AudioHardwareDevice>> AudioHardwareSystem::devices() const {
  std::lock_guard<std::mutex> g(listGuard_);
  // Returns a copy, so callers can loop over it without holding listGuard_ while a re-scan
  // replaces the list.
  return devices_;
}

std::shared_ptr<AudioHardwareDevice> AudioHardwareSystem::device(AudioObjectID objectID) const {
  std::lock_guard<std::mutex> g(listGuard_);
  for (const auto& d : devices_)
    if (d->objectID() == objectID) return d;
  return nullptr;
}

AudioObjectID AudioHardwareSystem::defaultDevice(bool input) const {
  std::lock_guard<std::mutex> g(listGuard_);
  return input ? defaultInput_ : defaultOutput_;
}

OSStatus AudioHardwareSystem::addPropertyListener(const AudioObjectPropertyAddress& address,
                                                  AudioObjectPropertyListenerProc proc, void* clientData) {
  return listeners_.add(address, proc, clientData);
}

OSStatus AudioHardwareSystem::removePropertyListener(const AudioObjectPropertyAddress& address,
                                                     AudioObjectPropertyListenerProc proc, void* clientData) {
  return listeners_.remove(address, proc, clientData);
}

void AudioHardwareSystem::deliverDevicesChanged() {
  listeners_.deliver(kAudioObjectSystemObject, kAudioHardwarePropertyDevices);
}

void AudioHardwareSystem::post(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> g(queueGuard_);
    queue_.push_back(std::move(fn));
  }
  queueCond_.notify_all();
}

void AudioHardwareSystem::flushNotifications() {
  // On the notification thread the wait would block the very thread that has to run the posted
  // function.
  if (std::this_thread::get_id() == thread_.get_id()) return;
  // Shared with the posted function, because the wait gives up after ten seconds and the function
  // may run after this call has returned.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> f = done->get_future();
  post([done] { done->set_value(); });
  f.wait_for(std::chrono::seconds(10));
}

void AudioHardwareSystem::rescan() {
  std::lock_guard<std::recursive_mutex> g(libraryGuard_);
  jack_.poll();
  // Recorded here so that the next poll doesn't re-scan again for the same change.
  lastFingerprint_ = fingerprint();
  rescanLocked();
}

// The card list as text, then the JACK state, so a card that comes or goes, a server that starts
// or stops, or a new server rate each alter the string. Without the cards file, the JACK part
// stands alone.
std::string AudioHardwareSystem::fingerprint() {
  std::ostringstream fp;
  std::ifstream cards("/proc/asound/cards");
  if (cards) fp << cards.rdbuf();
  fp << "|jack:" << jack_.connected() << ':' << jack_.sampleRate();
  return fp.str();
}

// Entries are never removed, so a device that is unplugged and comes back gets its former ID.
// Called with libraryGuard_ held.
AudioObjectID AudioHardwareSystem::idForUID(const std::string& uid) {
  auto it = ids_.find(uid);
  if (it != ids_.end()) return it->second;
  const AudioObjectID id = nextID_++;
  ids_[uid] = id;
  return id;
}

// Needs libraryGuard_ held. Streams are suspended first because ending a PortAudio session
// invalidates them; the null device isn't part of the session and runs on.
void AudioHardwareSystem::rescanLocked() {
  std::vector<std::shared_ptr<AudioHardwareDevice>> old = devices();
  std::vector<std::shared_ptr<AudioHardwareDevice>> suspended;
  for (auto& d : old)
    if (dynamic_cast<PortAudioDevice*>(d.get()) && d->suspendStream()) suspended.push_back(d);

  // PortAudio only enumerates at initialisation, so a new list needs a new
  // session. A session whose JACK server went away cannot be ended (PortAudio
  // aborts closing its dead client): it is kept, and its JACK devices dropped.
  const bool jackLost = paSessionHadJack_ && !jack_.serverIs(paSessionServer_);
  if (paReady_ && !jackLost) {
    Pa_Terminate();
    paReady_ = false;
  }
  if (!paReady_) {
    // libjack keeps one table of client wake-ups per process, and a client
    // that opens while another client of the server closes can keep the
    // closed client's entry; the next client of this process given that
    // client's number then waits on it for ever (PortAudio's stream open
    // with it, the server's cycle too). The table starts afresh once no
    // client of this process is open, so PortAudio's client, the only one
    // that runs cycles, opens alone; the control client follows it.
    const bool reopenControl = jack_.serverStillThere();
    if (reopenControl) jack_.close();
    PaJack_SetClientName("brevane");
    paSessionServer_ = JackServerMonitor::socketInode();
    paReady_ = Pa_Initialize() == paNoError;
    if (reopenControl) jack_.poll();
    // Remembered for the next re-scan, where it decides whether a vanished server forbids ending
    // this session.
    paSessionHadJack_ = paReady_ && jack_.connected();
  }

  std::vector<std::shared_ptr<AudioHardwareDevice>> fresh;
  fresh.push_back(old.front());  // the null device
  std::vector<std::shared_ptr<AudioHardwareDevice>> rateChanged;
  AudioObjectID defIn = 0, defOut = 0;
  AudioObjectID jackIn = 0, jackOut = 0;
  const int count = paReady_ ? Pa_GetDeviceCount() : 0;
  std::map<std::string, int> seen;
  for (int i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (!info) continue;
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    if (!api || (api->type != paALSA && api->type != paJACK)) continue;
    const bool jack = api->type == paJACK;
    // A kept session still lists the JACK devices of its lost server; this leaves them out.
    if (jack && !jack_.connected()) continue;
    std::string uid = std::string(jack ? "JACK:" : "ALSA:") + info->name;
    // Equal names are told apart by order: two ALSA devices called "USB" become "ALSA:USB" and
    // "ALSA:USB #2".
    if (int n = ++seen[uid]; n > 1) uid += " #" + std::to_string(n);
    PortAudioDevice::Info di;
    di.index = i;
    di.name = info->name;
    di.inputChannels = static_cast<uint32_t>(std::max(0, info->maxInputChannels));
    di.outputChannels = static_cast<uint32_t>(std::max(0, info->maxOutputChannels));
    di.defaultRate = info->defaultSampleRate;
    di.rates = jack ? std::vector<double>{info->defaultSampleRate} : probeRates(i, *info);
    di.inputLatency = info->defaultLowInputLatency;
    di.outputLatency = info->defaultLowOutputLatency;
    std::shared_ptr<AudioHardwareDevice> dev;
    // Reusing the object keeps its ID, callbacks and listeners across the re-scan. A device marked
    // gone isn't revived; a new object takes its place.
    for (auto& d : old)
      if (d->uid() == uid && d->isAlive()) dev = d;
    if (!dev) {
      dev = std::make_shared<PortAudioDevice>(
          idForUID(uid), jack ? PortAudioDevice::Host::JACK : PortAudioDevice::Host::ALSA, uid, libraryGuard_, jack_);
    }
    // PortAudio's indices hold for one session, so a kept device needs the new one as well.
    if (static_cast<PortAudioDevice*>(dev.get())->rebind(di)) rateChanged.push_back(dev);
    fresh.push_back(dev);
    const bool isDefaultOut = i == api->defaultOutputDevice && di.outputChannels > 0;
    const bool isDefaultIn = i == api->defaultInputDevice && di.inputChannels > 0;
    if (jack) {
      if (isDefaultOut && !jackOut) jackOut = dev->objectID();
      if (isDefaultIn && !jackIn) jackIn = dev->objectID();
    } else {
      if (isDefaultOut && !defOut) defOut = dev->objectID();
      if (isDefaultIn && !defIn) defIn = dev->objectID();
    }
  }
  // JACK wins for each direction by itself: with a JACK output but no JACK input, the input
  // default stays with ALSA. 0 means none found and becomes the null device below.
  if (jackOut) defOut = jackOut;
  if (jackIn) defIn = jackIn;

  // The size alone would miss one device replacing another, so the loop also looks for old devices
  // that are absent from the new list.
  bool listChanged = fresh.size() != old.size();
  for (auto& d : old) {
    if (std::find(fresh.begin(), fresh.end(), d) == fresh.end()) {
      d->markGone();
      listChanged = true;
    }
  }
  {
    std::lock_guard<std::mutex> g(listGuard_);
    devices_ = fresh;
    defaultOutput_ = defOut ? defOut : kAudioNullDeviceID;
    defaultInput_ = defIn ? defIn : kAudioNullDeviceID;
  }
  // Devices marked gone above stay closed, as resumeStream() checks isAlive(). The notices follow
  // the new list, so a listener that asks for the devices sees the change it is told about.
  for (auto& d : suspended) d->resumeStream();
  if (listChanged) post([this] { deliverDevicesChanged(); });
  for (auto& d : rateChanged) d->notifyPropertyChanged(kAudioDevicePropertyNominalSampleRate);
}

void AudioHardwareSystem::followJackPeriod() {
  // The PortAudio devices were given this same mutex as their streamGuard_, so suspendStream() and
  // resumeStream() lock it again; it has to be recursive.
  std::lock_guard<std::recursive_mutex> g(libraryGuard_);
  for (auto& d : devices()) {
    auto* pa = dynamic_cast<PortAudioDevice*>(d.get());
    if (!pa || pa->host() != PortAudioDevice::Host::JACK) continue;
    const bool running = pa->suspendStream();
    const bool changed = pa->followServerPeriod();
    if (running) pa->resumeStream();
    if (changed) pa->notifyPropertyChanged(kAudioDevicePropertyBufferFrameSize);
  }
}

void AudioHardwareSystem::threadMain() {
  auto nextPoll = std::chrono::steady_clock::now() + kPollInterval;
  std::unique_lock<std::mutex> lk(queueGuard_);
  while (!quit_) {
    queueCond_.wait_until(lk, nextPoll, [this] { return quit_ || !queue_.empty(); });
    while (!queue_.empty()) {
      std::function<void()> fn = std::move(queue_.front());
      queue_.pop_front();
      // Run unlocked, so that the function can itself call post() and other threads aren't held up
      // by a slow listener.
      lk.unlock();
      fn();
      lk.lock();
    }
    if (quit_) break;
    // Woken by work before the poll was due: wait again for the rest of the interval, so a busy
    // queue doesn't make polls more frequent.
    if (std::chrono::steady_clock::now() < nextPoll) continue;
    // Counted from now, so polls missed during a long callback aren't made up in a burst.
    nextPoll = std::chrono::steady_clock::now() + kPollInterval;
    lk.unlock();
    {
      std::lock_guard<std::recursive_mutex> g(libraryGuard_);
      jack_.poll();
      const std::string fp = fingerprint();
      if (fp != lastFingerprint_) {
        lastFingerprint_ = fp;
        rescanLocked();
      }
    }
    // Only a period change that none of our own setters made.
    bool periodMoved = false;
    for (auto& d : devices()) {
      auto* pa = dynamic_cast<PortAudioDevice*>(d.get());
      // A server period of 0 is passed over. If the server reports 256 and a JACK device still
      // holds 512, the period has moved.
      if (pa && pa->host() == PortAudioDevice::Host::JACK && jack_.bufferSize() &&
          jack_.bufferSize() != pa->bufferFrameSize())
        periodMoved = true;
    }
    if (periodMoved) followJackPeriod();
    lk.lock();
  }
}

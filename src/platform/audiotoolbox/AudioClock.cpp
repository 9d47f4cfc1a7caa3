/*
 * Keeps the position as an anchor: a steady-clock instant with the seconds, beats and tempo that
 * held then. Readers extrapolate from it, and each change first computes the present position with
 * now(), edits it and publishes it as the new anchor, so the position runs on without a jump. A
 * sequence counter lets readers detect a half-written anchor without a lock. The MIDI tick thread
 * exists only while the clock runs with destinations. destGuard_ covers its thread handle, stop
 * flag and ports.
 */
#include "platform/audiotoolbox/AudioClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/coremidi/MIDIPacket.h"
#include "platform/coremidi/MidiServices.h"

namespace {

int64_t steadyNanos() noexcept {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// The comparison is also false for NaN, so that too falls back to 48000.
AudioClock::AudioClock(double sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000.0) {
  nanos_.store(steadyNanos(), std::memory_order_relaxed);
}

AudioClock::~AudioClock() {
  // The ticker sends through ports made from the client, so it must be gone before the client is
  // disposed.
  stopTicker();
  std::lock_guard<std::mutex> g(destGuard_);
  if (midiClient_) MidiServices::disposeClient(midiClient_);
}

OSStatus AudioClock::setSyncMode(uint32_t mode) {
  return mode == kAudioClockSyncMode_Internal ? 0 : kAudioClockUnsupportedErr;
}

// Retries until the counter is even and unchanged around the reads. If it was 6 before them and is
// 8 after, a publish came between and the copy is dropped.
AudioClock::Anchor AudioClock::anchor() const noexcept {
  Anchor a{};
  for (;;) {
    const uint32_t s1 = seq_.load(std::memory_order_acquire);
    if (s1 & 1u) continue;
    // Acquire loads: a reader that sees any new field also sees the counter move.
    a.nanos = nanos_.load(std::memory_order_acquire);
    a.seconds = seconds_.load(std::memory_order_acquire);
    a.beats = beats_.load(std::memory_order_acquire);
    a.tempo = tempo_.load(std::memory_order_acquire);
    a.running = running_.load(std::memory_order_acquire);
    if (seq_.load(std::memory_order_acquire) == s1) return a;
  }
}

AudioClock::Anchor AudioClock::now(int64_t* nanosOut) const noexcept {
  Anchor a = anchor();
  const int64_t t = steadyNanos();
  if (nanosOut) *nanosOut = t;
  if (a.running) {
    const double elapsed = static_cast<double>(t - a.nanos) * 1e-9;
    a.seconds += elapsed;
    // Half a second at 120 bpm adds 0.5 × 120 / 60 = 1 beat.
    a.beats += elapsed * a.tempo / 60.0;
  }
  // Re-dating the copy makes it fit to publish as it is; with the old time the elapsed part would
  // be counted twice.
  a.nanos = t;
  return a;
}

// Works for one writer at a time: two overlapping calls could start from the same count and leave
// a mixed anchor looking complete.
void AudioClock::publish(const Anchor& a) noexcept {
  const uint32_t s = seq_.load(std::memory_order_relaxed);
  seq_.store(s + 1, std::memory_order_relaxed);
  // Release stores keep the odd counter ahead of every field.
  nanos_.store(a.nanos, std::memory_order_release);
  seconds_.store(a.seconds, std::memory_order_release);
  beats_.store(a.beats, std::memory_order_release);
  tempo_.store(a.tempo, std::memory_order_release);
  running_.store(a.running, std::memory_order_release);
  seq_.store(s + 2, std::memory_order_release);
}

OSStatus AudioClock::start() {
  if (isRunning()) return 0;
  // While stopped, now() only moves the time forward, so the pause adds nothing to the position.
  Anchor a = now();
  a.running = true;
  publish(a);
  startTickerIfNeeded();
  return 0;
}

OSStatus AudioClock::stop() {
  if (!isRunning()) return 0;
  stopTicker();
  // Taken while running is still true, so the time since the last anchor is included.
  Anchor a = now();
  a.running = false;
  publish(a);
  return 0;
}

OSStatus AudioClock::setCurrentTempo(double bpm) {
  // Written as a negation so that NaN is refused as well. The tempo stays positive, which the
  // divisions by it rely on.
  if (!(bpm > 0.0) || !std::isfinite(bpm)) return kStatusParamErr;
  Anchor a = now();
  a.tempo = bpm;
  publish(a);
  tickWake_.notify_all();
  return 0;
}

double AudioClock::currentTempo() const noexcept { return tempo_.load(std::memory_order_acquire); }

OSStatus AudioClock::setCurrentTime(const AudioClockTime& time) {
  Anchor a = now();
  switch (time.format) {
    case kAudioClockTimeFormat_Seconds:
      a.seconds = time.value;
      // Treats the current tempo as if it had held since zero: 10 seconds at 120 bpm becomes beat
      // 20, whatever tempi came before.
      a.beats = time.value * a.tempo / 60.0;
      break;
    case kAudioClockTimeFormat_Samples:
      a.seconds = time.value / sampleRate_;
      a.beats = a.seconds * a.tempo / 60.0;
      break;
    case kAudioClockTimeFormat_Beats:
      a.beats = time.value;
      a.seconds = time.value * 60.0 / a.tempo;
      break;
    default: return kAudioClockUnsupportedErr;
  }
  publish(a);
  tickWake_.notify_all();
  return 0;
}

OSStatus AudioClock::getCurrentTime(uint32_t format, AudioClockTime* out) const noexcept {
  if (!out) return kStatusParamErr;
  const Anchor a = now();
  switch (format) {
    case kAudioClockTimeFormat_Seconds: out->value = a.seconds; break;
    case kAudioClockTimeFormat_Samples: out->value = a.seconds * sampleRate_; break;
    case kAudioClockTimeFormat_Beats: out->value = a.beats; break;
    default: return kAudioClockUnsupportedErr;
  }
  out->format = format;
  out->reserved = 0;
  return 0;
}

OSStatus AudioClock::setMIDIClockDestinations(const std::vector<uint32_t>& destinations) {
  // Joined before the lock is taken, since stopTicker() locks destGuard_ itself.
  stopTicker();
  std::unique_lock<std::mutex> g(destGuard_);
  for (uint32_t p : ports_) MidiServices::disposePort(p);
  ports_.clear();
  destinations_.clear();
  OSStatus result = 0;
  if (!destinations.empty() && !midiClient_)
    result = MidiServices::createClient("brev-midi-clock", nullptr, nullptr, &midiClient_);
  if (result == 0) {
    for (uint32_t d : destinations) {
      MIDIPortRef port = 0;
      result = MidiServices::createOutputPort(midiClient_, "clock-" + std::to_string(ports_.size()), &port);
      // Destinations connected before the failure stay in use, and the ticker still starts for
      // them while the error is returned.
      if (result != 0) break;
      ports_.push_back(port);
      destinations_.push_back(d);
    }
  }
  // startTickerIfNeeded() takes the same non-recursive mutex, so holding it here would deadlock.
  g.unlock();
  startTickerIfNeeded();
  return result;
}

std::vector<uint32_t> AudioClock::midiClockDestinations() const {
  std::lock_guard<std::mutex> g(destGuard_);
  return destinations_;
}

void AudioClock::startTickerIfNeeded() {
  std::lock_guard<std::mutex> g(destGuard_);
  if (ticker_.joinable() || destinations_.empty() || !isRunning()) return;
  tickStop_ = false;
  ticker_ = std::thread([this] { tickLoop(); });
}

void AudioClock::stopTicker() {
  std::thread t;
  {
    std::lock_guard<std::mutex> g(destGuard_);
    tickStop_ = true;
    // The handle is moved out and joined without the lock: the loop needs destGuard_ to come out
    // of its wait and see the flag.
    t = std::move(ticker_);
  }
  tickWake_.notify_all();
  if (t.joinable()) t.join();
}

void AudioClock::tickLoop() {
  // Tick k falls on beat k / 24; ticks already passed when the loop starts
  // are not sent.
  auto lastTick = static_cast<int64_t>(std::floor(now().beats * 24.0));
  std::unique_lock<std::mutex> g(destGuard_);
  while (!tickStop_) {
    const Anchor a = now();
    const auto due = static_cast<int64_t>(std::floor(a.beats * 24.0));
    // Without this, ticks would stay silent until the old position was reached again.
    if (due < lastTick) lastTick = due;  // the position moved back
    // Sends each tick that fell due since the last pass, so a late wake-up delays ticks but drops
    // none.
    for (; lastTick < due; ++lastTick) {
      alignas(8) uint8_t buffer[64];
      auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
      const uint8_t tick = 0xF8;
      MIDIPacket* first = MIDIPacketListInit(list, sizeof buffer);
      MIDIPacketListAdd(list, sizeof buffer, first, 0, 1, &tick);
      for (size_t i = 0; i < ports_.size(); ++i) MidiServices::send(ports_[i], destinations_[i], list, sizeof buffer);
    }
    // Wake at the next tick (bounded, so a tempo change is seen soon).
    const double toNext = ((static_cast<double>(lastTick) + 1.0) / 24.0 - a.beats) * 60.0 / a.tempo;
    // At beat 2.51 and 120 bpm the next tick, 61, is about 16 ms away, so the wait is cut to 5 ms.
    // The 0.2 ms floor keeps the loop from spinning. Waiting also releases destGuard_ for
    // stopTicker().
    const auto wait = std::chrono::microseconds(static_cast<int64_t>(std::clamp(toNext, 0.0002, 0.005) * 1e6));
    tickWake_.wait_for(g, wait);
  }
}

// The engine on a JACK dummy server of its own at 64 frames: 32 stereo
// sources on the main bus for 30 s (BREV_BENCH_SECONDS to change), in blocks
// of 5 s rotated with as many blocks of a plain JACK client of the same
// process computing the same 32 tones and their sum, and as many of both
// idle. Reports the distribution of the driver's cycle time with the sources
// on against the period, and the server's xruns per minute in each kind of
// block, told apart by the server's own reports: its thread woken late, or a
// client not finished within the period (most often not even started: its
// real-time thread was not woken in time, whatever it does in a cycle).
// Goal: 99.9th percentile under a quarter of the period; no more xruns with
// the engine running than with the plain client doing the same work, beyond
// the spread of a count.
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <jack/jack.h>

#include "../tests/support/JackTestServer.h"
#include "PairedTiming.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioGenerator.h"
#include "engine/XAudioOutputManager.h"
#include "platform/coreaudio/AudioHardwareDevice.h"
#include "platform/coreaudio/AudioHardwareSystem.h"

namespace {

constexpr uint32_t kPeriod = 64;
constexpr double kRate = 48000.0;
constexpr int kSources = 32;

float toneSample(double step, uint64_t frame) {
  return 0.02f * static_cast<float>(std::sin(2.0 * M_PI * step * static_cast<double>(frame)));
}

class Tone : public XAudioGenerator {
public:
  explicit Tone(double frequency) : XAudioGenerator(2), step_(frequency / kRate) {}
  using XAudioGenerator::fillOutputAudioBuffers;
  uint32_t fillOutputAudioBuffers(uint64_t pos, uint32_t frames, float rate) override {
    return fillOutputAudioBuffersFromGiver(pos, frames, rate);
  }
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t pos, bool) override {
    for (uint32_t i = 0; i < frames; ++i) {
      const float v = toneSample(step_, pos + i);
      for (uint32_t c = 0; c < ch; ++c) b[c][i] = v;
    }
    setXSampleGiverLastNumOfFramesIGot(frames);
    return frames;
  }

private:
  double step_;
};

struct Timing {
  XAudioDriver* driver = nullptr;
  std::vector<double> micros;
  std::atomic<size_t> used{0};
  std::atomic<bool> timed{false};  // only the cycles with the sources on

  void record(std::chrono::steady_clock::time_point t0, std::chrono::steady_clock::time_point t1) {
    const size_t at = used.load(std::memory_order_relaxed);
    if (timed.load(std::memory_order_acquire) && at < micros.size()) {
      micros[at] = std::chrono::duration<double, std::micro>(t1 - t0).count();
      used.store(at + 1, std::memory_order_release);
    }
  }
};

// A plain JACK client: the 32 tones and their sum straight into its two
// ports, without the engine. It stays active throughout, its ports zeroed
// while it is off, as the engine's client does when idle.
class PlainPeer {
public:
  static constexpr const char* kName = "plain-peer";

  bool open() {
    client_ = jack_client_open(kName, JackNoStartServer, nullptr);
    if (!client_) return false;
    for (int c = 0; c < 2; ++c) {
      const std::string port = "out_" + std::to_string(c);
      ports_[c] = jack_port_register(client_, port.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
      if (!ports_[c]) return false;
    }
    for (int i = 0; i < kSources; ++i) steps_[i] = 110.0 * (i + 1) / kRate;
    jack_set_process_callback(client_, &PlainPeer::process, this);
    if (jack_activate(client_) != 0) return false;
    // Where the engine's device plays: the server's playback ports.
    for (int c = 0; c < 2; ++c) {
      const std::string to = "system:playback_" + std::to_string(c + 1);
      jack_connect(client_, jack_port_name(ports_[c]), to.c_str());
    }
    return true;
  }
  void close() {
    if (client_) jack_client_close(client_);
    client_ = nullptr;
  }
  std::atomic<bool> on{false};
  Timing timing;

private:
  static int process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<PlainPeer*>(arg);
    const auto t0 = std::chrono::steady_clock::now();
    float* l = static_cast<float*>(jack_port_get_buffer(self->ports_[0], frames));
    float* r = static_cast<float*>(jack_port_get_buffer(self->ports_[1], frames));
    std::fill(l, l + frames, 0.0f);
    std::fill(r, r + frames, 0.0f);
    if (self->on.load(std::memory_order_acquire)) {
      for (int s = 0; s < kSources; ++s) {
        for (jack_nframes_t i = 0; i < frames; ++i) {
          const float v = toneSample(self->steps_[s], self->frame_ + i);
          l[i] += v;
          r[i] += v;
        }
      }
      self->frame_ += frames;
    }
    self->timing.record(t0, std::chrono::steady_clock::now());
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* ports_[2] = {nullptr, nullptr};
  double steps_[kSources] = {};
  uint64_t frame_ = 0;
};

// The server's xrun reports so far, by whose they are.
struct XrunReports {
  uint64_t serverLate = 0;  // its own thread woke after the cycle's deadline
  uint64_t engineLate = 0;  // our client not finished within the period
  uint64_t peerLate = 0;
  uint64_t other = 0;
  uint64_t notWoken = 0;  // of the clients' late cycles, those whose client never started

  static XrunReports read(const std::string& path) {
    XrunReports r;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      if (line.find("XRun") == std::string::npos) continue;
      if (line.find("state = Triggered") != std::string::npos) ++r.notWoken;
      if (line.find("JackTimedDriver") != std::string::npos)
        ++r.serverLate;
      else if (line.find(PlainPeer::kName) != std::string::npos)
        ++r.peerLate;
      else if (line.find("brevane") != std::string::npos)
        ++r.engineLate;
      else
        ++r.other;
    }
    return r;
  }
  XrunReports operator-(const XrunReports& o) const {
    return {serverLate - o.serverLate, engineLate - o.engineLate, peerLate - o.peerLate, other - o.other,
            notWoken - o.notWoken};
  }
  XrunReports& operator+=(const XrunReports& o) {
    serverLate += o.serverLate;
    engineLate += o.engineLate;
    peerLate += o.peerLate;
    other += o.other;
    notWoken += o.notWoken;
    return *this;
  }
};

std::vector<double> usedMicros(const Timing& t) {
  return {t.micros.begin(), t.micros.begin() + static_cast<long>(t.used.load())};
}

OSStatus timedProc(AudioObjectID device, const AudioTimeStamp* now, const AudioBufferList* in,
                   const AudioTimeStamp* inTime, AudioBufferList* out, const AudioTimeStamp* outTime, void* client) {
  auto* t = static_cast<Timing*>(client);
  const auto t0 = std::chrono::steady_clock::now();
  t->driver->fillIOAudioBuffers(device, now, in, inTime, out, outTime, static_cast<float>(kRate));
  t->record(t0, std::chrono::steady_clock::now());
  return 0;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1)));
  return v[i];
}

// The three kinds of block, each in every round, the order rotated by one
// every round.
enum class Block { Engine, Peer, Idle };
const char* blockName(Block b) { return b == Block::Engine ? "engine" : b == Block::Peer ? "plain peer" : "idle"; }

struct Tally {
  uint64_t xruns = 0;  // as the server's notices counted them
  XrunReports reports;
};

void printCycles(const char* who, const std::vector<double>& v, double seconds) {
  const double periodUs = kPeriod / kRate * 1e6;
  double mean = 0;
  for (double x : v) mean += x;
  mean = v.empty() ? 0 : mean / static_cast<double>(v.size());
  std::printf(
      "  %s: cycles %zu (expected about %.0f); cycle time us: mean %.1f  p50 %.1f  p99 %.1f  p99.9 %.1f  "
      "max %.1f  (period %.1f)\n",
      who, v.size(), seconds * kRate / kPeriod, mean, percentile(v, 0.5), percentile(v, 0.99), percentile(v, 0.999),
      percentile(v, 1.0), periodUs);
}

int run(double seconds, const std::string& messages) {
  if (XAudioDriver::createXAudioDriverStaticInstance() != 0) return 1;
  // The driver loads the stored settings when it is created.
  XAudioDriver::setDefaultAudioBufferSize(kPeriod);
  XAudioDriver::setAudioDriverUsesDefaultIODevices(true);
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  Ref<XAudioDevice> device;
  for (int attempt = 0; attempt < 20 && !device; ++attempt) {
    AudioHardwareSystem::shared().rescan();
    driver->doOpenDriver();
    Ref<XAudioDevice> out = driver->outputAudioDevice();
    if (out && out->deviceUID().rfind("JACK:", 0) == 0)
      device = out;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  if (!device || !device->hardwareDevice()) {
    std::fprintf(stderr, "the driver did not open the JACK device\n");
    return 1;
  }
  PlainPeer peer;
  if (!peer.open()) {
    std::fprintf(stderr, "the plain client could not join the server\n");
    peer.close();
    return 1;
  }

  auto bus = makeRef<XAudioOutputManager>(2, 8, 0);
  bus->signInAudioDriver();
  std::vector<Ref<Tone>> sources;
  for (int i = 0; i < kSources; ++i) {
    sources.push_back(makeRef<Tone>(110.0 * (i + 1)));
    sources.back()->addAudioOutputManager(bus);
  }

  // Our own callback around the driver's entry, so the cycle can be timed.
  Timing timing;
  timing.driver = driver.get();
  const size_t room = static_cast<size_t>(seconds * kRate / kPeriod * 1.5) + 1024;
  timing.micros.assign(room, 0.0);
  peer.timing.micros.assign(room, 0.0);
  AudioHardwareDevice& hw = *device->hardwareDevice();
  AudioDeviceIOProcID id = 0;
  if (hw.createIOProcID(&timedProc, &timing, id) != 0) {
    peer.close();
    return 1;
  }
  driver->setIsRunning(true);
  hw.start(id);
  // Leave the start-up (client activation, first cycles) out of the figures.
  for (int i = 0; i < 50; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  auto xrunCount = [] { return AudioHardwareSystem::shared().jackServer().xrunCount(); };
  auto runFor = [](double sec) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(sec);
    while (std::chrono::steady_clock::now() < end) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  constexpr double kBlock = 5;
  const int rounds = std::max(1, static_cast<int>(std::lround(seconds / kBlock)));
  Tally tally[3];
  uint64_t settling = 0;  // xruns in the changes between blocks, in no block
  for (int b = 0; b < 3 * rounds; ++b) {
    const Block kind = static_cast<Block>((b + b / 3) % 3);
    for (auto& s : sources) s->setIsON(kind == Block::Engine);
    peer.on.store(kind == Block::Peer, std::memory_order_release);
    uint64_t before = xrunCount();
    // A cycle or two to settle on the new state before it counts.
    runFor(0.1);
    settling += xrunCount() - before;
    timing.timed.store(kind == Block::Engine, std::memory_order_release);
    peer.timing.timed.store(kind == Block::Peer, std::memory_order_release);
    before = xrunCount();
    const XrunReports reportsBefore = XrunReports::read(messages);
    runFor(kBlock);
    timing.timed.store(false, std::memory_order_release);
    peer.timing.timed.store(false, std::memory_order_release);
    // The server writes its reports from a thread of its own, just after.
    runFor(0.05);
    const uint64_t n = xrunCount() - before;
    const XrunReports r = XrunReports::read(messages) - reportsBefore;
    Tally& t = tally[static_cast<int>(kind)];
    t.xruns += n;
    t.reports += r;
    std::printf("  block %d %s: xruns %llu (server late %llu, engine late %llu, peer late %llu)\n", b, blockName(kind),
                static_cast<unsigned long long>(n), static_cast<unsigned long long>(r.serverLate),
                static_cast<unsigned long long>(r.engineLate), static_cast<unsigned long long>(r.peerLate));
  }
  seconds = rounds * kBlock;
  hw.stop(id);
  driver->setIsRunning(false);
  hw.destroyIOProcID(id);
  peer.close();

  const std::vector<double> v = usedMicros(timing);
  const std::vector<double> pv = usedMicros(peer.timing);
  const double periodUs = kPeriod / kRate * 1e6;
  const double p999 = percentile(v, 0.999);
  std::printf("EngineOnJack: %d stereo sources, %u frames at %.0f Hz, %.0f s of each kind\n", kSources, kPeriod, kRate,
              seconds);
  printCycles("engine", v, seconds);
  printCycles("plain peer", pv, seconds);
  std::printf("  engine p99.9 / period = %.1f %% (goal < 25 %%)\n", 100.0 * p999 / periodUs);
  auto perMinute = [seconds](uint64_t n) { return 60.0 * static_cast<double>(n) / seconds; };
  for (Block k : {Block::Engine, Block::Peer, Block::Idle}) {
    const Tally& t = tally[static_cast<int>(k)];
    std::printf(
        "  %s blocks: xruns %llu (server late %llu, engine late %llu, peer late %llu, other %llu; clients not "
        "started %llu)\n",
        blockName(k), static_cast<unsigned long long>(t.xruns), static_cast<unsigned long long>(t.reports.serverLate),
        static_cast<unsigned long long>(t.reports.engineLate), static_cast<unsigned long long>(t.reports.peerLate),
        static_cast<unsigned long long>(t.reports.other), static_cast<unsigned long long>(t.reports.notWoken));
  }
  std::printf("  xruns between blocks (not counted): %llu\n", static_cast<unsigned long long>(settling));
  const uint64_t engine = tally[static_cast<int>(Block::Engine)].xruns;
  const uint64_t plain = tally[static_cast<int>(Block::Peer)].xruns;
  // The machine's late wake-ups come in bursts that land in any kind of
  // block: the engine's count may pass the peer's by three standard
  // deviations of a count, no more.
  const double allowed = static_cast<double>(plain) + 3.0 * std::sqrt(static_cast<double>(plain) + 1.0);
  std::printf("  xruns engine running %llu, plain peer running %llu (goal: at most %.1f)\n",
              static_cast<unsigned long long>(engine), static_cast<unsigned long long>(plain), allowed);
  const bool met = static_cast<double>(engine) <= allowed && p999 < 0.25 * periodUs;
  std::printf("  goal %s\n", met ? "met" : "NOT met");
  printRatio("cycle p99.9 of the period", p999 / periodUs);
  printRatio("xruns per minute engine running", perMinute(engine));
  printRatio("xruns per minute plain peer running", perMinute(plain));
  printRatio("xruns per minute idle", perMinute(tally[static_cast<int>(Block::Idle)].xruns));

  for (auto& s : sources) s->dispose();
  bus->dispose();
  XAudioDriver::disposeXAudioDriverStaticInstance();
  return met ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Never the user's own settings.
  const std::string home = "/tmp/brev-bench-home-" + std::to_string(getpid());
  const bool ownHome = std::getenv("BREV_HOME") == nullptr;
  if (ownHome) setenv("BREV_HOME", home.c_str(), 1);
  double seconds = 30;
  if (const char* s = std::getenv("BREV_BENCH_SECONDS")) seconds = std::max(1.0, std::atof(s));
  const std::string messages = "/tmp/brev-bench-jackd-" + std::to_string(getpid()) + ".log";
  int status = 1;
  {
    JackTestServer server(static_cast<int>(kRate), static_cast<int>(kPeriod), 0, 0, messages);
    if (server.up()) {
      QCoreApplication app(argc, argv);
      status = run(seconds, messages);
    } else {
      std::fprintf(stderr, "jackd with the dummy backend could not start\n");
    }
  }
  std::error_code ignored;
  std::filesystem::remove(messages, ignored);
  if (ownHome) std::filesystem::remove_all(home, ignored);
  return status;
}

// The engine on a JACK dummy server of its own at 64 frames: 32 stereo
// sources on the main bus for 30 s (BREV_BENCH_SECONDS to change), in blocks
// of 5 s alternated with as many blocks of the engine idle (its sources off).
// Reports the distribution of the driver's cycle time with the sources on
// against the period, and the server's xruns in both kinds of block: those
// while idle are the machine's.
// Goal: 99.9th percentile under a quarter of the period; no more xruns
// running than idle.
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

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

class Tone : public XAudioGenerator {
public:
  explicit Tone(double frequency) : XAudioGenerator(2), step_(frequency / kRate) {}
  using XAudioGenerator::fillOutputAudioBuffers;
  uint32_t fillOutputAudioBuffers(uint64_t pos, uint32_t frames, float rate) override {
    return fillOutputAudioBuffersFromGiver(pos, frames, rate);
  }
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t pos, bool) override {
    for (uint32_t i = 0; i < frames; ++i) {
      const float v = 0.02f * static_cast<float>(std::sin(2.0 * M_PI * step_ * static_cast<double>(pos + i)));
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
};

OSStatus timedProc(AudioObjectID device, const AudioTimeStamp* now, const AudioBufferList* in,
                   const AudioTimeStamp* inTime, AudioBufferList* out, const AudioTimeStamp* outTime, void* client) {
  auto* t = static_cast<Timing*>(client);
  const auto t0 = std::chrono::steady_clock::now();
  t->driver->fillIOAudioBuffers(device, now, in, inTime, out, outTime, static_cast<float>(kRate));
  const auto t1 = std::chrono::steady_clock::now();
  const size_t at = t->used.load(std::memory_order_relaxed);
  if (t->timed.load(std::memory_order_acquire) && at < t->micros.size()) {
    t->micros[at] = std::chrono::duration<double, std::micro>(t1 - t0).count();
    t->used.store(at + 1, std::memory_order_release);
  }
  return 0;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1)));
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  // Never the user's own settings.
  const std::string home = "/tmp/brev-bench-home-" + std::to_string(getpid());
  const bool ownHome = std::getenv("BREV_HOME") == nullptr;
  if (ownHome) setenv("BREV_HOME", home.c_str(), 1);
  double seconds = 30;
  if (const char* s = std::getenv("BREV_BENCH_SECONDS")) seconds = std::max(1.0, std::atof(s));
  JackTestServer server(static_cast<int>(kRate), static_cast<int>(kPeriod));
  if (!server.up()) {
    std::fprintf(stderr, "jackd with the dummy backend could not start\n");
    return 1;
  }
  QCoreApplication app(argc, argv);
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

  auto bus = makeRef<XAudioOutputManager>(2, 8, 0);
  bus->signInAudioDriver();
  std::vector<Ref<Tone>> sources;
  for (int i = 0; i < kSources; ++i) {
    sources.push_back(makeRef<Tone>(110.0 * (i + 1)));
    sources.back()->addAudioOutputManager(bus);
    sources.back()->setIsON(true);
  }

  // Our own callback around the driver's entry, so the cycle can be timed.
  Timing timing;
  timing.driver = driver.get();
  timing.micros.assign(static_cast<size_t>(seconds * kRate / kPeriod * 1.5) + 1024, 0.0);
  AudioHardwareDevice& hw = *device->hardwareDevice();
  AudioDeviceIOProcID id = 0;
  if (hw.createIOProcID(&timedProc, &timing, id) != 0) return 1;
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
  auto setSources = [&](bool on) {
    for (auto& s : sources) s->setIsON(on);
  };
  constexpr double kBlock = 5;
  const int blocks = std::max(1, static_cast<int>(std::lround(seconds / kBlock)));
  uint64_t xruns = 0, xrunsIdle = 0;
  timing.used.store(0, std::memory_order_release);
  for (int b = 0; b < 2 * blocks; ++b) {
    // Running, then idle; the order swapped every other pair.
    const bool running = ((b & 1) == 0) != (((b / 2) & 1) == 1);
    setSources(running);
    // A cycle or two to settle on the new state before it counts.
    runFor(0.1);
    timing.timed.store(running, std::memory_order_release);
    const uint64_t before = xrunCount();
    runFor(kBlock);
    timing.timed.store(false, std::memory_order_release);
    const uint64_t n = xrunCount() - before;
    (running ? xruns : xrunsIdle) += n;
    std::printf("  block %d %s: xruns %llu\n", b, running ? "running" : "idle", static_cast<unsigned long long>(n));
  }
  seconds = blocks * kBlock;
  hw.stop(id);
  driver->setIsRunning(false);
  hw.destroyIOProcID(id);

  std::vector<double> v(timing.micros.begin(), timing.micros.begin() + static_cast<long>(timing.used.load()));
  const double periodUs = kPeriod / kRate * 1e6;
  const double p999 = percentile(v, 0.999);
  double mean = 0;
  for (double x : v) mean += x;
  mean = v.empty() ? 0 : mean / static_cast<double>(v.size());
  std::printf("EngineOnJack: %d stereo sources, %u frames at %.0f Hz, %.0f s\n", kSources, kPeriod, kRate, seconds);
  std::printf("  cycles %zu (expected about %.0f)\n", v.size(), seconds * kRate / kPeriod);
  std::printf("  cycle time us: mean %.1f  p50 %.1f  p99 %.1f  p99.9 %.1f  max %.1f  (period %.1f)\n", mean,
              percentile(v, 0.5), percentile(v, 0.99), p999, percentile(v, 1.0), periodUs);
  std::printf("  p99.9 / period = %.1f %% (goal < 25 %%)\n", 100.0 * p999 / periodUs);
  size_t over = 0, worst = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] > 0.25 * periodUs) ++over;
    if (v[i] > v[worst]) worst = i;
  }
  std::printf("  cycles over a quarter period: %zu; longest at cycle %zu (%.1f s in)\n", over, worst,
              static_cast<double>(worst) * kPeriod / kRate);
  std::printf("  xruns running %llu, idle %llu in as long (goal: no more running than idle)\n",
              static_cast<unsigned long long>(xruns), static_cast<unsigned long long>(xrunsIdle));
  const bool met = xruns <= xrunsIdle && p999 < 0.25 * periodUs;
  std::printf("  goal %s\n", met ? "met" : "NOT met");
  printRatio("cycle p99.9 of the period", p999 / periodUs);
  printRatio("xruns per minute running", 60.0 * static_cast<double>(xruns) / seconds);
  printRatio("xruns per minute idle", 60.0 * static_cast<double>(xrunsIdle) / seconds);

  for (auto& s : sources) s->dispose();
  bus->dispose();
  XAudioDriver::disposeXAudioDriverStaticInstance();
  std::error_code ignored;
  if (ownHome) std::filesystem::remove_all(home, ignored);
  return met ? 0 : 2;
}

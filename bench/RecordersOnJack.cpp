// Eight stereo 24-bit input recorders on a JACK dummy server of its own at
// 64 frames, armed for 60 s in all (BREV_BENCH_SECONDS to change), in five
// rounds: the CPU time they add over the same recorders disarmed for as long
// just before or after, against jack_capture writing the sixteen capture
// ports of the same server for as long in the same round (the order swapped
// every other round); the median of the rounds' ratios, with the server's
// xruns in each phase. Goal: at most jack_capture's CPU time, no more xruns
// armed than disarmed.
#include <QCoreApplication>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/JackTestServer.h"
#include "PairedTiming.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "mixer/XAudioInputRecorder.h"
#include "platform/coreaudio/AudioHardwareSystem.h"

extern char** environ;

namespace {

constexpr uint32_t kPeriod = 64;
constexpr int kRate = 48000;
constexpr int kRecorders = 8;

double cpuSeconds(const rusage& u) {
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double selfCPU() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return cpuSeconds(u);
}

void run(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// jack_capture of the server's sixteen capture ports as 24-bit WAV; its CPU seconds.
double jackCaptureCPU(double seconds, const std::string& wav) {
  std::vector<std::string> args = {"jack_capture", "-d", std::to_string(int(seconds)), "-f", "wav", "-b", "24"};
  for (int p = 1; p <= 16; ++p) {
    args.push_back("-p");
    args.push_back("system:capture_" + std::to_string(p));
  }
  args.push_back(wav);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "jack_capture", &actions, nullptr, argv.data(), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage u{};
  while (wait4(pid, &status, WNOHANG, &u) == 0) run(0.1);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? cpuSeconds(u) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string home = "/tmp/brev-bench-home-" + std::to_string(getpid());
  const bool ownHome = std::getenv("BREV_HOME") == nullptr;
  if (ownHome) setenv("BREV_HOME", home.c_str(), 1);
  double seconds = 60;
  if (const char* s = std::getenv("BREV_BENCH_SECONDS")) seconds = std::max(2.0, std::atof(s));
  JackTestServer server(kRate, int(kPeriod), 16);
  if (!server.up()) {
    std::fprintf(stderr, "jackd with the dummy backend could not start\n");
    return 1;
  }
  QCoreApplication app(argc, argv);
  if (XAudioDriver::createXAudioDriverStaticInstance() != 0) return 1;
  XAudioDriver::setDefaultAudioBufferSize(kPeriod);
  XAudioDriver::setAudioDriverUsesDefaultIODevices(true);
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  bool onJack = false;
  for (int attempt = 0; attempt < 20 && !onJack; ++attempt) {
    AudioHardwareSystem::shared().rescan();
    driver->doOpenDriver();
    Ref<XAudioDevice> out = driver->outputAudioDevice();
    onJack = out && out->deviceUID().rfind("JACK:", 0) == 0;
    if (!onJack) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  if (!onJack) {
    std::fprintf(stderr, "the driver did not open the JACK device\n");
    return 1;
  }
  auto bus = makeRef<XAudioOutputManager>(2, 0, 0);
  bus->signInAudioDriver();
  std::vector<Ref<XAudioInputRecorder>> recorders;
  for (int i = 0; i < kRecorders; ++i) {
    Ref<XAudioInputRecorder> r = makeRef<XAudioInputRecorder>(2, 0);
    r->setMuted(true);
    r->addAudioOutputManager(bus);
    r->setIsON(true);
    r->doNewFile("Bench", 24, 1);
    r->doPlay(1);
    recorders.push_back(r);
  }
  driver->doStart();
  run(1.0);

  auto xrunCount = [] { return AudioHardwareSystem::shared().jackServer().xrunCount(); };
  constexpr int kRounds = 5;
  const double phase = std::max(2.0, std::round(seconds / kRounds));
  uint64_t frames = 0, xrunsArmed = 0, xrunsDisarmed = 0, xrunsPeer = 0;
  auto disarmedCPU = [&] {
    const uint64_t x = xrunCount();
    const double t0 = selfCPU();
    run(phase);
    xrunsDisarmed += xrunCount() - x;
    return selfCPU() - t0;
  };
  // Armed for the phase, the take closed on disk; a fresh take is made ready
  // after the clock stops.
  auto armedCPU = [&] {
    const uint64_t x = xrunCount();
    const double t0 = selfCPU();
    for (auto& r : recorders) r->setOnRecording(true);
    run(phase);
    for (auto& r : recorders) r->setOnRecording(false);
    const double cpu = selfCPU() - t0;
    xrunsArmed += xrunCount() - x;
    for (auto& r : recorders) {
      frames += r->recordedFrames();
      AudioStreamBasicDescription asbd = r->currentASBD();
      r->prepareNewRecording(false, "Bench", &asbd);
    }
    return cpu;
  };
  auto peerCPU = [&] {
    const uint64_t x = xrunCount();
    const double cpu = jackCaptureCPU(phase, home + "/capture.wav");
    xrunsPeer += xrunCount() - x;
    return cpu;
  };
  std::vector<double> ratios, added, peers;
  for (int k = 0; k < kRounds; ++k) {
    double a = 0, d = 0, p = 0;
    if (k & 1) {
      p = peerCPU();
      a = armedCPU();
      d = disarmedCPU();
    } else {
      d = disarmedCPU();
      a = armedCPU();
      p = peerCPU();
    }
    if (p <= 0) {
      std::fprintf(stderr, "jack_capture did not run\n");
      return 1;
    }
    added.push_back(a - d);
    peers.push_back(p);
    ratios.push_back((a - d) / p);
    std::printf("  round %d: disarmed %.3f s, armed %.3f s, added %.3f s, jack_capture %.3f s CPU\n", k, d, a, a - d,
                p);
  }
  driver->doStop();

  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double ratio = median(ratios);
  std::printf("RecordersOnJack: %d stereo 24-bit input recorders, %u frames at %d Hz, %d rounds of %.0f s\n",
              kRecorders, kPeriod, kRate, kRounds, phase);
  std::printf("  CPU s (medians): added %.3f  jack_capture of 16 ports %.3f\n", median(added), median(peers));
  std::printf("  frames recorded %llu (expected about %.0f)\n", static_cast<unsigned long long>(frames),
              kRecorders * kRounds * phase * kRate);
  // The server's xruns in each phase: those of the disarmed and jack_capture
  // phases are the machine's, not the recorders'.
  std::printf("  xruns armed %llu; disarmed %llu; during jack_capture %llu\n",
              static_cast<unsigned long long>(xrunsArmed), static_cast<unsigned long long>(xrunsDisarmed),
              static_cast<unsigned long long>(xrunsPeer));
  const bool met = ratio <= 1.0 && xrunsArmed <= xrunsDisarmed;
  std::printf("  added / jack_capture = %.2f (goal <= 1); goal %s\n", ratio, met ? "met" : "NOT met");
  printRatio("added CPU of jack_capture", ratio);
  printRatio("xruns per minute armed", 60.0 * double(xrunsArmed) / (kRounds * phase));
  printRatio("xruns per minute disarmed", 60.0 * double(xrunsDisarmed) / (kRounds * phase));

  for (auto& r : recorders) {
    AudioStreamBasicDescription asbd = r->currentASBD();
    r->prepareNewRecording(false, "Bench", &asbd);
    r->dispose();
  }
  bus->dispose();
  XAudioDriver::disposeXAudioDriverStaticInstance();
  std::error_code ignored;
  if (ownHome) std::filesystem::remove_all(home, ignored);
  return met ? 0 : 2;
}

/*
 * Checks the audio hardware layer against two kinds of device: the built-in null device, and a
 * JACK server that a test starts for itself. Device tests register an IO callback with a pointer
 * to a probe on the test's stack, start the device, let cycles run while the test thread waits,
 * then stop and read the probe. Probe fields read during a run are atomic because both sides touch
 * them. Listener tests call flushNotifications before they compare a count, so a notice still on
 * its way is not missed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "platform/coreaudio/AudioHardwareSystem.h"
#include "support/JackTestServer.h"

namespace {

// Set before the system object exists, so no server of the machine is seen.
void useNoJackServer() {
  // The process id keeps the name from matching a server that runs on the machine, and setenv's
  // last argument of 1 replaces a value already in the environment.
  const std::string name = "brev-none-" + std::to_string(getpid());
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
}

// A file that cannot be opened leaves the text empty and counts as no cards, just like ALSA's own
// "no soundcards" line.
bool machineHasSoundCards() {
  std::ifstream cards("/proc/asound/cards");
  std::stringstream s;
  s << cards.rdbuf();
  return !s.str().empty() && s.str().find("no soundcards") == std::string::npos;
}

// Counts frames, records whether the output came zeroed and the input silent,
// and dirties the output so the next cycle shows whether it was cleared.
struct CycleProbe {
  std::atomic<uint64_t> frames{0};
  std::atomic<uint64_t> cycles{0};
  std::atomic<bool> dirtyOutput{false};
  std::atomic<bool> noisyInput{false};
};

// Takes the frame count from each output buffer's size: 2048 bytes with two channels are 512
// floats, so 256 frames. With several buffers the last one's count is kept, and without output
// buffers the cycle adds no frames but is still counted.
OSStatus probeProc(AudioObjectID, const AudioTimeStamp*, const AudioBufferList* in, const AudioTimeStamp*,
                   AudioBufferList* out, const AudioTimeStamp*, void* client) {
  auto* p = static_cast<CycleProbe*>(client);
  uint32_t frames = 0;
  for (uint32_t b = 0; b < out->numberBuffers; ++b) {
    AudioBuffer& buf = out->buffers[b];
    auto* f = static_cast<float*>(buf.data);
    const uint32_t n = buf.dataByteSize / sizeof(float);
    frames = n / buf.numberChannels;
    for (uint32_t i = 0; i < n; ++i) {
      // The check has to come before the write on the next line, otherwise the probe would see its
      // own 0.25 and report every buffer as dirty.
      if (f[i] != 0.0f) p->dirtyOutput = true;
      f[i] = 0.25f;
    }
  }
  for (uint32_t b = 0; b < in->numberBuffers; ++b) {
    const auto* f = static_cast<const float*>(in->buffers[b].data);
    for (uint32_t i = 0; i < in->buffers[b].dataByteSize / sizeof(float); ++i)
      if (f[i] != 0.0f) p->noisyInput = true;
  }
  p->frames += frames;
  p->cycles += 1;
  return 0;
}

// Counts calls, not addresses: one call that carries several addresses adds one, and the selector
// of the last address stays.
struct ListenerCount {
  std::atomic<int> calls{0};
  std::atomic<uint32_t> selector{0};
};

OSStatus countListener(AudioObjectID, uint32_t n, const AudioObjectPropertyAddress* a, void* client) {
  auto* c = static_cast<ListenerCount*>(client);
  // The selector is stored before the count goes up, so whoever sees the new count also finds its
  // selector.
  for (uint32_t i = 0; i < n; ++i) c->selector = a[i].selector;
  c->calls += 1;
  return 0;
}

}  // namespace

TEST(NullAudioDevice, IsListedFirstAndIsTheDefaultWithoutOtherDevices) {
  useNoJackServer();
  AudioHardwareSystem& sys = AudioHardwareSystem::shared();
  const auto ids = sys.deviceIDs();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), kAudioNullDeviceID);
  auto null = sys.device(kAudioNullDeviceID);
  ASSERT_TRUE(null);
  EXPECT_EQ(null->channelCount(true), 2u);
  EXPECT_EQ(null->channelCount(false), 2u);
  EXPECT_FALSE(null->uid().empty());
  // An id that belongs to no device gives a null pointer, not the default device.
  EXPECT_EQ(sys.device(9999), nullptr);
  // The checks above hold on any machine. Those below need the null device to be the only one, so
  // they are skipped where sound cards exist.
  if (machineHasSoundCards()) GTEST_SKIP() << "this machine has sound cards: the default is one of them";
  EXPECT_EQ(ids.size(), 1u);
  EXPECT_EQ(sys.defaultDevice(false), kAudioNullDeviceID);
  EXPECT_EQ(sys.defaultDevice(true), kAudioNullDeviceID);
}

TEST(NullAudioDevice, RunsCyclesAtItsClockRateWithZeroedOutputAndSilentInput) {
  useNoJackServer();
  auto dev = AudioHardwareSystem::shared().device(kAudioNullDeviceID);
  ASSERT_TRUE(dev);
  // Rate and buffer size are fixed before the start because the frame counts expected below are
  // worked out from them.
  ASSERT_EQ(dev->setNominalSampleRate(48000.0), 0);
  ASSERT_EQ(dev->setBufferFrameSize(256), 0);
  CycleProbe probe;
  AudioDeviceIOProcID id = 0;
  ASSERT_EQ(dev->createIOProcID(&probeProc, &probe, id), 0);
  ASSERT_NE(id, 0u);
  // The clock starts before start() and is read after stop(), so the span includes the time both
  // calls take. That is one reason for the wide bounds: for exactly one second, between 38400 and
  // 52800 frames pass.
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(dev->start(id), 0);
  EXPECT_TRUE(dev->isRunning());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_EQ(dev->stop(id), 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_FALSE(dev->isRunning());
  // At 256 frames and 48000 Hz a cycle lasts about 5.3 ms, so a device still running would add
  // some nine cycles in the 50 ms that follow.
  const uint64_t afterStop = probe.frames.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(probe.frames.load(), afterStop) << "cycles after stop";
  const double expected = 48000.0 * seconds;
  EXPECT_GT(static_cast<double>(afterStop), expected * 0.8);
  EXPECT_LT(static_cast<double>(afterStop), expected * 1.1);
  // A cycle is delivered whole or not at all, so the total is a multiple of the buffer size even
  // though stop() comes at an arbitrary moment.
  EXPECT_EQ(afterStop % 256, 0u);
  EXPECT_FALSE(probe.dirtyOutput) << "the output was not cleared before a cycle";
  EXPECT_FALSE(probe.noisyInput);
  EXPECT_EQ(dev->destroyIOProcID(id), 0);
  // The id is spent after the first call; destroying it again must report an error.
  EXPECT_NE(dev->destroyIOProcID(id), 0);
}

TEST(NullAudioDevice, RefusesRatesAndSizesItDoesNotOfferAndTellsListenersOfRateChanges) {
  useNoJackServer();
  AudioHardwareSystem& sys = AudioHardwareSystem::shared();
  auto dev = sys.device(kAudioNullDeviceID);
  ASSERT_TRUE(dev);
  ListenerCount heard;
  const AudioObjectPropertyAddress nsrt{kAudioDevicePropertyNominalSampleRate, kAudioScopeGlobal, 0};
  ASSERT_EQ(dev->addPropertyListener(nsrt, &countListener, &heard), 0);

  const double before = dev->nominalSampleRate();
  EXPECT_EQ(dev->setNominalSampleRate(12345.0), kAudioDeviceUnsupportedFormatError);
  EXPECT_EQ(dev->nominalSampleRate(), before);
  // Setting the current rate succeeds but must stay silent, as must the refused rate before it;
  // the count of 0 covers both.
  EXPECT_EQ(dev->setNominalSampleRate(before), 0);  // no change, no notice
  sys.flushNotifications();
  EXPECT_EQ(heard.calls, 0);
  // Exactly one notice is expected, so this rate has to differ from the one the device held
  // before.
  ASSERT_EQ(dev->setNominalSampleRate(96000.0), 0);
  sys.flushNotifications();
  EXPECT_EQ(heard.calls, 1);
  EXPECT_EQ(heard.selector, kAudioDevicePropertyNominalSampleRate);
  EXPECT_EQ(dev->nominalSampleRate(), 96000.0);

  uint32_t lo = 0, hi = 0;
  dev->bufferFrameSizeRange(lo, hi);
  EXPECT_LE(lo, 64u);
  EXPECT_GE(hi, 1024u);
  struct {
    uint32_t frames;
    OSStatus expected;
  } cases[] = {{lo - 1, kStatusParamErr}, {hi + 1, kStatusParamErr}, {lo, 0}, {hi, 0}, {1024, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(dev->setBufferFrameSize(c.frames), c.expected) << c.frames;
    if (c.expected == 0) {
      EXPECT_EQ(dev->bufferFrameSize(), c.frames);
    }
  }
  // The listener holds a pointer to a local of this test while the device lives on, so it must be
  // removed before the test returns. The real change from 96000 to 44100 then shows that the
  // removal worked.
  EXPECT_EQ(dev->removePropertyListener(nsrt, &countListener, &heard), 0);
  ASSERT_EQ(dev->setNominalSampleRate(44100.0), 0);
  sys.flushNotifications();
  EXPECT_EQ(heard.calls, 1) << "a removed listener was called";
}

namespace {
// Writes a 1 kHz tone to every output channel and keeps the first input channel.
struct ToneLoop {
  double rate = 48000;
  double phase = 0;
  // Allocated up front, four seconds at 48000 Hz, so the callback never has to grow it. Once it is
  // full, further input is dropped.
  std::vector<float> captured = std::vector<float>(48000 * 4);
  std::atomic<size_t> used{0};
  std::atomic<uint64_t> cycles{0};
  std::atomic<uint32_t> frames{0};
};

// Handles only the first buffer of each direction. Output is written to every channel of it, input
// is taken from its channel 0.
OSStatus toneProc(AudioObjectID, const AudioTimeStamp*, const AudioBufferList* in, const AudioTimeStamp*,
                  AudioBufferList* out, const AudioTimeStamp*, void* client) {
  auto* t = static_cast<ToneLoop*>(client);
  if (out->numberBuffers) {
    AudioBuffer& b = out->buffers[0];
    auto* f = static_cast<float*>(b.data);
    const uint32_t n = b.dataByteSize / (sizeof(float) * b.numberChannels);
    for (uint32_t i = 0; i < n; ++i) {
      const float v = static_cast<float>(0.5 * std::sin(t->phase));
      // The phase lives in the client struct and carries on from cycle to cycle, so the tone has
      // no jump at buffer edges. At 48000 Hz a period is 48 frames.
      t->phase += 2.0 * M_PI * 1000.0 / t->rate;
      for (uint32_t c = 0; c < b.numberChannels; ++c) f[i * b.numberChannels + c] = v;
    }
    t->frames = n;
  }
  if (in->numberBuffers) {
    const AudioBuffer& b = in->buffers[0];
    const auto* f = static_cast<const float*>(b.data);
    const uint32_t n = b.dataByteSize / (sizeof(float) * b.numberChannels);
    size_t used = t->used.load();
    for (uint32_t i = 0; i < n && used < t->captured.size(); ++i) t->captured[used++] = f[i * b.numberChannels];
    // Published once, after the samples are in place, so a thread that reads the count finds that
    // many samples written.
    t->used = used;
  }
  t->cycles += 1;
  return 0;
}
}  // namespace

// A server that has just answered jack_lsp may still refuse a client for a
// moment on a loaded machine: re-scan a few times (bounded) before giving up.
std::shared_ptr<AudioHardwareDevice> findJackDevice(AudioHardwareSystem& sys) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    sys.rescan();
    // Returns a shared pointer of its own, so the device stays alive when a later scan replaces
    // the list. The rfind call with position 0 is a prefix test.
    for (auto& d : sys.devices())
      if (d->uid().rfind("JACK:", 0) == 0) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  // Reached after 20 scans with 250 ms between them, at least five seconds; callers must check for
  // the empty pointer.
  return {};
}

TEST(JackAudioDevice, IsListedWithTheServerRateAndPeriodAndCarriesAToneThroughOurPorts) {
  JackTestServer server(48000, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  AudioHardwareSystem& sys = AudioHardwareSystem::shared();
  std::shared_ptr<AudioHardwareDevice> jack = findJackDevice(sys);
  ASSERT_TRUE(jack) << "no JACK device listed";
  EXPECT_EQ(sys.defaultDevice(false), jack->objectID());
  EXPECT_EQ(jack->nominalSampleRate(), 48000.0);
  EXPECT_EQ(jack->availableSampleRates(), std::vector<double>{48000.0});
  EXPECT_EQ(jack->bufferFrameSize(), 256u);
  EXPECT_EQ(jack->setNominalSampleRate(44100.0), kAudioDeviceUnsupportedFormatError);
  ASSERT_GE(jack->channelCount(false), 1u);
  ASSERT_GE(jack->channelCount(true), 1u);

  ToneLoop tone;
  AudioDeviceIOProcID id = 0;
  ASSERT_EQ(jack->createIOProcID(&toneProc, &tone, id), 0);
  ASSERT_EQ(jack->start(id), 0);
  // Our first output back into our first input, as a cable would.
  ASSERT_EQ(std::system("jack_connect brevane:out_0 brevane:in_0"), 0);
  // The start-up half second and a steady second after it.
  for (int i = 0; i < 400 && tone.used.load() < 24000u + 48000u; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Stopping first keeps the callback from writing while the captured samples are evaluated.
  ASSERT_EQ(jack->stop(id), 0);
  EXPECT_EQ(tone.frames.load(), 256u);
  // More than 48000 samples leave over 24000, half a second, to measure after the start-up part is
  // skipped.
  ASSERT_GT(tone.used.load(), 48000u);

  // The steady part: skip the first half second (connection and start-up).
  const size_t from = 24000, to = std::min<size_t>(tone.used.load(), from + 48000);
  double sumSq = 0;
  int crossings = 0;
  for (size_t i = from; i < to; ++i) {
    sumSq += static_cast<double>(tone.captured[i]) * tone.captured[i];
    // Only rising crossings count, one per period, so a full second of the tone gives about 1000.
    // The index i - 1 is valid because the loop starts at 24000.
    if (tone.captured[i - 1] < 0.0f && tone.captured[i] >= 0.0f) ++crossings;
  }
  const double seconds = static_cast<double>(to - from) / 48000.0;
  // A sine with peak 0.5 has an RMS of about 0.354, so a lost, doubled or scaled signal falls
  // outside the tolerance.
  EXPECT_NEAR(std::sqrt(sumSq / static_cast<double>(to - from)), 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_NEAR(crossings / seconds, 1000.0, 5.0);
  jack->destroyIOProcID(id);
}

TEST(JackAudioDevice, ChangesTheServerPeriodAndFollowsAChangeMadeOutside) {
  JackTestServer server(48000, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  AudioHardwareSystem& sys = AudioHardwareSystem::shared();
  std::shared_ptr<AudioHardwareDevice> jack = findJackDevice(sys);
  ASSERT_TRUE(jack);
  ListenerCount heard;
  const AudioObjectPropertyAddress fsiz{kAudioDevicePropertyBufferFrameSize, kAudioScopeGlobal, 0};
  jack->addPropertyListener(fsiz, &countListener, &heard);

  ASSERT_EQ(jack->setBufferFrameSize(512), 0);
  EXPECT_EQ(jack->bufferFrameSize(), 512u);
  // Asks the server through its own command line tool, not through our device object. If the tool
  // fails, its output is empty and the comparison is false.
  auto serverSays512 = [] { return std::system("test \"$(jack_bufsize 2>/dev/null | head -1)\" = 512") == 0; };
  for (int i = 0; i < 50 && !serverSays512(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(serverSays512());

  ASSERT_EQ(std::system("jack_bufsize 128 >/dev/null 2>&1"), 0);
  // The change comes from another process, so the device may learn of it late; the loop allows
  // about four seconds.
  for (int i = 0; i < 40 && jack->bufferFrameSize() != 128; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(jack->bufferFrameSize(), 128u);
  sys.flushNotifications();
  // One notice for our change to 512 and one for the outside change to 128.
  EXPECT_EQ(heard.calls, 2);
  jack->removePropertyListener(fsiz, &countListener, &heard);
}

// A server killed under a running stream, and a new one started at once
// under the same name: the old stream and its PortAudio session belong to a
// server that is gone (closing them aborts the process), so they are left,
// and the hardware layer goes on: a re-scan, the old stream's stop and a
// stream on the null device all return.
TEST(JackAudioDevice, AStreamOnAServerThatDiedAndCameBackUnderItsNameIsLeftWithoutAnAbort) {
  // Held by pointer so that the first server object can be destroyed before the second is made,
  // while the old device and its stream live on.
  auto first = std::make_unique<JackTestServer>(48000, 256);
  if (!first->up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  AudioHardwareSystem& sys = AudioHardwareSystem::shared();
  std::shared_ptr<AudioHardwareDevice> old = findJackDevice(sys);
  ASSERT_TRUE(old) << "no JACK device listed";
  ToneLoop tone;
  AudioDeviceIOProcID id = 0;
  ASSERT_EQ(old->createIOProcID(&toneProc, &tone, id), 0);
  ASSERT_EQ(old->start(id), 0);
  for (int i = 0; i < 100 && tone.cycles.load() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_GE(tone.cycles.load(), 4u) << "the first server runs the stream";

  // SIGKILL cannot be caught, so the server has no chance to tell its clients that it is leaving.
  kill(first->pid(), SIGKILL);
  first.reset();
  JackTestServer second(48000, 256);
  ASSERT_TRUE(second.up()) << "the second server did not start";
  // At once, before any shutdown notice may have come.
  sys.rescan();
  sys.rescan();
  // The results are left unchecked: what counts is that both calls return. They also come before
  // tone goes out of scope, since the callback was given its address.
  old->stop(id);
  old->destroyIOProcID(id);

  auto null = sys.device(kAudioNullDeviceID);
  ASSERT_TRUE(null);
  CycleProbe probe;
  AudioDeviceIOProcID nid = 0;
  ASSERT_EQ(null->createIOProcID(&probeProc, &probe, nid), 0);
  ASSERT_EQ(null->start(nid), 0);
  // Waits up to about five seconds for four cycles, which shows that the layer can still run a
  // stream after the loss.
  for (int i = 0; i < 100 && probe.cycles.load() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(probe.cycles.load(), 4u) << "the null device runs a stream";
  EXPECT_EQ(null->stop(nid), 0);
  null->destroyIOProcID(nid);
}

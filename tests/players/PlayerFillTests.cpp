// The player's fill driven from a thread that stands in for the audio I/O
// thread, checked against sox: forward and backward play, a 48 kHz file on
// a 44.1 kHz output, cycling, the end of the file, the deferred stop, and
// the real-time discipline while the main thread edits.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>

#include "audiofile/XAudioSelection.h"
#include "core/XFrameworkManager.h"
#include "players/PlayerTestSupport.h"
#include "players/XAudioFilePlayer.h"

// ---- Allocations on a thread that asks for them to be counted ----
namespace {
thread_local bool tCountAllocations = false;
std::atomic<uint64_t> gCountedAllocations{0};
}  // namespace

void* operator new(size_t size) {
  if (tCountAllocations) gCountedAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return ::operator new(size); }
// The no-throw forms too, so that every allocation these deletes free came from malloc.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  if (tCountAllocations) gCountedAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

using namespace playertest;

namespace {

class PlayerFill : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
  }
  void TearDown() override {
    for (auto& p : players) p->dispose();
    players.clear();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // A stereo 32-bit float file: a different tone on each channel.
  std::string makeTones(const std::string& name, int rate, double seconds, int left = 440, int right = 660) {
    const std::string path = dir.file(name);
    EXPECT_EQ(
        0, sox("-n -r " + std::to_string(rate) + " -c 2 -e float -b 32 " + path + " synth " + std::to_string(seconds) +
               " sine " + std::to_string(left) + " sine " + std::to_string(right) + " vol 0.5"));
    return path;
  }
  Ref<XAudioFilePlayer> playerOn(const std::string& path) {
    Ref<XEditableAudioFile> file = openFile(path);
    EXPECT_TRUE(file);
    Ref<XAudioFilePlayer> p = XAudioFilePlayer::initByAudioFile(file, 2, 0);
    p->setIsON(true);
    p->setCycleON(false);
    players.push_back(p);
    return p;
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  std::vector<Ref<XAudioFilePlayer>> players;
};

// The output of a run from the current position until the player stops by
// itself (at most `limit` buffers).
Channels playThrough(XAudioFilePlayer& p, uint32_t n, float rate, size_t limit) {
  Channels out;
  onAudioThread([&] {
    Renderer r(p.numOfChannels(), n);
    for (size_t k = 0; k < limit && p.currentPlayingState() != kXAudioTransportUserStopped; ++k)
      r.render(p, rate, 1, out);
    // The buffer after the end.
    r.render(p, rate, 1, out);
  });
  return out;
}

}  // namespace

TEST_F(PlayerFill, ForwardPlayAtTheFileRateIsTheFileAfterTheFirstBufferFadesIn) {
  const std::string path = makeTones("tones.wav", 48000, 1.0);
  Channels file = readChannels(path);
  ASSERT_EQ(file.size(), 2u);
  Ref<XAudioFilePlayer> p = playerOn(path);
  p->doPlay(1);
  constexpr uint32_t n = 256;
  Channels out = playThrough(*p, n, 48000.0f, 400);
  ASSERT_GE(out[0].size(), file[0].size());
  for (int c = 0; c < 2; ++c) {
    // The first buffer ramps in from 0 to 1.
    for (uint32_t i = 0; i < n; ++i) EXPECT_NEAR(out[c][i], file[c][i] * float(i) / float(n), 1e-6) << "frame " << i;
    EXPECT_EQ(maxDiff(out[c], n, file[c].size(), file[c], n), 0.0) << "channel " << c;
  }
  // The buffer of the end holds fewer frames; after it, silence.
  for (size_t i = file[0].size(); i < out[0].size(); ++i) EXPECT_EQ(out[0][i], 0.0f);
}

TEST_F(PlayerFill, BackwardPlayEqualsSoxReverseOfTheRange) {
  const std::string path = makeTones("tones.wav", 44100, 0.5);
  const std::string rev = dir.file("reversed.wav");
  // Backward from frame 20000: frames 19999 down to 0.
  ASSERT_EQ(0, sox(path + " " + rev + " trim 0s 20000s reverse"));
  Channels expected = readChannels(rev);
  ASSERT_EQ(expected[0].size(), 20000u);
  Ref<XAudioFilePlayer> p = playerOn(path);
  p->doGoTo(20000);
  p->doPlay(-1);
  constexpr uint32_t n = 512;
  Channels out = playThrough(*p, n, 44100.0f, 100);
  ASSERT_GE(out[0].size(), 20000u);
  for (int c = 0; c < 2; ++c) EXPECT_EQ(maxDiff(out[c], n, 20000, expected[c], n), 0.0) << "channel " << c;
  EXPECT_EQ(p->currentPosition(), 0u);
}

TEST_F(PlayerFill, APlayerAtItsEndGivesSilenceAndKeepsItsPositionUntilTheTick) {
  // Both settings: stop at the end, or go back to the start.
  for (bool goToStart : {false, true}) {
    SCOPED_TRACE(goToStart ? "go to start" : "stay at end");
    manager->setPlaybackGoToStartReachingAudioFileEnd(goToStart);
    const std::string path = makeTones("short.wav", 48000, 0.1);
    Ref<XAudioFilePlayer> p = playerOn(path);
    const uint64_t frames = p->numOfFrames();
    p->doPlay(1);
    constexpr uint32_t n = 512;
    Channels out;
    uint32_t lastGot = n;
    onAudioThread([&] {
      Renderer r(2, n);
      // Well past the end, with no tick in between.
      for (int k = 0; k < 30; ++k) {
        lastGot = r.fill(*p, 48000.0f);
        if (k >= 12) {
          for (float v : r.scratch[0]) ASSERT_EQ(v, 0.0f) << "buffer " << k;
        }
      }
    });
    EXPECT_EQ(lastGot, n);
    EXPECT_EQ(p->currentPlayingState(), kXAudioTransportUserStopped);
    EXPECT_EQ(p->currentPosition(), goToStart ? 0u : frames);
    p->doTimePoll(0);
    EXPECT_EQ(p->playingState(), kXAudioTransportUserStopped);
  }
}

TEST_F(PlayerFill, ACycledSelectionWrapsWithoutAGap) {
  const std::string path = makeTones("tones.wav", 48000, 2.0);
  // The selection [30000, 70000): played twice from its start, joined by sox.
  const std::string piece = dir.file("piece.wav"), twice = dir.file("twice.wav");
  ASSERT_EQ(0, sox(path + " " + piece + " trim 30000s 40000s"));
  ASSERT_EQ(0, sox(piece + " " + piece + " " + piece + " " + twice));
  Channels expected = readChannels(twice);
  Ref<XAudioFilePlayer> p = playerOn(path);
  p->setAudioSelection(30000, 40000);
  p->updateCycleMode();
  p->setCycleON(true);
  p->doGoTo(30000);
  p->doPlay(1);
  constexpr uint32_t n = 333;
  Channels out;
  onAudioThread([&] { Renderer(2, n).render(*p, 48000.0f, 310, out); });
  ASSERT_GE(out[0].size(), 100000u);
  for (int c = 0; c < 2; ++c) {
    size_t first = 0;
    for (size_t i = n; i < 100000 && !first; ++i)
      if (out[c][i] != expected[c][i]) first = i;
    EXPECT_EQ(first, 0u) << "channel " << c << " first differs at " << first << ": " << out[c][first] << " "
                         << expected[c][first] << " " << out[c][first + 1] << " " << expected[c][first + 1] << " "
                         << out[c][first + 300] << " " << expected[c][first + 300];
  }
}

TEST_F(PlayerFill, AStopFadesTheNextBufferOutAndStopsAtTheNextTick) {
  const std::string path = makeTones("tones.wav", 48000, 1.0);
  Channels file = readChannels(path);
  Ref<XAudioFilePlayer> p = playerOn(path);
  p->doPlay(1);
  constexpr uint32_t n = 256;
  Renderer r(2, n);
  onAudioThread([&] {
    r.fill(*p, 48000.0f);
    r.fill(*p, 48000.0f);
  });
  p->doStop(false);
  EXPECT_EQ(p->playingState(), kXAudioTransportUserPlaying) << "the stop waits for the next buffer";
  EXPECT_TRUE(p->mustStopOnNextAudioBuffer());
  onAudioThread([&] { r.fill(*p, 48000.0f); });
  for (uint32_t i = 0; i < n; ++i)
    EXPECT_NEAR(r.scratch[0][i], file[0][2 * n + i] * (1.0f - float(i) / float(n)), 1e-6) << i;
  EXPECT_TRUE(p->stopHandOffPending());
  EXPECT_EQ(p->playingState(), kXAudioTransportUserPlaying);
  p->doTimePoll(0);
  EXPECT_EQ(p->playingState(), kXAudioTransportUserStopped);
  EXPECT_FALSE(p->stopHandOffPending());
  onAudioThread([&] { r.fill(*p, 48000.0f); });
  for (float v : r.scratch[0]) EXPECT_EQ(v, 0.0f);
  // A stop on a stopped player is at once.
  p->doStop(false);
  EXPECT_FALSE(p->mustFillOutputAudioBuffers());
}

// A 48 kHz file on a 44.1 kHz output for ten minutes of output, in 64-frame
// buffers: the frames read stay within one frame of the ratio's, and a tone
// in the file measures at its own frequency.
TEST_F(PlayerFill, A48kFileOnA44kOutputReadsTheRatiosFramesOverTenMinutes) {
  // One second of a 1 kHz tone loops seamlessly: the run cycles the file.
  const std::string path = dir.file("tone.wav");
  ASSERT_EQ(0, sox("-n -r 48000 -c 2 -e float -b 32 " + path + " synth 1 sine 1000 vol 0.5"));
  Ref<XAudioFilePlayer> p = playerOn(path);
  const uint64_t length = p->numOfFrames();
  ASSERT_EQ(length, 48000u);
  p->setCycleON(true);
  p->doPlay(1);
  constexpr uint32_t n = 64;
  constexpr uint64_t kOutFrames = 600ull * 44100 / n * n;
  const std::string tail = dir.file("tail.f32");
  uint64_t read = 0;
  onAudioThread([&] {
    Renderer r(2, n);
    std::ofstream keep(tail, std::ios::binary);
    uint64_t last = p->currentPosition();
    for (uint64_t done = 0; done < kOutFrames; done += n) {
      r.fill(*p, 44100.0f);
      const uint64_t now = p->currentPosition();
      read += now >= last ? now - last : now + length - last;
      last = now;
      // Keep the last two seconds for the frequency.
      if (done >= kOutFrames - 2 * 44100)
        keep.write(reinterpret_cast<const char*>(r.scratch[0].data()), std::streamsize(n * sizeof(float)));
    }
  });
  const double expected = double(kOutFrames) * 48000.0 / 44100.0;
  EXPECT_LE(std::fabs(double(read) - expected), 1.0) << "read " << read << " of " << expected;
  std::string answer;
  ASSERT_EQ(0, brevtest::RunCommand("/usr/bin/python3 -c \"import numpy as np, scipy.signal as s\n"
                                    "x = np.fromfile('" +
                                        tail +
                                        "', dtype=np.float32)\n"
                                        "f, p = s.periodogram(x, fs=44100, window='blackmanharris', nfft=1 << 20)\n"
                                        "k = int(np.argmax(p))\n"
                                        "a, b, c = np.log(p[k-1:k+2])\n"
                                        "print(f[k] + 0.5 * (a - c) / (a - 2 * b + c) * (f[1] - f[0]))\"",
                                    &answer));
  EXPECT_NEAR(std::stod(answer), 1000.0, 0.2) << answer;
}

// While the main thread switches files, edits the selection, moves the
// position and stops and plays again, the fill thread allocates nothing,
// never sleeps inside a fill, and no go-to is lost.
TEST_F(PlayerFill, TheFillNeitherAllocatesNorWaitsWhileTheMainThreadWorks) {
  const std::string a = makeTones("a.wav", 48000, 3.0), b = makeTones("b.wav", 44100, 3.0, 300, 500);
  Ref<XEditableAudioFile> fileA = openFile(a), fileB = openFile(b);
  Ref<XAudioFilePlayer> p = playerOn(a);
  p->doPlay(1);
  std::atomic<bool> done{false};
  std::atomic<uint64_t> fills{0};
  long switches = 0;
  uint64_t allocations = 0;
  std::thread audio([&] {
    Renderer r(2, 256);
    r.fill(*p, 48000.0f);  // binds symbols and touches pages
    while (!done.load()) {
      rusage before{}, after{};
      getrusage(RUSAGE_THREAD, &before);
      const uint64_t a0 = gCountedAllocations.load();
      tCountAllocations = true;
      r.fill(*p, 48000.0f);
      tCountAllocations = false;
      allocations += gCountedAllocations.load() - a0;
      getrusage(RUSAGE_THREAD, &after);
      switches += after.ru_nvcsw - before.ru_nvcsw;
      fills.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  auto waitFills = [&](uint64_t k) {
    const uint64_t f0 = fills.load();
    while (fills.load() < f0 + k) std::this_thread::sleep_for(std::chrono::microseconds(100));
  };
  int lost = 0;
  for (int round = 0; round < 60; ++round) {
    p->doTimePoll(0);
    if (!p->isPlaying()) p->doPlay(1);
    const uint64_t target = 1000 + uint64_t(round) * 1500;
    const uint64_t sinceGoTo = fills.load();
    p->doGoTo(target);
    waitFills(2);
    // The fill moved on from the go-to, not from where it was before it: at
    // most a block for every fill since, however long this thread was away.
    const uint64_t now = p->currentPosition();
    const uint64_t reach = (fills.load() - sinceGoTo + 20) * 256;
    if (p->currentPlayingState() != kXAudioTransportUserStopped && (now < target || now > target + reach)) ++lost;
    if (round % 10 == 3) p->setAudioFile(round % 20 == 3 ? fileB : fileA);
    if (round % 10 == 6) {
      p->setAudioSelection(2000, 40000);
      p->cleanAudioSelection();
    }
    if (round % 10 == 8) p->doStop(false);
  }
  done = true;
  audio.join();
  EXPECT_GT(fills.load(), 100u);
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(switches, 0);
  EXPECT_EQ(lost, 0);
}

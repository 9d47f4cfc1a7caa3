// The fill of 1, 8 and 32 stereo players at 64 and 512 frames, at the file's
// rate and for a 48 kHz file on a 44.1 kHz output, against sf_readf_float of
// the same frames from the same warm files, timed in alternation in pairs.
// Each player cycles a half-second file, which its read-ahead holds whole,
// so the figure is the fill itself. Allocations and voluntary context
// switches inside our calls are counted and must be 0.
//
// Usage: brev_bench_PlayerFill [pairs]   (default 15)

#include <sndfile.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "PairedTiming.h"
#include "audiofile/XEditableAudioFile.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"

namespace {
// Per thread, so allocations made by other threads while a fill runs are not counted. The total is
// atomic because the replaced operator new can be called from any thread.
thread_local bool tCount = false;
std::atomic<uint64_t> gAllocations{0};
}  // namespace

// Replaces the program-wide operator new to count allocations while the flag is set. malloc(0) may
// return null, which would look like a failure, so an empty request asks for one byte.
void* operator new(std::size_t n) {
  if (tCount) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the scalar form, so an array allocation is counted once.
void* operator new[](std::size_t n) { return ::operator new(n); }
// The memory comes from malloc, so every replaced delete must give it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

const std::string& benchFile() {
  // Runs on the first call only; all cases then share the one file of 24,000 frames. It must stay
  // on disk until the last case has opened its players.
  static const std::string path = [] {
    const std::string p = "/tmp/brev-bench-player-fill-" + std::to_string(getpid()) + ".wav";
    const std::string cmd =
        "sox -n -r 48000 -c 2 -e float -b 32 " + p + " synth 0.5 sine 440 sine 660 vol 0.5 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) std::abort();
    return p;
  }();
  return path;
}

struct Case {
  uint32_t players;
  uint32_t frames;
  float outRate;
  // Highest accepted ratio of our time to the peer's.
  double goal;
};

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  const Case cases[] = {
      {1, 64, 48000.0f, 3.0},  {1, 512, 48000.0f, 3.0},  {8, 64, 48000.0f, 3.0},  {8, 512, 48000.0f, 3.0},
      {32, 64, 48000.0f, 3.0}, {32, 512, 48000.0f, 3.0}, {1, 64, 44100.0f, 5.0},  {1, 512, 44100.0f, 5.0},
      {8, 64, 44100.0f, 5.0},  {8, 512, 44100.0f, 5.0},  {32, 64, 44100.0f, 5.0}, {32, 512, 44100.0f, 5.0},
  };
  printPairHeader("sf_readf_float of the same frames, warm files");
  bool allMet = true;
  for (const Case& c : cases) {
    std::vector<Ref<XAudioFilePlayer>> players;
    std::vector<SNDFILE*> peers;
    for (uint32_t i = 0; i < c.players; ++i) {
      Ref<XEditableAudioFile> file = XEditableAudioFile::audioFile(CfURL::fromFilePath(benchFile()).get());
      if (!file) return 1;
      Ref<XAudioFilePlayer> p = XAudioFilePlayer::initByAudioFile(file, 2, 0);
      p->setIsON(true);
      // One run asks for far more than the file holds: at 64 frames and the same rate, 375 fills
      // use it up and a run makes 2000. Cycling keeps the player supplied.
      p->setCycleON(true);
      p->doPlay(1);
      players.push_back(p);
      SF_INFO info{};
      peers.push_back(sf_open(benchFile().c_str(), SFM_READ, &info));
    }
    const double ratio = 48000.0 / double(c.outRate);
    // Source frames that one output block consumes, rounded up: 64 frames at 44.1 kHz need 69.66
    // frames of the 48 kHz file, so the peer reads 70; 512 need 558.
    const auto peerFrames = sf_count_t(std::ceil(c.frames * ratio));
    std::vector<float> inter(size_t(peerFrames) * 2);
    std::vector<float> l(c.frames), r(c.frames);
    float* at[2] = {l.data(), r.data()};
    // Lives outside the lambda so that it keeps rising across warm-ups and pairs. All players in
    // one call get the same time, and it moves on by one block per call.
    uint64_t frameTime = 1;
    long switches = 0;
    uint64_t allocations = 0;
    auto ours = [&] {
      rusage before{}, after{};
      getrusage(RUSAGE_THREAD, &before);
      const uint64_t a0 = gAllocations.load(std::memory_order_relaxed);
      // The flag is up only around the fills, which keeps allocations elsewhere on this thread out
      // of the total.
      tCount = true;
      for (auto& p : players) p->fillAudioBuffers(frameTime, at, 2, c.frames, c.outRate, false);
      tCount = false;
      allocations += gAllocations.load(std::memory_order_relaxed) - a0;
      getrusage(RUSAGE_THREAD, &after);
      // Adds up over every call, the warm-ups in timePairs included, so a single wait in the very
      // first fill already misses the goal.
      switches += after.ru_nvcsw - before.ru_nvcsw;
      frameTime += c.frames;
    };
    auto peer = [&] {
      for (SNDFILE* f : peers) {
        // A short read means the end of the file, and the next call starts again from frame 0.
        // With 512-frame blocks the 47th read gets the last 448 frames and rewinds.
        if (sf_readf_float(f, inter.data(), peerFrames) < peerFrames) sf_seek(f, 0, SEEK_SET);
      }
    };
    // Smaller blocks get more calls so that a run lasts long enough to time: 128,000 frames per
    // player at 64, 204,800 at 512.
    const int calls = c.frames == 64 ? 2000 : 400;
    const PairedTiming t = timePairs(ours, peer, pairs, calls);
    char name[96];
    std::snprintf(name, sizeof name, "%u players %u frames %s", c.players, c.frames,
                  c.outRate == 48000.0f ? "same rate" : "48k on 44.1k");
    printPair(name, t, c.goal);
    std::printf("%-34s allocations %llu, voluntary switches %ld\n", "", (unsigned long long)allocations, switches);
    allMet = allMet && t.ratio <= c.goal && allocations == 0 && switches == 0;
    for (auto& p : players) p->dispose();
    for (SNDFILE* f : peers) sf_close(f);
  }
  std::remove(benchFile().c_str());
  XFrameworkManager::setDefaultXFrameworkManager({});
  std::printf("%s\n", allMet ? "all goals met" : "SOME GOALS MISSED");
  return 0;
}

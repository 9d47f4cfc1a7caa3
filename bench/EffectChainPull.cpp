// Pulls stereo blocks through an 8-slot insert chain of Gainer/Phase
// Inverter slots at unity gain, against copying the same frames through
// eight buffers with memcpy; and counts the allocations of a pull.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "AllocationCounter.h"
#include "BlockGiver.h"
#include "PairedTiming.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"

// One chain and one feeder serve both block sizes. For each size the pull and the copy loop run in
// pairs, both ending in outL and outR, then 1000 more pulls run under the allocation counter. The
// exit status is 0 only if both sizes keep the ratio within 4.0 and allocate nothing.
int main() {
  printPairHeader("memcpy of the frames through eight buffers");
  auto feeder = makeRef<BlockGiver>(1024);
  auto chain = makeRef<XAudioSendsManager>(2, 8);
  chain->connectAudioEffectControlsChain(feeder.get());
  chain->setIsON(true);
  for (uint32_t i = 0; i < 8; ++i) chain->slot(i)->loadInternalEfx(4, false);
  std::vector<float> outL(1024), outR(1024);
  float* out[2] = {outL.data(), outR.data()};
  // Stage s owns buffers 2s (left) and 2s + 1 (right), so stage 7 uses 14 and 15.
  std::vector<std::vector<float>> stages(16, std::vector<float>(1024));
  bool allMet = true;
  for (uint32_t frames : {64u, 1024u}) {
    // Runs on through the timed and the counted pulls, so the chain sees consecutive blocks.
    uint64_t position = 0;
    auto ours = [&] {
      chain->XSampleGiverGive(nullptr, out, 2, frames, position, true);
      position += frames;
    };
    auto peer = [&] {
      const float* fromL = feeder->l.data();
      const float* fromR = feeder->r.data();
      for (int s = 0; s < 8; ++s) {
        std::memcpy(stages[2 * s].data(), fromL, sizeof(float) * frames);
        std::memcpy(stages[2 * s + 1].data(), fromR, sizeof(float) * frames);
        fromL = stages[2 * s].data();
        fromR = stages[2 * s + 1].data();
      }
      std::memcpy(outL.data(), fromL, sizeof(float) * frames);
      std::memcpy(outR.data(), fromR, sizeof(float) * frames);
      // Makes the compiler assume the buffers are read here, so it cannot drop the copies.
      asm volatile("" ::: "memory");
    };
    PairedTiming t = timePairs(ours, peer, 41, frames == 64 ? 4000 : 800);
    const std::string name = "chain pull, 8 gainers, " + std::to_string(frames) + " frames";
    printPair(name.c_str(), t, 4.0);
    allMet = allMet && t.ratio <= 4.0;
    // Read after the timed pulls, so allocations made only by the first pulls are not counted.
    const uint64_t before = gAllocations.load();
    for (int i = 0; i < 1000; ++i) ours();
    const uint64_t allocations = gAllocations.load() - before;
    std::printf("%-34s %12.3f allocations per pull\n", name.c_str(), double(allocations) / 1000.0);
    // Tests the raw count: a single allocation, printed as 0.001, already fails.
    allMet = allMet && allocations == 0;
  }
  chain->dispose();
  return allMet ? 0 : 1;
}

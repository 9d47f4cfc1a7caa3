// Pulls 64 stereo frames at 48 kHz through an insert chain of one slot per
// built-in audio effect (the equalisers, filter, chorus, widener, delays and
// reverbs), on the real-time (try-lock) path, against the 64-frame period;
// and counts the allocations of a pull. Effects this build lacks are named
// and left out.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "AllocationCounter.h"
#include "BlockGiver.h"
#include "PairedTiming.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"

int main() {
  constexpr double kRate = 48000;
  constexpr uint32_t kFrames = 64;
  const int ids[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11};
  auto feeder = makeRef<BlockGiver>(kFrames);
  auto chain = makeRef<XAudioSendsManager>(2, uint32_t(std::size(ids)));
  chain->connectAudioEffectControlsChain(feeder.get());
  chain->setSampleRate(kRate);
  chain->setIsON(true);
  int loaded = 0;
  for (size_t i = 0; i < std::size(ids); ++i) {
    if (chain->slot(uint32_t(i))->loadInternalEfx(ids[i], false) == 0)
      ++loaded;
    else
      std::printf("effect %d is not part of this build: left out\n", ids[i]);
  }
  std::vector<float> l(kFrames), r(kFrames);
  float* out[2] = {l.data(), r.data()};
  uint64_t position = 0;
  auto pull = [&] {
    chain->XSampleGiverGive(nullptr, out, 2, kFrames, position, true);
    position += kFrames;
  };
  // A few seconds first, so the delays and reverbs are full of signal.
  for (int i = 0; i < 3000; ++i) pull();
  using Clock = std::chrono::steady_clock;
  std::vector<double> perPull;
  for (int run = 0; run < 41; ++run) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 2000; ++i) pull();
    perPull.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / 2000);
  }
  std::sort(perPull.begin(), perPull.end());
  const double median = perPull[perPull.size() / 2];
  const double period = kFrames / kRate * 1e9;
  const uint64_t before = gAllocations.load();
  for (int i = 0; i < 1000; ++i) pull();
  const uint64_t allocations = gAllocations.load() - before;
  std::printf("%d effects, one pull of %u frames: %.0f ns, %.2f %% of the %.0f ns period (goal < 10 %%)\n", loaded,
              kFrames, median, 100.0 * median / period, period);
  std::printf("allocations per pull: %.3f (goal 0)\n", double(allocations) / 1000.0);
  printRatio("pull of the period", median / period);
  printRatio("allocations per pull", double(allocations) / 1000.0);
  chain->dispose();
  return median < 0.1 * period && allocations == 0 ? 0 : 1;
}

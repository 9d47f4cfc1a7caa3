// What a plug-in host asks the tempo clock on its render thread: the beat
// position, the tempo and the running state, timed in alternation with
// std::chrono::steady_clock::now() on the same thread, while the main thread
// keeps changing the tempo. The reads take no lock (the clock publishes its
// state through a sequence counter), so the main thread never stalls them.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "PairedTiming.h"
#include "midi/XMIDIClockGenerator.h"

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 1001;
  auto clock = makeRef<XMIDIClockGenerator>();
  clock->start(120.0, 0.0);

  std::atomic<bool> stop{false};
  std::thread main([&] {
    double t = 60.0;
    while (!stop.load(std::memory_order_relaxed)) {
      clock->setCurrentBPM(t);
      t = t >= 240.0 ? 60.0 : t + 0.5;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });

  PairedTiming result{};
  volatile double sink = 0.0;
  std::thread render([&] {
    const XMIDIClockGenerator& c = *clock;
    result = timePairs(
        [&] {
          const double beats = c.currentTime(kAudioClockTimeFormat_Beats).value;
          const double bpm = c.currentBPM();
          const bool playing = c.isPlaying();
          sink = beats + bpm + (playing ? 1.0 : 0.0);
        },
        [&] { sink = static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count()); }, pairs, 200);
  });
  render.join();
  stop = true;
  main.join();
  clock->stop();

  printPairHeader("std::chrono::steady_clock::now()");
  printPair("beats + tempo + state", result, 3.0);
  return result.ratio <= 3.0 ? 0 : 1;
}

// One step of dragging 100 selected generic markers among 10,000, and the
// previous/next-marker searches, against a plain sort of the 10,000
// positions in the same run (the goal: a step costs at most that sort).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "audiofile/XAudioMarker.h"
#include "editing/XAudioTransportUser.h"

namespace {

constexpr int kMarkers = 10000;
constexpr int kSelected = 100;
constexpr uint64_t kFrames = uint64_t(1) << 32;

class LongTransport : public XAudioTransportUser {
public:
  LongTransport() : XAudioTransportUser(2) {}
  uint64_t numOfFrames() const override { return kFrames; }
};

std::vector<uint64_t> positions() {
  std::mt19937_64 rng(7);
  std::vector<uint64_t> p(kMarkers);
  for (auto& v : p) v = 1000 + rng() % (kFrames - 2000);
  return p;
}

Ref<LongTransport> transport() {
  auto t = makeRef<LongTransport>();
  Ref<CfArray> list = t->genericMarkersList();
  const std::vector<uint64_t> p = positions();
  for (int i = 0; i < kMarkers; ++i) {
    auto m = makeRef<XAudioMarker>(p[size_t(i)], CfString::fromUTF8("m"), -1, kXAudioMarkerTypeGeneric);
    m->setSelected(i % (kMarkers / kSelected) == 0);
    list->append(m.get());
  }
  t->updateNumOfSelectedGenericMarkers();
  return t;
}

void SortOfThePositions(benchmark::State& state) {
  const std::vector<uint64_t> p = positions();
  for (auto _ : state) {
    std::vector<uint64_t> copy = p;
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(SortOfThePositions);

void DragStepOfSelectedMarkers(benchmark::State& state) {
  Ref<LongTransport> t = transport();
  Ref<XAudioMarker> lead = Ref<XAudioMarker>::retain(static_cast<XAudioMarker*>(t->genericMarkersList()->objectAt(0)));
  int64_t step = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t->moveGenericMarker(lead, lead->position() + static_cast<uint64_t>(step)));
    step = -step;
  }
  t->dispose();
}
BENCHMARK(DragStepOfSelectedMarkers);

void PrevAndNextMarkerSearch(benchmark::State& state) {
  Ref<LongTransport> t = transport();
  uint64_t p = kFrames / 3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t->prevMarkerPosition(p, true, true));
    benchmark::DoNotOptimize(t->nextMarkerPosition(p, true, true));
    p += 4099;
  }
  t->dispose();
}
BENCHMARK(PrevAndNextMarkerSearch);

// What one search cost when it walked a freshly sorted copy of the list.
void SortedMarkerArray(benchmark::State& state) {
  Ref<LongTransport> t = transport();
  for (auto _ : state) benchmark::DoNotOptimize(t->sortedGenericMarkersArray());
  t->dispose();
}
BENCHMARK(SortedMarkerArray);

}  // namespace

BENCHMARK_MAIN();

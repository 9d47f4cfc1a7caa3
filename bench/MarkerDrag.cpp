// One step of dragging 100 selected generic markers among 10,000, and the
// previous/next-marker searches, timed in alternation with a plain sort of a
// copy of the 10,000 positions (the goal: each costs at most that sort); and,
// without a goal, the sorted copy of the list that a search once walked.
//   brev_bench_MarkerDrag [pairs]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "PairedTiming.h"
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

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 21;
  const std::vector<uint64_t> p = positions();
  std::vector<uint64_t> copy;
  auto sort = [&] {
    copy = p;
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  };
  Ref<LongTransport> t = transport();
  Ref<XAudioMarker> lead = Ref<XAudioMarker>::retain(static_cast<XAudioMarker*>(t->genericMarkersList()->objectAt(0)));
  int64_t step = 1;
  auto drag = [&] {
    benchmark::DoNotOptimize(t->moveGenericMarker(lead, lead->position() + static_cast<uint64_t>(step)));
    step = -step;
  };
  uint64_t at = kFrames / 3;
  auto search = [&] {
    benchmark::DoNotOptimize(t->prevMarkerPosition(at, true, true));
    benchmark::DoNotOptimize(t->nextMarkerPosition(at, true, true));
    at += 4099;
  };
  // What one search cost when it walked a freshly sorted copy of the list.
  auto sortedCopy = [&] { benchmark::DoNotOptimize(t->sortedGenericMarkersArray()); };
  printPairHeader("std::sort of a copy of the 10,000 positions");
  const PairedTiming d = timePairs(drag, sort, pairs, 50);
  printPair("drag step of 100 in 10000 markers", d, 1.0);
  const PairedTiming s = timePairs(search, sort, pairs, 50);
  printPair("previous and next marker search", s, 1.0);
  printPair("sorted copy of the marker list", timePairs(sortedCopy, sort, pairs, 20), 0);
  t->dispose();
  return d.ratio <= 1.0 && s.ratio <= 1.0 ? 0 : 2;
}

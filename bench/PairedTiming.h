#pragma once
// Times our code and its peer in alternation, so a busy machine slows both
// alike, and reports the median of the per-pair ratios.

#include <algorithm>
#include <initializer_list>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

struct PairedTiming {
  double oursNs;  // median time of one call
  double peerNs;
  double ratio;  // median of ours / peer over the pairs
};

// Each of `pairs` pairs runs ours, then the peer (the order swapped every
// other pair), after `warmUps` runs of each; every call answers the
// nanoseconds it measured itself, so it may do untimed work around them.
template <class Ours, class Peer>
PairedTiming timeSelfTimedPairs(Ours&& ours, Peer&& peer, int pairs, int warmUps) {
  for (int i = 0; i < warmUps; ++i) {
    ours();
    peer();
  }
  std::vector<double> o, p, r;
  for (int k = 0; k < pairs; ++k) {
    double a, b;
    if (k & 1) {
      b = peer();
      a = ours();
    } else {
      a = ours();
      b = peer();
    }
    o.push_back(a);
    p.push_back(b);
    r.push_back(a / b);
  }
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  return {median(o), median(p), median(r)};
}

// Each of `pairs` pairs times `calls` calls of ours, then of the peer (the
// order swapped every other pair).
template <class Ours, class Peer>
PairedTiming timePairs(Ours&& ours, Peer&& peer, int pairs, int calls) {
  using Clock = std::chrono::steady_clock;
  auto run = [calls](auto& f) {
    const auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) f();
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls;
  };
  for (int i = 0; i < 3; ++i) {
    ours();
    peer();
  }
  return timeSelfTimedPairs([&] { return run(ours); }, [&] { return run(peer); }, pairs, 0);
}

inline void printPairHeader(const char* peer) {
  std::printf("%-34s %12s %12s %8s %6s  (peer: %s)\n", "benchmark", "ours ns", "peer ns", "ratio", "goal", peer);
}

// Also a line `RATIO <name> <ratio>` (spaces in the name made underscores)
// for bench/report.py; `decimals` more for ratios far below one.
inline void printRatio(const char* name, double ratio, int decimals = 3) {
  std::string key(name);
  std::replace(key.begin(), key.end(), ' ', '_');
  std::printf("RATIO %s %.*f\n", key.c_str(), decimals, ratio);
}

inline void printPair(const char* name, const PairedTiming& t, double goal) {
  std::printf("%-34s %12.0f %12.0f %8.2f %6s %s\n", name, t.oursNs, t.peerNs, t.ratio,
              goal > 0 ? (std::to_string(goal).substr(0, 4)).c_str() : "-",
              goal > 0 ? (t.ratio <= goal ? "met" : "MISSED") : "");
  printRatio(name, t.ratio);
}

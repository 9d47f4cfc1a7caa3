// Loading the largest chain preset a chain accepts (eight slots, each a
// nested chain effect whose eight slots each hold a parametric EQ bank)
// into a fresh eight-slot chain, against libplist alone decoding the same
// file's property list, in the same run. Goal: at most 5 times libplist.
#include <benchmark/benchmark.h>
#include <plist/plist.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/XFrameworkManager.h"
#include "effects/XAudioEffect.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr uint32_t kSlots = 8;

const std::string& presetFile() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / ("brev-bench-chain-" + std::to_string(::getpid()) + ".brevFxPreset"))
            .string();
    Ref<XAudioSendsManager> chain = makeRef<XAudioSendsManager>(2, kSlots);
    for (uint32_t i = 0; i < kSlots; ++i) {
      if (chain->slot(i)->loadInternalEfx(XAudioEffectControl::kNestedChainID, false) != 0) std::abort();
      XAudioSendsManager* nested = chain->slot(i)->audioEffect()->ownInsertChain();
      for (uint32_t j = 0; j < nested->numOfEffects(); ++j)
        if (nested->slot(j)->loadInternalEfx(1, false) != 0) std::abort();
    }
    if (chain->savePreset(CfURL::fromFilePath(p).get()) != 0) std::abort();
    chain->dispose();
    return p;
  }();
  return path;
}

std::vector<char> fileBytes() {
  std::ifstream in(presetFile(), std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void BM_LibplistDecode(benchmark::State& state) {
  const std::vector<char> bytes = fileBytes();
  for (auto _ : state) {
    // The same file read as the load reads it, then parsed.
    const std::vector<char> again = fileBytes();
    plist_t tree = nullptr;
    plist_from_bin(again.data(), static_cast<uint32_t>(again.size()), &tree);
    if (!tree) state.SkipWithError("libplist refused the file");
    plist_free(tree);
  }
  state.counters["bytes"] = double(bytes.size());
}

void BM_ChainPresetLoad(benchmark::State& state) {
  SystemLogCapture quiet;
  const Ref<CfURL> url = CfURL::fromFilePath(presetFile());
  for (auto _ : state) {
    state.PauseTiming();
    Ref<XAudioSendsManager> chain = makeRef<XAudioSendsManager>(2, kSlots);
    state.ResumeTiming();
    if (chain->loadPreset(url.get()) != 0) state.SkipWithError("the preset did not load");
    state.PauseTiming();
    if (chain->slot(kSlots - 1)->audioEffect()->ownInsertChain()->slot(7)->currentAudioEffectID() != 1)
      state.SkipWithError("the nested slots were not built");
    chain->dispose();
    chain = {};  // freed while the clock stands
    state.ResumeTiming();
  }
}

BENCHMARK(BM_LibplistDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChainPresetLoad)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  Ref<XFrameworkManager> framework = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(framework);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double peer = reporter.times["BM_LibplistDecode"], ours = reporter.times["BM_ChainPresetLoad"];
  if (peer > 0 && ours > 0) std::printf("chain preset load / libplist decode: %.2f (goal: at most 5)\n", ours / peer);
  std::error_code ec;
  std::filesystem::remove(presetFile(), ec);
  XFrameworkManager::setDefaultXFrameworkManager({});
  return 0;
}

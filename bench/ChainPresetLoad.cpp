// Loading the largest chain preset a chain accepts (eight slots, each a
// nested chain effect whose eight slots each hold a parametric EQ bank)
// into a fresh eight-slot chain, against libplist alone decoding the same
// file's property list, timed in alternation (the median of the pairs'
// ratios). Goal: at most 5 times libplist.
//   brev_bench_ChainPresetLoad [pairs]
#include <plist/plist.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PairedTiming.h"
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

// The time of one load into a fresh chain, the chain made and freed outside it.
double loadNs(CfURL* url) {
  Ref<XAudioSendsManager> chain = makeRef<XAudioSendsManager>(2, kSlots);
  const auto t0 = std::chrono::steady_clock::now();
  const int status = chain->loadPreset(url);
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  if (status != 0 || chain->slot(kSlots - 1)->audioEffect()->ownInsertChain()->slot(7)->currentAudioEffectID() != 1) {
    std::fprintf(stderr, "the preset did not load whole\n");
    std::exit(1);
  }
  chain->dispose();
  return ns;
}

// The same file read as the load reads it, then parsed by libplist.
double libplistNs() {
  const auto t0 = std::chrono::steady_clock::now();
  const std::vector<char> bytes = fileBytes();
  plist_t tree = nullptr;
  plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &tree);
  if (!tree) {
    std::fprintf(stderr, "libplist refused the file\n");
    std::exit(1);
  }
  // The load lets go of its parsed tree too.
  plist_free(tree);
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 41;
  Ref<XFrameworkManager> framework = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(framework);
  double ratio = 0;
  {
    SystemLogCapture quiet;
    const Ref<CfURL> url = CfURL::fromFilePath(presetFile());
    std::printf("preset %s, %zu bytes\n", presetFile().c_str(), fileBytes().size());
    printPairHeader("libplist: read and plist_from_bin of the same file");
    const PairedTiming t = timeSelfTimedPairs([&] { return loadNs(url.get()); }, [] { return libplistNs(); }, pairs, 3);
    printPair("chain preset load", t, 5);
    ratio = t.ratio;
  }
  std::error_code ec;
  std::filesystem::remove(presetFile(), ec);
  XFrameworkManager::setDefaultXFrameworkManager({});
  return ratio <= 5 ? 0 : 2;
}

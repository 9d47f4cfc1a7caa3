// The CD layout's whole undo state, 99 regions and 99 tracks, written and
// restored, against libplist's binary write and
// parse of the same property list, alternated in pairs.
// Goal: at most 3 times libplist's time.
#include <plist/plist.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PairedTiming.h"
#include "audiofile/XAudioSelection.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 9;
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("brev-bench-cdundo-" + std::to_string(::getpid()));
  fs::create_directories(root);
  const std::string path = (root / "take.wav").string();
  const std::string cmd = "sox -D -n -r 44100 -c 2 -b 16 '" + path + "' synth 0.5 sine 440 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "sox failed\n");
    return 1;
  }
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  SystemLogCapture quiet;
  Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(2, 0);
  layout->setUndoRedoEnabled(false);
  for (int i = 0; i < 99; ++i) {
    Ref<XAudioSelection> part = makeRef<XAudioSelection>(-1, uint64_t(i) * 100, 4410);
    if (!layout->appendAudioCDRegionByURL(CfURL::fromFilePath(path).get(), 0, part.get(), {}, true, nullptr, nullptr)) {
      std::fprintf(stderr, "append %d failed\n", i);
      return 1;
    }
  }
  if (layout->numOfCDTracks() != 99) {
    std::fprintf(stderr, "tracks: %lld regions: %lld\n", (long long)layout->numOfCDTracks(),
                 (long long)layout->numOfAudioCDRegions());
    return 1;
  }
  layout->setUndoRedoEnabled(true);

  auto state = [&] {
    Ref<CfDictionary> d = CfDictionary::make(true);
    if (!layout->prepareUndoState(*d, nullptr, nullptr)) std::abort();
    return d;
  };
  // The undo manager keeps the state in memory; the peer writes and parses
  // the same tree (URLs as text) in libplist's binary form.
  std::string why;
  const std::vector<uint8_t> bytes = KeyedArchiver::archivedData(PropertyList::withURLsAsText(state().get()), &why);
  if (bytes.empty()) {
    std::fprintf(stderr, "archive failed: %s\n", why.c_str());
    return 1;
  }
  plist_t tree = nullptr;
  plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &tree);
  if (!tree) return 1;

  auto ours = [&] {
    Ref<CfDictionary> d = state();
    if (!layout->doUndoState(*d, nullptr, nullptr)) std::abort();
  };
  auto peer = [&] {
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(tree, &out, &length);
    if (!out) std::abort();
    plist_t again = nullptr;
    plist_from_bin(out, length, &again);
    if (!again) std::abort();
    plist_free(again);
    free(out);
  };
  printPairHeader("libplist plist_to_bin and plist_from_bin of the same property list");
  printPair("layout undo state 99 regions + 99 tracks", timePairs(ours, peer, pairs, 1), 3.0);
  std::printf("undo state archive bytes: %zu\n", bytes.size());
  plist_free(tree);
  layout->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
  fs::remove_all(root);
  return 0;
}

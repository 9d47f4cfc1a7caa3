// Saving the batch processor's project entry, 1,000 rows over ten files and
// eleven set slots, into its keyed archive, against libplist's own binary
// write of the same property list, alternated in pairs.
// Goal: at most 3 times libplist's time.
#include <plist/plist.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PairedTiming.h"
#include "batch/XBatchProcessor.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 9;
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("brev-bench-batch-" + std::to_string(::getpid()));
  fs::create_directories(root / "Bench.brevproject" / "AudioFiles");
  Ref<XAudioProjectDocument> doc = makeRef<XAudioProjectDocument>();
  doc->setAudioFilesFolderURL(CfURL::fromFilePath((root / "Bench.brevproject" / "AudioFiles").string(), true));
  XAudioProjectDocument::setCurrentAudioProject(doc);
  Ref<XAudioDocsListController> list = makeRef<XAudioDocsListController>();
  doc->setDocsListController(list);
  Ref<XBatchProcessor> batch = list->batchProcessor();

  SystemLogCapture quiet;
  // The table is built without undo steps: each addition records the whole
  // state, which the entry's save does not need.
  batch->setUndoRedoEnabled(false);
  // Ten files of 100 rows each give the 1,000 rows. Each file lasts 0.1 s, as only the table
  // entries matter here, not the audio.
  for (int f = 0; f < 10; ++f) {
    const std::string path = (root / ("Take " + std::to_string(f) + ".wav")).string();
    const std::string cmd = "sox -D -n -r 44100 -c 2 -b 16 '" + path + "' synth 0.1 sine 440 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return 1;
    Ref<XAudioDocsListAudioFileItem> item = list->addAudioFile(CfURL::fromFilePath(path).get());
    for (int r = 0; r < 100; ++r) {
      // The second argument steps from 0 to 990, so the 100 rows of one file carry different
      // selections.
      Ref<XAudioSelection> part = makeRef<XAudioSelection>(-1, uint64_t(r) * 10, 2000);
      if (!batch->addBatchProcessorItemByURL(item->sourceFileURL().get(), -1, part.get(), {})) return 1;
    }
  }
  // Slot i takes ids[i]: slot 0 gets function 2 and slot 10 gets function 17. The loop's bound of
  // 11 must match the length of this list.
  const int64_t ids[] = {2, 3, 4, 5, 6, 8, 9, 10, 15, 16, 17};
  for (int64_t i = 0; i < 11; ++i) batch->setItemFuncID(i, ids[i]);
  batch->setUndoRedoEnabled(true);

  // Builds a new dictionary on every call, so our timed side pays for collecting the batch's state
  // as well as for encoding it. A refusal aborts, since a time for an incomplete entry would mean
  // nothing.
  auto entry = [&] {
    Ref<CfDictionary> d = CfDictionary::make(true);
    if (!batch->prepareProjectRestore(*d, nullptr)) std::abort();
    return d;
  };
  // This untimed archive is the reference for both sides: the peer's tree is parsed from it, and
  // its size is what each timed save must reach.
  const std::vector<uint8_t> bytes = KeyedArchiver::archivedData(entry());
  if (bytes.empty()) return 1;
  // Stays null if libplist cannot parse the archive, which ends the run with status 1.
  plist_t tree = nullptr;
  plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &tree);
  if (!tree) return 1;

  // The size check stops the benchmark if a save produces more or less than the reference did.
  auto ours = [&] {
    if (KeyedArchiver::archivedData(entry()).size() != bytes.size()) std::abort();
  };
  // The tree is parsed once outside the clock, so the peer is timed on writing only. plist_to_bin
  // allocates the output buffer and leaves it to the caller, so freeing it is part of each call.
  auto peer = [&] {
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(tree, &out, &length);
    if (!out) std::abort();
    free(out);
  };
  printPairHeader("libplist plist_to_bin of the same property list");
  printPair("batch entry 1,000 rows + 11 slots", timePairs(ours, peer, pairs, 1), 3.0);
  std::printf("entry archive bytes: %zu\n", bytes.size());
  // The tree belongs to this function, and both timed closures are finished with it by now.
  plist_free(tree);
  list->dispose();
  XAudioProjectDocument::setCurrentAudioProject({});
  fs::remove_all(root);
  return 0;
}

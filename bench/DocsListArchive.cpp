// Writing and reading the archive of a documents list of 10,000 audio-file
// items (half imported into the package, half with a bookmark to a file
// outside it) with the modules' nested restore entries, against libplist's
// own binary write and parse of the same property list, alternated in pairs.
// Goal: at most 3 times libplist's time.
#include <plist/plist.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PairedTiming.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 7;
  namespace fs = std::filesystem;
  // The process id in the name gives each run a folder of its own, which matters because the whole
  // folder is removed at the end.
  const fs::path root = fs::temp_directory_path() / ("brev-bench-docslist-" + std::to_string(::getpid()));
  const fs::path package = root / "Bench.brevproject";
  fs::create_directories(package / "AudioFiles");
  const fs::path outside = root / "outside.wav";
  std::ofstream(outside) << "x";

  Ref<XAudioProjectDocument> doc = makeRef<XAudioProjectDocument>();
  // The document has its audio folder and is the current project before the first item is made,
  // and the items' imported URLs below point into that same folder.
  doc->setAudioFilesFolderURL(CfURL::fromFilePath((package / "AudioFiles").string(), true));
  XAudioProjectDocument::setCurrentAudioProject(doc);
  Ref<XAudioDocsListController> list = makeRef<XAudioDocsListController>();
  doc->setDocsListController(list);
  const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
  for (int i = 0; i < count; ++i) {
    const std::string name = "Take " + std::to_string(i);
    auto item = makeRef<XAudioDocsListAudioFileItem>(name, CfURL::fromFilePath(outside.string()));
    // Odd numbers get a second URL inside the package: item 0 keeps only the outside file, item 1
    // also gets AudioFiles/Take 1.wav. Nothing is written at those paths; outside.wav is the one
    // audio file on disk, shared by all items.
    if (i % 2) item->setImportedFileURL(CfURL::fromFilePath((package / "AudioFiles" / (name + ".wav")).string()));
    list->addAudioFileItem(item);
  }
  std::string error;
  const std::vector<uint8_t> bytes = list->archivedData(&error);
  if (bytes.empty()) {
    std::fprintf(stderr, "archive failed: %s\n", error.c_str());
    return 1;
  }
  // Parsed once, untimed, from our own archive, so that libplist works on exactly the same
  // property list. The peer reads this tree in every round, so it is freed only after the timing.
  plist_t tree = nullptr;
  plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &tree);

  SystemLogCapture quiet;
  // A full round trip, with the release of the rebuilt list inside the time, as the peer's
  // plist_free is. The count check aborts the run, so a list that lost items can't pass for a fast
  // one.
  auto ours = [&] {
    const std::vector<uint8_t> b = list->archivedData();
    Ref<XAudioDocsListController> back = XAudioDocsListController::unarchive(b, nullptr);
    if (!back || back->numOfItems(4) != count) std::abort();
    back->dispose();
  };
  auto peer = [&] {
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(tree, &out, &length);
    plist_t again = nullptr;
    plist_from_bin(out, length, &again);
    if (!again) std::abort();
    plist_free(again);
    free(out);
  };
  printPairHeader("libplist plist_to_bin + plist_from_bin of the same list");
  printPair("archive 10,000 items write+read", timePairs(ours, peer, pairs, 1), 3.0);
  std::printf("archive bytes: %zu\n", bytes.size());
  plist_free(tree);
  list->dispose();
  XAudioProjectDocument::setCurrentAudioProject({});
  fs::remove_all(root);
  return 0;
}

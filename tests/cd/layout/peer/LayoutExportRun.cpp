// One copy of the program exporting a CD layout, for the tests that run two
// at once:
//   brev_layout_export ddp|tracks <ready-fd> <go-fd> <folder> <audio file>...
// It builds a layout of the files (one track each), writes a byte to
// <ready-fd>, waits until <go-fd> reaches its end (the test closes it for
// every run at once, so that two runs start their exports together),
// exports the layout into <folder> as a DDP set or as one AIFF file a
// track, and prints the export's status. The home, support and
// "Temporary Files" folders are the ones $BREV_HOME names, shared by every
// run the test starts, as two copies of the program share them.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "audiofile/XAudioFileMasterFactory.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "support/LayerLinks.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 6) return 2;
  const std::string mode = argv[1];
  const int ready = std::atoi(argv[2]), go = std::atoi(argv[3]);
  brevtest::installLayerLinks();
  setenv("JACK_DEFAULT_SERVER", ("brev-none-" + std::to_string(getpid())).c_str(), 1);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  XAudioCDLayout::setDDPFileManagerFactory([] { return makeRef<XDDP_DDPFileManager>(); });
  // The journal the program's start-up sets.
  if (Ref<CfURL> support = XAudioFileMasterFactory::suppFolderURL()) {
    const fs::path journal = fs::path(support->path()) / "DDP exports";
    std::error_code ec;
    fs::create_directories(journal, ec);
    XDDP_StagedImageSet::setJournalFolder(journal.string());
  }
  int rc = 1;
  {
    Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(2, 0);
    for (int i = 5; i < argc; ++i) {
      Ref<XError> error;
      if (!layout->appendAudioCDRegionByURL(CfURL::fromFilePath(argv[i]).get(), 2000, nullptr,
                                            CfString::fromUTF8("Track " + std::to_string(i - 4)), true, nullptr,
                                            &error)) {
        std::cout << "layout failed\n";
        return 2;
      }
    }
    const char byte = 1;
    if (::write(ready, &byte, 1) != 1) return 2;
    ::close(ready);
    char sink = 0;
    while (::read(go, &sink, 1) > 0) {}
    ::close(go);
    const Ref<CfURL> folder = CfURL::fromFilePath(argv[4], true);
    if (mode == "ddp") {
      const OSStatus s = layout->exportAsDDP(folder.get(), true, false, 5);
      std::cout << "status " << s << "\n";
      rc = s == 0 ? 0 : 1;
    } else if (mode == "tracks") {
      rc = layout->exportAllCDTracksAsAudioFiles(44100.0f, uint32_t(FourCharCode("AIFF")), folder.get()) ? 0 : 1;
    }
    layout->dispose();
  }
  XAudioCDLayout::setDDPFileManagerFactory({});
  XFrameworkManager::setDefaultXFrameworkManager({});
  return rc;
}

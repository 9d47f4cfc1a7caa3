// The two runs of the cross-process round trip of the documents list.
//   write <folder> <out>: builds a list in <folder>/Song.brevproject, writes
//                         its archive as the package's "MetaData.plist" and
//                         describes the list in <out>.
//   read <package> <out>: reads "MetaData.plist" of the (moved) package and
//                         describes the list in <out>.
// The description names paths inside the package as "<package>/...".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "DocsListTestSupport.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/LayerLinks.h"

namespace {

using brevtest::shownInPackage;

// Both runs describe their list through this one function, so the two outputs can be compared line
// by line. Each root is followed by its children in list order, and the buses come last on a
// single line.
void print(std::ostream& out, const XAudioDocsListController& list, const std::string& package) {
  for (const auto& r : list.items()) {
    out << "root " << r->type() << " " << r->name() << "\n";
    for (const auto& c : r->children()) {
      out << "  item " << c->name() << " id " << c->uniqueID();
      // Only audio-file items carry URLs; any other child fails the cast and its line ends after
      // the id.
      if (auto* f = dynamic_cast<XAudioDocsListAudioFileItem*>(c.get()))
        out << " current " << shownInPackage(f->currentURL(), package) << " source "
            << shownInPackage(f->sourceFileURL(), package) << " valid " << f->isValid();
      out << "\n";
    }
  }
  out << "buses " << list.numOfAudioOutputManagers();
  for (uint64_t b = 0; b < list.numOfAudioOutputManagers(); ++b)
    out << " " << list.audioOutputManagerNameByIndex(b) << "=" << list.audioOutputManagerByIndex(b)->gain();
  out << "\n";
}

}  // namespace

// The exit status tells which step failed: 2 for a wrong argument count or unknown mode, 3 for
// sox, 4 for archiving, 5 for unarchiving. The output file is opened before the mode is examined,
// so an unknown mode still leaves an empty one.
int main(int argc, char** argv) {
  if (argc != 4) return 2;
  brevtest::installLayerLinks();
  const std::string mode = argv[1];
  std::ofstream out(argv[3]);
  // No JACK server of the machine is seen by the driver's hardware layer.
  setenv("JACK_DEFAULT_SERVER", ("brev-none-" + std::to_string(getpid())).c_str(), 1);
  Ref<XAudioDriver> driver = makeRef<XAudioDriver>();
  XAudioDriver::setCurrentAudioDriver(driver);
  std::map<std::string, int> restored;
  // Registered before any list is unarchived, so notifications posted during the restore are
  // counted too, by archive class name. The address of the map doubles as the observer's identity
  // for the removal at the end.
  NotificationCenter::defaultCenter().addObserver(&restored, kXAudioProjectClientUpdateAfterProjectRestore, nullptr,
                                                  [&](const Notification& n) {
                                                    if (auto* a = dynamic_cast<ArchiveCoding*>(n.object.get()))
                                                      ++restored[a->archiveClassName()];
                                                  });
  int status = 0;
  if (mode == "write") {
    const std::string folder = argv[2];
    brevtest::DocsListProject project(folder);
    const std::string copy = project.audioFiles + "/Imported.wav";
    // Used where it lies, outside the folder that moves.
    const std::string inPlace = (std::filesystem::path(folder).parent_path() / "InPlace.wav").string();
    if (!brevtest::makeSoxFile(copy) || !brevtest::makeSoxFile(inPlace)) return 3;
    Ref<XAudioDocsListAudioFileItem> a = project.list->addAudioFile(brevtest::fileURL(inPlace).get());
    Ref<XAudioDocsListAudioFileItem> b = project.list->addAudioFile(brevtest::fileURL(copy).get());
    project.list->addDocItem(1, "Mic");
    project.list->addDocItem(3, "Take recorder");
    project.list->renameItem(a, "Guitar");
    // The items were added as a, then b; asking for index 0 for b makes the stored order differ
    // from the order of adding.
    project.list->reorderAudioFileItem(b.get(), 0);
    // 0.5 is exact in binary, so the gain prints the same before and after the round trip.
    if (Ref<XAudioOutputManager> bus = project.list->audioOutputManagerByIndex(2)) bus->setGain(0.5f);
    std::string error;
    const std::vector<uint8_t> bytes = project.list->archivedData(&error);
    if (bytes.empty()) {
      std::cerr << error << "\n";
      return 4;
    }
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // archive.
    std::ofstream(project.package + "/MetaData.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    print(out, *project.list, project.package);
  } else if (mode == "read") {
    const std::string package = argv[2];
    // No list is made here because unarchiving supplies it. The constructor assumes the name
    // Song.brevproject under the parent folder; the next call sets the package actually given.
    brevtest::DocsListProject project(std::filesystem::path(package).parent_path().string(), false);
    // Must precede unarchiving, so that the current document already names the moved package while
    // the list is decoded.
    project.movePackageTo(package);
    std::ifstream in(package + "/MetaData.plist", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string error;
    // Stored in the fixture so that its destructor disposes the restored list.
    project.list = XAudioDocsListController::unarchive(bytes, &error);
    if (!project.list) {
      std::cerr << error << "\n";
      return 5;
    }
    print(out, *project.list, package);
    for (const auto& [name, count] : restored) out << "restored " << name << " " << count << "\n";
  } else {
    status = 2;
  }
  // The callback writes to a local map by reference, so it has to go before the map does.
  NotificationCenter::defaultCenter().removeObserversOf(&restored);
  XAudioDriver::setCurrentAudioDriver(nullptr);
  return status;
}

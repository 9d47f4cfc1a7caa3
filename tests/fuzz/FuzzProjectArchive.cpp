// The documents list's project archive, read inside a project whose
// "AudioFiles" folder lies in the scratch folder; every item is then removed
// and the list disposed of.
#include <filesystem>
#include <vector>

#include "fuzz/FuzzHarnesses.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

int brevFuzzProjectArchive(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  static Ref<XAudioProjectDocument> project = [] {
    // The centre is made first so that it outlives the project at exit:
    // the project's destructor removes its observers from it.
    NotificationCenter::defaultCenter();
    Ref<XAudioProjectDocument> p = makeRef<XAudioProjectDocument>();
    const std::string folder = brevFuzzScratchFolder() + "/Fuzz.brevproject/AudioFiles";
    std::filesystem::create_directories(folder);
    p->setAudioFilesFolderURL(CfURL::fromFilePath(folder, true));
    return p;
  }();
  XAudioProjectDocument::setCurrentAudioProject(project);
  std::string error;
  Ref<XAudioDocsListController> list =
      XAudioDocsListController::unarchive(std::vector<uint8_t>(data, data + size), &error);
  if (list) {
    list->removeAllItems(false);
    list->dispose();
  }
  XAudioProjectDocument::setCurrentAudioProject({});
  return 0;
}

// An older disc-image file (an AIFF file with the older application chunk)
// imported into a fresh layout of a project, then the layout and the list
// disposed of and the project's copies removed.
#include <filesystem>

#include "cd/layout/XAudioCDLayout.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzProjectEntrySupport.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioProjectDocument.h"

namespace fs = std::filesystem;

int brevFuzzDiscImage(const uint8_t* data, size_t size) {
  SystemLogCapture quiet;
  Ref<XAudioProjectDocument> project = brevFuzzEntryProject();
  const std::string path = brevFuzzWriteFile("image.aiff", data, size);
  Ref<XAudioDocsListController> list = makeRef<XAudioDocsListController>();
  list->setAudioProject(project);
  Ref<XAudioCDLayout> layout = makeRef<XAudioCDLayout>(2, 0);
  layout->setDocsListController(list);
  layout->importBREVv4CDROMImageFile(CfURL::fromFilePath(path).get());
  layout->dispose();
  list->removeAllItems(false);
  list->dispose();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(project->audioFilesFolderURL()->path(), ec)) fs::remove_all(e.path(), ec);
  return 0;
}

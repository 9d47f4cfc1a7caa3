// The documents list's open panel: the chosen audio files go where the
// load-target selector ID says.
#include "audiofile/XAudioFileFactory.h"
#include "cd/layout/XAudioCDLayout.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListOpenPanel.h"

namespace {

// Not owned: the installer keeps the panel alive while it is set here. Null means that no panel is
// available.
XAudioDocsListOpenPanel* gOpenPanel = nullptr;

}  // namespace

void XAudioDocsListController::setOpenPanel(XAudioDocsListOpenPanel* panel) { gOpenPanel = panel; }

void XAudioDocsListController::openAudioFile(const CfRef& userData, int64_t selectorID) {
  // Without a panel the request ends here, before anything is retained.
  if (!gOpenPanel) return;
  XAudioDocsListOpenPanel::Options options;
  options.canChooseDirectories = false;
  // A replacement puts one file in the place of one item, so multiple selection is turned off for
  // it alone.
  options.allowsMultipleSelection = selectorID != kReplaceProjectAudioFileSelectorID;
  options.message = selectorID == kReplaceProjectAudioFileSelectorID ? "Choose the audio file to load"
                                                                     : "Choose one or more audio files";
  // The list and the user data stay alive until the panel has answered.
  Ref<XAudioDocsListController> self = Ref<XAudioDocsListController>::retain(this);
  gOpenPanel->beginSheet(options, [self, userData, selectorID](int64_t response, const std::vector<Ref<CfURL>>& urls) {
    // Any response but 1 counts as a cancel and leaves the list as it was.
    if (response != 1) return;
    for (const Ref<CfURL>& url : urls) {
      // Entries are judged one by one, so an unsuitable file does not stop the others.
      if (!url || !XAudioFileFactory::isAcceptableAudioFile(url.get())) continue;
      switch (selectorID) {
        case kLoadIntoProjectOnlySelectorID: self->addAudioFile(url.get()); break;
        case kLoadAlsoIntoAudioEditorSelectorID: self->loadAudioFileIntoAudioEditorByURL(url.get()); break;
        case kLoadAlsoIntoBatchProcessorSelectorID: self->loadAudioFileIntoBatchProcessorByURL(url.get()); break;
        case kReplaceProjectAudioFileSelectorID:
          // The user data must be the item to replace; null or another type makes the cast null
          // and nothing happens.
          if (auto* item = dynamic_cast<XAudioDocsListAudioFileItem*>(userData.get()))
            self->replaceProjectAudioFile(Ref<XAudioDocsListAudioFileItem>::retain(item), url);
          break;
        case kInsertIntoAudioCDLayoutSelectorID: {
          Ref<XAudioCDLayout> layout = self->audioCDLayout();
          // The current region index is read again for each file. Without a layout it is -1, the
          // same value the adding case below passes, so both calls are then identical.
          self->loadAudioFileIntoAudioCDLayoutByURL(url.get(), false, layout ? layout->currentAudioCDRegionIndex() : -1,
                                                    -1, nullptr, nullptr);
          break;
        }
        case kLoadAlsoIntoAudioCDLayoutSelectorID:
        case kAddRegionToAudioCDLayoutSelectorID:
          self->loadAudioFileIntoAudioCDLayoutByURL(url.get(), false, -1, -1, nullptr, nullptr);
          break;
        default:
          // Replacing a CD region and importing do not come through the panel.
          break;
      }
    }
  });
}

// What the documents outline's cells, buttons and row menus ask of the list.

#include "core/CXException.h"
#include "core/ReportError.h"
#include "midi/XSDSSampler.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"

// ---- The outline's cell buttons ----

void XAudioDocsListController::audioFileItemTableCellViewInfoButton(int64_t index) {
  Ref<XOutlineViewListItem> item = itemByType(kXAudioDocsListAudioFilesType, index);
  if (auto* f = dynamic_cast<XAudioDocsListAudioFileItem*>(item.get())) showSourceURLOnTheFinder(f);
}

void XAudioDocsListController::audioDocsListItemTableCellViewAddItem(int32_t type) {
  try {
    if (type == kXAudioDocsListAudioInputsType || type == kXAudioDocsListAudioInputRecordersType)
      addDocItem(type);
    else if (type == kXAudioDocsListAudioFilesType)
      openAudioFile(Ref<CfObject>::retain(this), kLoadIntoProjectOnlySelectorID);
  } catch (const CXException& e) {
    ReportError("XAudioDocsListItemTableCellView:addItem:sender:", e.status());
  }
}

void XAudioDocsListController::audioDocsListItemTableCellViewRemoveItem(int32_t type) {
  removeSelectedItemByType(type, true);
}

void XAudioDocsListController::audioDocsListItemTableCellViewSaveItem(int32_t type) { exportSelectedItemByType(type); }

void XAudioDocsListController::revealInFileManager(const Ref<CfURL>& url) {
  if (url && workspace()) workspace()->activateFileViewerSelectingURLs({url});
}

QMenu* XAudioDocsListController::defaultMenuForRow(int64_t row) {
  const CfObject* item = outlineTable() ? outlineTable()->itemAtRow(row) : nullptr;
  switch (itemType(item)) {
    case kXAudioDocsListAudioFilesType: return audioFileItemMenu_;
    case kXAudioDocsListAudioInputsType: return audioInputItemMenu_;
    case kXAudioDocsListAudioInputRecordersType: return audioInputRecorderItemMenu_;
    case kXAudioDocsListVirtualInstrumentsType: return virtualInstrumentsItemMenu_;
    default: return nullptr;
  }
}

// A sample received from a sampler over MIDI: its mono file in the
// temporary folder is listed and imported into the project like any other
// file. A Cancel or a failed reception (the sampler has told why) adds nothing.
OSStatus XAudioDocsListController::midiSDSReceive() {
  try {
    Ref<XAudioDocsListController> keep = Ref<XAudioDocsListController>::retain(this);
    Ref<XSDSSampler> sampler = XSDSSampler::sharedSDSSampler();
    ThrowIfNil(sampler.get());
    Ref<CfURL> received = sampler->SDSMidiRXwDLG();
    if (!received) return kCXErrUserCanceled;
    ThrowIfNil(importAudioFileIntoProject(received.get()).get());
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController midiSDSReceive", e.GetCode());
    return e.GetCode();
  }
}

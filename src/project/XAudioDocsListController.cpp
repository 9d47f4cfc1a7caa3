#include "project/XAudioDocsListController.h"

#include <algorithm>
#include <filesystem>

#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "players/XAudioFilePlayer.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/corefoundation/CfArray.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListEditorLoader.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

OSStatus moduleMissing(const char* operation, const char* module) {
  SystemLogf("[XAudioDocsListController %s] the project has no %s", operation, module);
  ReportError(std::string("XAudioDocsListController ") + operation, kCXErrNilP);
  return kCXErrNilP;
}

}  // namespace

XAudioDocsListController::XAudioDocsListController() = default;
XAudioDocsListController::~XAudioDocsListController() {
  if (audioFileEditor_) audioFileEditor_->dispose();
}

bool XAudioDocsListController::renameItemByAudioGenerator(XAudioGenerator* source, const Ref<CfString>& newName) {
  return source && newName && !newName->utf16().empty();
}

void XAudioDocsListController::addAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item) {
  if (item) audioFileItems_.push_back(item);
}

void XAudioDocsListController::removeAudioFileItem(const XAudioDocsListAudioFileItem* item) {
  std::erase_if(audioFileItems_, [item](const Ref<XAudioDocsListAudioFileItem>& i) { return i.get() == item; });
}

void XAudioDocsListController::renameAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item,
                                                   const Ref<CfString>& name) {
  if (!item) return;
  item->setName(name);
  Ref<CfDictionary> d = CfDictionary::make();
  d->setObject("sender", CfRef::retain(this));
  d->setObject("item", item);
  NotificationCenter::defaultCenter().post(kXAudioDocsListControllerRenameItem, d);
}

void XAudioDocsListController::replaceProjectAudioFile(const Ref<XAudioDocsListAudioFileItem>& item,
                                                       const Ref<CfURL>& url) {
  if (!item) return;
  item->setCurrentURL(url);
  Ref<CfDictionary> d = CfDictionary::make();
  d->setObject("sender", CfRef::retain(this));
  d->setObject("item", item);
  NotificationCenter::defaultCenter().post(kXAudioDocsListControllerReplaceProjectAudioFile, d);
}

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::audioFileItemByImportedURL(const CfURL* url) const {
  if (!url) return {};
  for (const auto& i : audioFileItems_)
    if (i->currentURL() && XFileUtilities::compareURLs(i->currentURL().get(), url)) return i;
  return {};
}

Ref<CfString> XAudioDocsListController::audioFileItemNameByURL(const CfURL* url) const {
  Ref<XAudioDocsListAudioFileItem> i = audioFileItemByImportedURL(url);
  return i ? i->name() : Ref<CfString>();
}

Ref<CfURL> XAudioDocsListController::sourceAudioFileURLByCurrentURL(const CfURL* url) const {
  Ref<XAudioDocsListAudioFileItem> i = audioFileItemByImportedURL(url);
  return i ? i->sourceURL() : Ref<CfURL>();
}

bool XAudioDocsListController::isSourceAudioFileURLIntoProjectBundle(const CfURL* url) const {
  if (!url || !projectBundleURL_ || !url->isFileURL()) return false;
  namespace fs = std::filesystem;
  const fs::path bundle = fs::path(projectBundleURL_->path()).lexically_normal();
  const fs::path file = fs::path(url->path()).lexically_normal();
  const fs::path rel = file.lexically_relative(bundle);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

OSStatus XAudioDocsListController::loadAudioFileIntoAudioCDLayoutByURL(const CfURL*, bool, int64_t, int64_t,
                                                                       const XAudioSelection*,
                                                                       const XAudioCDTextRecord*) {
  return moduleMissing("loadAudioFileIntoAudioCDLayoutByURL", "audio-CD layout");
}

OSStatus XAudioDocsListController::audioFileMarkersToAudioCDLayout(const CfURL*) {
  return moduleMissing("audioFileMarkersToAudioCDLayout", "audio-CD layout");
}

OSStatus XAudioDocsListController::audioFileRegionsToAudioCDLayout(const CfURL*) {
  return moduleMissing("audioFileRegionsToAudioCDLayout", "audio-CD layout");
}

OSStatus XAudioDocsListController::loadAudioFileIntoBatchProcessorByURL(const CfURL*, bool, int64_t,
                                                                        const XAudioSelection*) {
  return moduleMissing("loadAudioFileIntoBatchProcessorByURL", "batch processor");
}

OSStatus XAudioDocsListController::audioFileMarkersToBatchProcessor(const CfURL*) {
  return moduleMissing("audioFileMarkersToBatchProcessor", "batch processor");
}

OSStatus XAudioDocsListController::audioFileRegionsToBatchProcessor(const CfURL*) {
  return moduleMissing("audioFileRegionsToBatchProcessor", "batch processor");
}

// ---- Loading into the audio editor; the list's own drag ----

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::loadAudioFileIntoAudioEditorByURL(const CfURL* url) {
  try {
    std::error_code ec;
    ThrowIf(!url || !url->isFileURL() || !std::filesystem::is_regular_file(url->path(), ec), kCXErrFileNotFound);
    Ref<XAudioDocsListAudioFileItem> item = audioFileItemByImportedURL(url);
    if (!item) {
      Ref<CfURL> copy = CfURL::fromFilePath(url->path());
      item = makeRef<XAudioDocsListAudioFileItem>(
          CfString::fromUTF8(std::filesystem::path(url->path()).filename().string()), copy, copy);
    }
    const OSStatus s = loadItemIntoAudioFileEditor(item);
    ThrowIf(s != 0, s);
    return item;
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController loadAudioFileIntoAudioEditorByURL", e.GetCode());
    return {};
  }
}

OSStatus XAudioDocsListController::loadItemIntoAudioFileEditor(const Ref<XAudioDocsListAudioFileItem>& item) {
  try {
    ThrowIfNil(item.get());
    const bool listed = std::any_of(audioFileItems_.begin(), audioFileItems_.end(),
                                    [&](const Ref<XAudioDocsListAudioFileItem>& i) { return i.get() == item.get(); });
    if (!listed) addAudioFileItem(item);
    // A registered loader stands in for the project's own editor model.
    if (audioEditorLoader_) return audioEditorLoader_->loadAudioFileItemIntoAudioEditor(item);
    return audioFileEditor()->loadAudioFileItemIntoAudioEditor(item);
  } catch (const CXException& e) {
    ReportError("XAudioDocsListController loadItemIntoAudioFileEditor", e.GetCode());
    return e.GetCode();
  }
}

Ref<CfArray> XAudioDocsListController::currentlyDraggedObjects() const {
  return currentlyDraggedObjects_ ? currentlyDraggedObjects_ : CfArray::make();
}

void XAudioDocsListController::setCurrentlyDraggedObjects(const Ref<CfArray>& items) {
  currentlyDraggedObjects_ = items;
}

// ---------------------------------------------------------------------------
// The audio editor

Ref<XAudioFileEditor> XAudioDocsListController::audioFileEditor() {
  if (!audioFileEditor_) {
    audioFileEditor_ = makeRef<XAudioFileEditor>();
    audioFileEditor_->setDocsListController(Ref<XAudioDocsListController>::retain(this));
  }
  return audioFileEditor_;
}

void XAudioDocsListController::setAudioFileEditor(const Ref<XAudioFileEditor>& editor) {
  audioFileEditor_ = editor;
  if (editor) editor->setDocsListController(Ref<XAudioDocsListController>::retain(this));
}

Ref<CfURL> XAudioDocsListController::audioFileURLByFileName(const Ref<CfString>& name) const {
  if (!name) return {};
  for (const auto& i : audioFileItems_)
    if (i->name() && i->name()->utf16() == name->utf16()) return i->currentURL();
  return {};
}

Ref<CfURL> XAudioDocsListController::importAudioFileIntoProject(const CfURL* url) {
  if (!url || !url->isFileURL()) return {};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(url->path(), ec)) return {};
  return Ref<CfURL>::retain(const_cast<CfURL*>(url));
}

void XAudioDocsListController::closeAudioFileEditor() {
  if (!audioFileEditor_) return;
  audioFileEditor_->doStop();
  audioFileEditor_->dispose();
}

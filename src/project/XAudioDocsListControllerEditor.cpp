// The hand-offs to the CD layout, and loading files into the audio editor.
#include <algorithm>
#include <filesystem>

#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/foundation/SystemLog.h"
#include "project/XAudioDocsListAudioEditorItem.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListEditorLoader.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

OSStatus moduleMissing(const char* operation, const char* module) {
  SystemLogf("[XAudioDocsListController %s] the project has no %s", operation, module);
  ReportError(std::string("XAudioDocsListController ") + operation, kCXErrNilP);
  return kCXErrNilP;
}

}  // namespace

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

// ---- Loading into the audio editor; the list's own drag ----

Ref<XAudioDocsListAudioFileItem> XAudioDocsListController::loadAudioFileIntoAudioEditorByURL(const CfURL* url) {
  try {
    std::error_code ec;
    ThrowIf(!url || !url->isFileURL() || !std::filesystem::is_regular_file(url->path(), ec), kCXErrFileNotFound);
    Ref<XAudioDocsListAudioFileItem> item = audioFileItemByURL(url);
    if (!item) item = addAudioFile(url);
    ThrowIfNil(item.get());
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
    if (!isAudioFileItemOnList(item.get())) addAudioFileItem(item);
    // A registered loader stands in for the project's own editor model.
    if (audioEditorLoader_) return audioEditorLoader_->loadAudioFileItemIntoAudioEditor(item);
    Ref<XAudioFileEditor> editor = audioFileEditor();
    ThrowIfNil(editor.get());
    return editor->loadAudioFileItemIntoAudioEditor(item);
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

void XAudioDocsListController::setAudioFileEditor(const Ref<XAudioFileEditor>& editor) {
  Ref<XOutlineViewRootItem> root = rootItemByType(6);
  auto* item = root && !root->children().empty()
                   ? dynamic_cast<XAudioDocsListAudioEditorItem*>(root->children().front().get())
                   : nullptr;
  if (!item) return;
  item->setAudioFileEditor(editor);
  if (editor) editor->setDocsListController(Ref<XAudioDocsListController>::retain(this));
}

Ref<CfURL> XAudioDocsListController::importAudioFileIntoProject(const CfURL* url) {
  if (!url || !url->isFileURL()) return {};
  std::error_code ec;
  if (!std::filesystem::is_regular_file(url->path(), ec)) return {};
  return Ref<CfURL>::retain(const_cast<CfURL*>(url));
}

void XAudioDocsListController::closeAudioFileEditor() {
  Ref<XAudioFileEditor> editor = audioFileEditor();
  if (!editor) return;
  editor->doStop();
  editor->dispose();
}

// Batch preset files: the function chain, the shown step editor and the
// destination format as a keyed archive of one dictionary.

#include <filesystem>
#include <fstream>

#include "batch/XBatchProcessor.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAudioEffectFilePanels.h"
#include "effects/XAudioEffectProjectLink.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SafeFileReplace.h"

namespace {

constexpr const char kFileType[] = "brevBatchPreset";
// These keys are the file format. A file without the first is rejected, one without the second
// opens editor index 0, and one without the third leaves the destination format as it is.
constexpr const char kFuncsKey[] = "funcArrayProjectRestores";
constexpr const char kEditorIndexKey[] = "currentFuncEditorViewIndex";
constexpr const char kDestKey[] = "destFileSettings";
// A preset is a few kilobytes; this program writes at most one chain's
// slots, each a few levels deep.
constexpr size_t kMaxFileBytes = size_t(4) << 20;
constexpr size_t kMaxDepth = 32;

std::string localized(std::string_view key) { return LocalizedString({}, key, ""); }

// With no link installed this does nothing, so the panels also work without a project window.
void hideProjectWindows(bool hide) {
  if (XAudioEffectProjectLink* link = XAudioEffectProjectLink::installed())
    link->hideAllCurrentPluginAndToolWindows(hide);
}

const void* projectWindow() {
  XAudioEffectProjectLink* link = XAudioEffectProjectLink::installed();
  return link ? link->projectWindow() : nullptr;
}

// Each failure here gets the one code kNotAPreset, which the panel callback turns into the text
// about an invalid preset file.
std::vector<uint8_t> readPresetFile(const CfURL* url) {
  ThrowIf(!url, XBatchProcessor::kNotAPreset);
  const std::string path = url->path();
  // The error_code overloads report through ec instead of throwing filesystem_error, which
  // loadPreset's handler for CXException would not catch.
  std::error_code ec;
  ThrowIf(!std::filesystem::is_regular_file(path, ec), XBatchProcessor::kNotAPreset);
  const auto size = std::filesystem::file_size(path, ec);
  // Checked before the buffer is allocated, so a huge file costs no memory. 4194304 bytes still
  // pass, 4194305 do not.
  ThrowIf(ec || size == 0 || size > kMaxFileBytes, XBatchProcessor::kNotAPreset);
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank after its size was taken gives a short read, and is refused rather than
  // decoded in part.
  ThrowIf(!in || in.gcount() != static_cast<std::streamsize>(bytes.size()), XBatchProcessor::kNotAPreset);
  return bytes;
}

}  // namespace

OSStatus XBatchProcessor::savePreset(const CfURL* url) {
  try {
    ThrowIf(!url, kCXErrNilP);
    Ref<CfArray> slots = CfArray::make();
    // Array position is the slot's place in the chain; loading rebuilds the slots in the same
    // order.
    for (const auto& slot : funcArray_) {
      Ref<CfDictionary> d = CfDictionary::make(true);
      slot->prepareProjectRestore(*d, nullptr);
      slots->appendObject(d);
    }
    Ref<CfDictionary> dest = CfDictionary::make(true);
    writeDestFormat(*dest);
    Ref<CfDictionary> root = CfDictionary::make(true);
    root->setObject(kFuncsKey, slots);
    root->setObject(kEditorIndexKey, CfNumber::fromInt64(currentFuncEditorViewIndex_));
    root->setObject(kDestKey, dest);
    // The archive is complete in memory before the target is touched, so a failure to encode
    // leaves an existing preset as it was.
    const std::vector<uint8_t> bytes = KeyedArchiver::archivedData(root);
    ThrowIf(bytes.empty(), kCXErrAsrt);
    ThrowIf(SafeFileReplace::writeFile(url->path(), bytes.data(), bytes.size()) != 0, kCXErrAsrt);
    return 0;
  } catch (const CXException& e) {
    ReportError("", e.GetCode());
    return e.GetCode();
  }
}

// Works in stages: read, decode, check, build new slots, then swap. A throw in any stage before
// the swap leaves funcArray_ untouched.
OSStatus XBatchProcessor::loadPreset(const CfURL* url) {
  try {
    const std::vector<uint8_t> bytes = readPresetFile(url);
    KeyedUnarchiver::Limits limits;
    limits.maxBytes = kMaxFileBytes;
    limits.maxDepth = kMaxDepth;
    std::string decodeError;
    // Owns the decoded tree. The plain pointers taken from it below are borrowed, so it has to
    // stay in scope until the last slot is restored.
    CfRef rootObject = KeyedUnarchiver::unarchive(bytes, {}, &decodeError, limits);
    // A failed decode and a root of another type both end as null here, since a dynamic_cast of
    // null is null.
    auto* root = dynamic_cast<CfDictionary*>(rootObject.get());
    ThrowIf(!root, kNotAPreset);
    auto* restores = dynamic_cast<CfArray*>(root->objectForKey(kFuncsKey));
    // A shorter array is accepted, even an empty one; the new chain then has just that many slots.
    ThrowIf(!restores || restores->count() > kNumOfFunctions, kNotAPreset);
    // Everything is read and checked before the chain changes.
    int64_t editorIndex = 0;
    // A missing index is fine and stays 0, but one of another type marks the file as no preset.
    if (CfObject* o = root->objectForKey(kEditorIndexKey)) {
      auto* n = dynamic_cast<CfNumber*>(o);
      ThrowIf(!n, kNotAPreset);
      editorIndex = n->int64Value();
    }
    bool hasDest = false;
    DestFormat format;
    if (CfObject* o = root->objectForKey(kDestKey)) {
      auto* d = dynamic_cast<CfDictionary*>(o);
      ThrowIf(!d, kNotAPreset);
      // Whatever code the format check throws is replaced, so that bad destination settings are
      // told as an invalid preset and not as a general error.
      try {
        format = destFormatFrom(*d);
      } catch (const CXException&) {
        ThrowCX(kNotAPreset);
      }
      hasDest = true;
    }
    // The slots are restored into a new chain, which replaces the current
    // one only when every slot took its dictionary.
    std::vector<Ref<XBatchProcessorFuncItem>> madeSlots;
    for (size_t i = 0; i < restores->count(); ++i) {
      auto* d = dynamic_cast<CfDictionary*>(restores->objectAt(i));
      Ref<XBatchProcessorFuncItem> slot = makeRef<XBatchProcessorFuncItem>(this);
      Ref<XError> slotError;
      // An array entry that is no dictionary gives a null d, which is tested first so that it is
      // never dereferenced.
      if (!d || !slot->projectRestore(*d, &slotError)) {
        showAlert(localized("Sorry, this preset file is not compatible."), 0, nullptr);
        ThrowCX(slotError ? slotError->code() : 0);
      }
      madeSlots.push_back(slot);
    }
    {
      // The slots were built outside the lock, which covers just the exchange. Afterwards
      // madeSlots holds the old chain, released at the end of the try block when the lock is
      // already gone.
      XLockGuard guard(*this);
      funcArray_.swap(madeSlots);
    }
    // The index refers to the new chain, so it is set after the swap; the broadcast comes last,
    // when chain, index and format all agree.
    setCurrentFuncEditorViewIndex(editorIndex);
    if (hasDest) applyDestFormat(format);
    broadcast(kXBatchProcessorProcFuncListChanged);
    return 0;
  } catch (const CXException& e) {
    ReportError("loadPreset failed", e.GetCode());
    return e.GetCode();
  }
}

void XBatchProcessor::savePreset() {
  XFilePanelRequest request;
  request.save = true;
  request.message = localized("Save a BatchProcessor preset as:");
  request.fileTypes = {kFileType};
  request.canSelectHiddenExtension = true;
  request.projectWindow = projectWindow();
  hideProjectWindows(true);
  // The callback holds its own reference, which keeps the processor alive until the panel has
  // answered.
  Ref<XBatchProcessor> self = Ref<XBatchProcessor>::retain(this);
  XAudioEffectFilePanels::run(request, [self](int response, const Ref<CfURL>& url) {
    if (response == kXFilePanelOKButton && url)
      if (OSStatus status = self->savePreset(url.get()))
        self->showAlert(localized("Sorry, an error occurred writing this preset file."), status, nullptr);
    // Outside the test of the response, so the project windows come back after a Cancel or a
    // failed save too.
    hideProjectWindows(false);
  });
}

void XBatchProcessor::loadPreset() {
  XFilePanelRequest request;
  request.message = localized("Select a .brevBatchPreset file:");
  request.fileTypes = {kFileType};
  request.projectWindow = projectWindow();
  hideProjectWindows(true);
  Ref<XBatchProcessor> self = Ref<XBatchProcessor>::retain(this);
  XAudioEffectFilePanels::run(request, [self](int response, const Ref<CfURL>& url) {
    // A cancelled panel skips the load; a failed load gets a text of its own for kNotAPreset and
    // the general one for other codes.
    if (response == kXFilePanelOKButton && url)
      if (OSStatus status = self->loadPreset(url.get()))
        self->showAlert(localized(status == kNotAPreset ? "Sorry, this is not a valid preset file."
                                                        : "Sorry, an error occurred. It was not possible to complete "
                                                          "the operation."),
                        status, nullptr);
    hideProjectWindows(false);
  });
}

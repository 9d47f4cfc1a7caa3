// Chain presets (".brevFxPreset" files) and the chain clipboard.
#include <filesystem>
#include <fstream>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectFilePanels.h"
#include "effects/XAudioEffectProjectLink.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XAudioSendsManagerClipboard.h"
#include "effects/XBREVEffect.h"
#include "effects/XBREVEffectAudioSendsManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace {
constexpr const char kDescKey[] = "plug-inDesc";
constexpr const char kPresetsKey[] = "plug-inPresets";
constexpr const char* kIDKey = XAudioEffectControl::kCurrentAudioEffectIDKey;
constexpr const char kPluginNameKey[] = "currentPluginName";
constexpr const char kManufacturerKey[] = "currentManufacturerName";
constexpr const char kFileType[] = "brevFxPreset";
// 16 shifted by 20 bits is 16,777,216 bytes. The limit is applied to the file size before reading
// and again by the decoder.
constexpr size_t kMaxFileBytes = size_t(16) << 20;
constexpr size_t kMaxDepth = 64;
// More entries than this is not a chain.
constexpr size_t kMaxEntries = 1024;

std::string localized(std::string_view key) { return LocalizedString({}, key, ""); }

// Shared by all chains for the run, and null until lastChainPresetFolder fills it or a panel
// choice does.
Ref<CfURL>& chainFolder() {
  static Ref<CfURL> folder;
  return folder;
}

void rememberFolderOf(const CfURL& file) {
  chainFolder() = CfURL::fromFilePath(std::filesystem::path(file.path()).parent_path().string(), true);
}

void hideProjectWindows(bool hide) {
  if (XAudioEffectProjectLink* link = XAudioEffectProjectLink::installed())
    link->hideAllCurrentPluginAndToolWindows(hide);
}

const void* projectWindow() {
  XAudioEffectProjectLink* link = XAudioEffectProjectLink::installed();
  return link ? link->projectWindow() : nullptr;
}

// The root's lists, or null when the entry is absent; anything but a list
// of dictionaries within the count limit is not a chain preset.
CfArray* dictionaryList(const CfDictionary& root, const char* key) {
  CfObject* o = root.objectForKey(key);
  if (!o) return nullptr;
  auto* list = dynamic_cast<CfArray*>(o);
  // An entry of the wrong type is refused, while an absent one gave null above: the caller decides
  // whether the list is required.
  ThrowIf(!list || list->count() > kMaxEntries, kXAudioSendsNotAPreset);
  for (size_t i = 0; i < list->count(); ++i)
    ThrowIf(!dynamic_cast<CfDictionary*>(list->objectAt(i)), kXAudioSendsNotAPreset);
  // From here on each element is known to be a dictionary, which the unchecked casts in
  // throwIfNestedTooDeep and loadPreset rely on.
  return list;
}

// A nested chain whose slots hold another nested chain is not in a preset
// this program writes, and each level multiplies what loading builds.
void throwIfNestedTooDeep(const CfArray& presets) {
  for (size_t i = 0; i < presets.count(); ++i) {
    const auto& slot = *static_cast<CfDictionary*>(presets.objectAt(i));
    auto* id = dynamic_cast<CfNumber*>(slot.objectForKey(kIDKey));
    auto* effect = dynamic_cast<CfDictionary*>(slot.objectForKey(kXBREVEffectPresetKey));
    // One level of nesting passes, a second one is refused. A slot without a readable ID or effect
    // dictionary is not judged here; that is left to the slot when it loads.
    if (id && id->int64Value() == XAudioEffectControl::kNestedChainID && effect)
      ThrowIf(XBREVEffectAudioSendsManager::nestsAnotherChain(*effect), kXAudioSendsNotAPreset);
  }
}

// Gives two kinds of failure: kCXErrNilP for a file that is missing, irregular or unreadable, and
// the not-a-preset code for one that is too large. The panel and paste callers show their
// invalid-file alert for the second kind only.
std::vector<uint8_t> readFile(const CfURL* url) {
  ThrowIf(!url, kCXErrNilP);
  const std::string path = url->path();
  std::error_code ec;
  ThrowIf(!std::filesystem::is_regular_file(path, ec), kCXErrNilP);
  const auto size = std::filesystem::file_size(path, ec);
  ThrowIf(ec != std::error_code(), kCXErrNilP);
  // Too large to be a chain preset: not one.
  ThrowIf(size > kMaxFileBytes, kXAudioSendsNotAPreset);
  std::ifstream in(path, std::ios::binary);
  ThrowIf(!in, kCXErrNilP);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Catches a file that shrank between the size query and the read. An empty file passes, with
  // zero bytes wanted and zero read, and is left to the decoder.
  ThrowIf(in.gcount() != static_cast<std::streamsize>(bytes.size()), kCXErrNilP);
  return bytes;
}
}  // namespace

Ref<CfURL> XAudioSendsManager::lastChainPresetFolder() {
  if (!chainFolder()) chainFolder() = XAudioFileFactory::fxPresetsDefaultFolder();
  return chainFolder();
}

Ref<CfDictionary> XAudioSendsManager::decodeChainPreset(const std::vector<uint8_t>& bytes) {
  KeyedUnarchiver::Limits limits;
  limits.maxBytes = kMaxFileBytes;
  limits.maxDepth = kMaxDepth;
  limits.maxObjects = 200000;
  std::string error;
  CfRef root = KeyedUnarchiver::unarchive(bytes, {}, &error, limits);
  auto* dict = dynamic_cast<CfDictionary*>(root.get());
  // The pointer is borrowed from root, so a reference of its own is taken before root lets go.
  return dict ? Ref<CfDictionary>::retain(dict) : Ref<CfDictionary>();
}

void XAudioSendsManager::showChainAlert(std::string_view message, OSStatus code, std::string_view explanation) {
  showAlert(message, code, explanation, nullptr);
}

// Checks the whole file, asks about plug-ins that are not installed, then hands the root to
// loadPresetPart2. Zero means the file was a readable chain preset, not that slots were loaded: it
// is also the answer after an abort.
OSStatus XAudioSendsManager::loadPreset(const CfURL* url) {
  try {
    std::vector<uint8_t> bytes = readFile(url);
    Ref<CfDictionary> root = decodeChainPreset(bytes);
    ThrowIf(!root, kXAudioSendsNotAPreset);
    // The descriptions are required. The presets list is optional here; without it loadPresetPart2
    // returns at once and the result is still zero.
    CfArray* desc = dictionaryList(*root, kDescKey);
    ThrowIf(!desc, kXAudioSendsNotAPreset);
    if (CfArray* presets = dictionaryList(*root, kPresetsKey)) throwIfNestedTooDeep(*presets);
    // Every description is read before anything is asked or loaded.
    struct Entry {
      int64_t id;
      std::string manufacturer, plugin;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < desc->count(); ++i) {
      const auto& d = *static_cast<CfDictionary*>(desc->objectAt(i));
      Entry e;
      // Whatever the value readers throw becomes the not-a-preset code, so a damaged description
      // leads to the same alert as a foreign file.
      try {
        e.id = xundostate::integer(d, kIDKey);
        Ref<CfString> p = xundostate::text(d, kPluginNameKey), m = xundostate::text(d, kManufacturerKey);
        e.plugin = p ? p->toUTF8() : std::string();
        e.manufacturer = m ? m->toUTF8() : std::string();
      } catch (const CXException&) {
        ThrowCX(kXAudioSendsNotAPreset);
      }
      entries.push_back(std::move(e));
    }
    XAUPluginsManager* plugins = XAUPluginsManager::defaultAUPluginsManager();
    for (const Entry& e : entries) {
      // Only Audio Unit slots depend on something installed on the system. With no plug-ins
      // manager, each of them counts as not installed.
      if (e.id != XAudioEffectControl::kAudioUnitID) continue;
      if (plugins && plugins->isPlugInAvailable(e.manufacturer, e.plugin)) continue;
      const std::string message = localized("ERROR: the plug-in ") + " " + e.manufacturer + "-" + e.plugin + " " +
                                  localized(" is not installed on this system.");
      bool ticked = false;
      // Without an alert presenter the answer stays at Continue, so the missing plug-in is only
      // logged and loading goes on.
      int answer = kAlertFirstButtonReturn;
      if (XAlertPresenter* presenter = XAlertPresenter::Installed())
        answer =
            presenter->runAlert(message, localized("You can also decide to proceed loading the other Effect plug-ins"),
                                {localized("Continue"), localized("Abort")}, true, &ticked);
      else
        SystemLog(message);
      // Still ahead of the undo point and the first slot change, so an abort leaves the chain as
      // it was.
      if (answer == kAlertSecondButtonReturn) return 0;
      // The tick box ends the questions, not the load: with three plug-ins missing and the box
      // ticked at the first, the other two are not asked about.
      if (ticked) break;
    }
    loadPresetPart2(*root);
    return 0;
  } catch (const CXException& e) {
    ReportError("loadPreset failed", e.GetCode());
    return e.GetCode();
  }
}

void XAudioSendsManager::loadPresetPart2(const CfDictionary& root) {
  CfArray* presets = dynamic_cast<CfArray*>(root.objectForKey(kPresetsKey));
  if (!presets) return;
  // A preset of 10 entries for a chain of 8 slots asks first. One of 4 entries loads without a
  // question and leaves the last 4 slots untouched.
  if (presets->count() > numOfEffects()) {
    int answer = kAlertFirstButtonReturn;
    if (XAlertPresenter* presenter = XAlertPresenter::Installed())
      answer = presenter->runAlert(localized("ERROR: there are not enough Fx slots to load this file properly."),
                                   localized("This application will try to load as many Fx slots as possible."),
                                   {localized("Continue"), localized("Abort")});
    if (answer == kAlertSecondButtonReturn) return;
  }
  loadPresetPart3(root);
}

void XAudioSendsManager::loadPresetPart3(const CfDictionary& root) {
  CfArray* presets = dynamic_cast<CfArray*>(root.objectForKey(kPresetsKey));
  // Returns ahead of setupUndo, so a preset with no entries adds no undo point.
  if (!presets || presets->count() == 0) return;
  // Has to come before the loop, while the slots still hold the state that undo must bring back.
  setupUndo(localized("Load FX Preset"), false, nullptr);
  bool failed = false;
  // The copied list holds a reference to each slot, so the slots stay alive through the loop even
  // if the chain's own list changes.
  std::vector<Ref<XAudioEffectControl>> slotList = snapshot();
  for (size_t i = 0; i < slotList.size() && i < presets->count(); ++i) {
    // Checked again because this method is public and can be given a root that did not pass
    // through loadPreset.
    auto* d = dynamic_cast<CfDictionary*>(presets->objectAt(i));
    // One failing slot does not stop the others. What did load stays, and a single alert follows
    // the loop, however many slots failed.
    if (!d || !slotList[i]->loadPresetFromDictionary(*d)) failed = true;
  }
  if (failed)
    showChainAlert(localized("Sorry, there was an error loading a preset."), kCXErrIErr,
                   localized("Check if all plug-ins are correctly installed and compatible with the target FX slot"));
}

// Writes two parallel lists in which the same index means the same slot. The descriptions let
// loadPreset look for missing plug-ins without reading the presets themselves.
OSStatus XAudioSendsManager::savePreset(const CfURL* url) {
  try {
    ThrowIf(!url, kCXErrNilP);
    Ref<CfArray> desc = CfArray::make(), presets = CfArray::make();
    for (auto& s : snapshot()) {
      Ref<CfDictionary> d = CfDictionary::make();
      d->setObject(kIDKey, CfNumber::fromInt64(s->currentAudioEffectID(), CfNumberType::SInt32));
      d->setObject(kPluginNameKey, CfString::fromUTF8(s->currentPluginName()));
      d->setObject(kManufacturerKey, CfString::fromUTF8(s->currentManufacturerName()));
      desc->appendObject(d);
      Ref<CfDictionary> p = CfDictionary::make();
      s->savePresetToDictionary(*p);
      presets->appendObject(p);
    }
    Ref<CfDictionary> root = CfDictionary::make();
    root->setObject(kDescKey, desc);
    root->setObject(kPresetsKey, presets);
    std::vector<uint8_t> bytes = KeyedArchiver::archivedData(root);
    // An empty archive is an error, raised before the target file is touched.
    ThrowIf(bytes.empty(), kCXErrAsrt);
    ThrowIf(SafeFileReplace::writeFile(url->path(), bytes.data(), bytes.size()) != 0, kCXErrAsrt);
    return 0;
  } catch (const CXException& e) {
    ReportError("savePreset failed", e.GetCode());
    return e.GetCode();
  }
}

void XAudioSendsManager::loadPreset() {
  XFilePanelRequest request;
  request.message = localized("Select a .brevFxPreset file:");
  request.fileTypes = {kFileType};
  request.directory = lastChainPresetFolder();
  request.projectWindow = projectWindow();
  hideProjectWindows(true);
  // The callback holds this reference, so the chain outlives the panel even if its owner drops it
  // meanwhile.
  Ref<XAudioSendsManager> self = Ref<XAudioSendsManager>::retain(this);
  XAudioEffectFilePanels::run(request, [self](int response, const Ref<CfURL>& url) {
    if (response == kXFilePanelOKButton && url) {
      rememberFolderOf(*url);
      // Other failures have only been reported by the inner loadPreset, and an abort gave zero:
      // neither shows this alert.
      if (self->loadPreset(url.get()) == kXAudioSendsNotAPreset)
        self->showChainAlert(localized("Sorry, this is not a valid preset file."), kXAudioSendsNotAPreset);
    }
    hideProjectWindows(false);
  });
}

void XAudioSendsManager::savePreset() {
  XFilePanelRequest request;
  request.save = true;
  request.message = localized("Save aupreset as:");
  request.fileTypes = {kFileType};
  request.canSelectHiddenExtension = true;
  request.directory = lastChainPresetFolder();
  request.projectWindow = projectWindow();
  // Undone at the end of the callback, outside the test for OK, so a cancelled panel brings the
  // windows back as well.
  hideProjectWindows(true);
  Ref<XAudioSendsManager> self = Ref<XAudioSendsManager>::retain(this);
  XAudioEffectFilePanels::run(request, [self](int response, const Ref<CfURL>& url) {
    if (response == kXFilePanelOKButton && url) {
      rememberFolderOf(*url);
      // Unlike loading, any nonzero status is shown to the user here.
      if (OSStatus status = self->savePreset(url.get()))
        self->showChainAlert(localized("Sorry, an error happened saving this preset file."), status);
    }
    hideProjectWindows(false);
  });
}

void XAudioSendsManager::copyPreset() {
  copyPresetToClipboard(*XAudioSendsManagerClipboard::audioSendManagerClipboard());
}

void XAudioSendsManager::pastePreset() {
  pastePresetFromClipboard(*XAudioSendsManagerClipboard::audioSendManagerClipboard());
}

void XAudioSendsManager::copyPresetToClipboard(XAudioSendsManagerClipboard& clipboard) {
  // The previous content is deleted when the new file is made, before the save runs. A null URL
  // has already been reported, and nothing is copied.
  if (Ref<CfURL> url = clipboard.clipboardForWriting()) savePreset(url.get());
}

void XAudioSendsManager::pastePresetFromClipboard(XAudioSendsManagerClipboard& clipboard) {
  // Covers a clipboard without a file, one never written to and one whose size can't be read.
  if (clipboard.isClipboardEmpty()) {
    showChainAlert(localized("Sorry, the Insert FX clipboard is empty."), 0);
    return;
  }
  Ref<CfURL> url = clipboard.fileURL();
  // Any program may have written the file: what is not a chain preset is said so.
  if (loadPreset(url.get()) == kXAudioSendsNotAPreset)
    showChainAlert(localized("Sorry, this is not a valid preset file."), kXAudioSendsNotAPreset);
  // Sent after a failed or aborted load too, but not for an empty clipboard.
  rebuildMessage();
}

// The slot's presets: the slot dictionary it rebuilds itself from, the
// single-effect preset files through the panels, and compare.
#include <filesystem>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectFilePanels.h"
#include "effects/XAudioEffectProjectLink.h"
#include "effects/XAudioEffectWindowController.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"

namespace {
constexpr const char kIDKey[] = "currentAudioEffectID";
constexpr const char kIsAnEffectKey[] = "isAnEffect";
constexpr const char kIsONKey[] = "isON";
constexpr const char kPluginNameKey[] = "currentPluginName";
constexpr const char kManufacturerKey[] = "currentManufacturerName";
constexpr const char kPresetFileType[] = "aupreset";

// One folder shared by every slot for the life of the process; it starts out null and is filled on
// first use.
Ref<CfURL>& presetFolder() {
  static Ref<CfURL> folder;
  return folder;
}

// A null text becomes an empty string, so the names can be compared and passed on without a null
// check.
std::string textOr(const CfDictionary& d, const char* key) {
  Ref<CfString> s = xundostate::text(d, key);
  return s ? s->toUTF8() : std::string();
}

// Keeps the parent folder, not the file: /a/b/Hall.aupreset leaves /a/b for the next panel,
// whether that one opens or saves.
void rememberFolderOf(const CfURL& file) {
  presetFolder() = CfURL::fromFilePath(std::filesystem::path(file.path()).parent_path().string(), true);
}

void attachPanel(XFilePanelRequest& request, const XAudioEffectControl& slot) {
  request.editorWindow = slot.audioEffectWindowController();
  if (!request.editorWindow)
    if (XAudioEffectProjectLink* link = XAudioEffectProjectLink::installed())
      request.projectWindow = link->projectWindow();
}

void hideProjectWindows(bool hide) {
  if (XAudioEffectProjectLink* link = XAudioEffectProjectLink::installed())
    link->hideAllCurrentPluginAndToolWindows(hide);
}
}  // namespace

// The default folder is asked for only while nothing is remembered; once a panel has been
// confirmed, the folder chosen there is answered instead.
Ref<CfURL> XAudioEffectControl::rememberedPresetFolder() {
  if (!presetFolder()) presetFolder() = XAudioFileFactory::fxPresetsDefaultFolder();
  return presetFolder();
}

// The slot's keys and the effect's own go into one flat dictionary, so an effect must not reuse
// these five names. A slot with ID 0 writes only the slot's part.
void XAudioEffectControl::savePresetToDictionary(CfDictionary& preset) {
  preset.setObject(kIDKey, CfNumber::fromInt64(currentAudioEffectID_, CfNumberType::SInt32));
  preset.setObject(kIsAnEffectKey, CfBoolean::from(isAnEffect_));
  preset.setObject(kIsONKey, CfBoolean::from(isON()));
  preset.setObject(kPluginNameKey, CfString::fromUTF8(currentPluginName()));
  preset.setObject(kManufacturerKey, CfString::fromUTF8(currentManufacturerName()));
  if (currentAudioEffectID_ != 0 && effect_) effect_->savePresetToDictionary(preset);
}

// Brings the slot to the stored effect first and then lets that effect read its settings from the
// same dictionary. A CXException on the way is reported and turned into false, so callers have to
// check the result.
bool XAudioEffectControl::loadPresetFromDictionary(const CfDictionary& preset) {
  try {
    const auto n = static_cast<int32_t>(xundostate::integer(preset, kIDKey, kAudioUnitID, kMaxBuiltInEffectID));
    const std::string p = textOr(preset, kPluginNameKey);
    const std::string m = textOr(preset, kManufacturerKey);
    const bool isON = xundostate::boolean(preset, kIsONKey);
    // The ID alone does not identify a plug-in, since all Audio Units share kAudioUnitID; the
    // names decide between them. If all three match, the loaded effect stays and only its settings
    // are applied.
    const bool same = n == currentAudioEffectID_ && p == currentPluginName() && m == currentManufacturerName();
    if (!same) {
      const bool effect = xundostate::boolean(preset, kIsAnEffectKey);
      OSStatus status = 0;
      if (n == 0)
        disposeAudioEffect();
      else if (n == kAudioUnitID)
        status = effect ? loadEffectAUPlugIn(&m, &p) : loadSynthAUPlugIn(&m, &p);
      else
        status = loadInternalEfx(n, false);
      ThrowIf(status != 0, status);
    }
    if (n != 0) {
      ThrowIf(!effect_, kCXErrNilP);
      ThrowIf(!effect_->loadPresetFromDictionary(preset), kCXErrAsrt);
    }
    // Comes last because loading an effect switches the slot on; set earlier, a stored "off" would
    // be lost.
    setIsON(isON);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioEffectControl loadPresetFromDictionary", kCXErrIErr);
    return false;
  }
}

OSStatus XAudioEffectControl::loadPreset(const CfURL* url) {
  if (currentAudioEffectID_ != 0 && effect_) (void)effect_->loadPreset(url);
  return 0;
}

OSStatus XAudioEffectControl::savePreset(const CfURL* url) {
  if (currentAudioEffectID_ != 0 && effect_) (void)effect_->savePreset(url);
  return 0;
}

void XAudioEffectControl::loadPreset() {
  XFilePanelRequest request;
  request.message = LocalizedString({}, "Load aupreset", "");
  request.fileTypes = {kPresetFileType};
  request.directory = rememberedPresetFolder();
  attachPanel(request, *this);
  // Hidden before the panel runs, because run() can call the completion before it returns, and the
  // completion shows the windows again after OK and cancel alike.
  hideProjectWindows(true);
  // The reference captured by the completion keeps the slot alive until the panel is answered,
  // even if its owner lets go of it meanwhile.
  Ref<XAudioEffectControl> self = Ref<XAudioEffectControl>::retain(this);
  XAudioEffectFilePanels::run(request, [self](int response, const Ref<CfURL>& url) {
    if (response == kXFilePanelOKButton && url) {
      // The undo step is set up before the preset changes the effect, and only for a confirmed
      // file, so cancelling adds no step.
      self->setupUndo(LocalizedString({}, "Load Plug-in Preset", ""), false, nullptr);
      rememberFolderOf(*url);
      self->loadPreset(url.get());
    }
    hideProjectWindows(false);
  });
}

void XAudioEffectControl::savePreset() {
  XFilePanelRequest request;
  request.save = true;
  request.message = LocalizedString({}, "Save aupreset as:", "");
  request.fileTypes = {kPresetFileType};
  request.canSelectHiddenExtension = true;
  request.directory = rememberedPresetFolder();
  attachPanel(request, *this);
  hideProjectWindows(true);
  Ref<XAudioEffectControl> self = Ref<XAudioEffectControl>::retain(this);
  // Saving leaves the slot's settings as they are, so this completion sets up no undo step.
  XAudioEffectFilePanels::run(request, [self](int response, const Ref<CfURL>& url) {
    if (response == kXFilePanelOKButton && url) {
      rememberFolderOf(*url);
      self->savePreset(url.get());
    }
    hideProjectWindows(false);
  });
}

// Receivers hear of the toggle only after the effect has switched; an empty slot sends nothing.
void XAudioEffectControl::toggleComparePreset() {
  if (!effect_) return;
  effect_->toggleComparePreset();
  broadcastMessageToReceivers(kXAudioEffectControlToggleComparePreset);
}

bool XAudioEffectControl::isComparingPreset() const { return effect_ && effect_->isComparingPreset(); }

bool XAudioEffectControl::canComparePreset() const { return effect_ && effect_->canComparePreset(); }

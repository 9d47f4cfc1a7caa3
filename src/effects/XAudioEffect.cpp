/*
 * Gives effects their common handling of presets, parameter changes and undo. The public preset
 * methods write and check the effect's ID, then leave the settings to the virtual Self hooks,
 * which do nothing here. Undo is built on the same pair, so an effect that overrides the hooks
 * gets undo as well.
 */
#include "effects/XAudioEffect.h"

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAudioEffectParameterValue.h"

namespace {
constexpr const char kEffectIDKey[] = "effectID";
constexpr const char kCurrentPresetKey[] = "currentEffectPreset";
}  // namespace

XAudioEffect::XAudioEffect(uint32_t numOfChannels) : XAudioIOProcessor(numOfChannels) {}

XAudioEffect::XAudioEffect(uint32_t numOfChannels, Storage storage) : XAudioIOProcessor(numOfChannels, storage) {}

XAudioEffect::~XAudioEffect() = default;

Ref<CfDictionary> XAudioEffect::currentEffectPreset() {
  Ref<CfDictionary> preset = CfDictionary::make();
  preset->setObject(kEffectIDKey, CfString::fromUTF8(effectID_));
  currentEffectPresetSelf(*preset);
  return preset;
}

OSStatus XAudioEffect::setCurrentEffectPreset(const CfDictionary* preset) {
  if (!preset) return kCXErrParam;
  // A missing entry and one that is not a string both give null here, and are refused like a wrong
  // ID.
  auto* id = dynamic_cast<CfString*>(preset->objectForKey(kEffectIDKey));
  if (!id || id->toUTF8() != effectID_) return kXAudioEffectPresetNotCompatible;
  return setCurrentEffectPresetSelf(*preset);
}

void XAudioEffect::currentEffectPresetSelf(CfDictionary&) {}

OSStatus XAudioEffect::setCurrentEffectPresetSelf(const CfDictionary&) { return 0; }

std::string XAudioEffect::presetName(int64_t) const { return currentPresetName_; }

OSStatus XAudioEffect::loadPreset(const CfURL*) { return kCXErrUnimplemented; }

OSStatus XAudioEffect::savePreset(const CfURL*) { return kCXErrUnimplemented; }

void XAudioEffect::setParameterValue(uint32_t index, float value) {
  // The value is set before the broadcast, so receivers that read the parameter back find the
  // hook's work done.
  setParameterValueSelf(index, value);
  broadcastMessageToReceivers(kXAudioEffectParameterChange, makeRef<XAudioEffectParameterValue>(index, value));
}

bool XAudioEffect::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  if (!XAudioIOProcessor::prepareUndoState(state, error, userData)) return false;
  try {
    Ref<CfDictionary> preset = currentEffectPreset();
    ThrowIf(!preset, kCXErrNilP);
    Ref<CfDictionary> mine = CfDictionary::make();
    mine->setObject(kCurrentPresetKey, preset);
    // The state becomes {"XAudioEffect": {"currentEffectPreset": preset}}. The key is this class's
    // own kClassName even for a subclass, and doUndoState looks under the same one.
    state.setObject(kClassName, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioEffect prepareUndoStateSelf", kCXErrIErr);
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

bool XAudioEffect::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  // The base class's part is restored first; if that fails, the preset is left untouched.
  if (!XAudioIOProcessor::doUndoState(state, error, userData)) {
    xundostate::fail(error, 0, xundostate::kUnknownError);
    return false;
  }
  try {
    const CfDictionary* mine = xundostate::entry(state, kClassName);
    ThrowIf(!mine, kCXErrNilP);
    const CfDictionary* preset = xundostate::entry(*mine, kCurrentPresetKey);
    ThrowIf(!preset, kCXErrNilP);
    (void)setCurrentEffectPreset(preset);
    // The preset's status is not passed on: one with another effect's ID changes no settings, and
    // the answer is still true.
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioEffect doUndoState", kCXErrIErr);
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

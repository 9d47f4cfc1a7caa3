// The slot's undo state (also its project state, with the recovery modes for
// plug-ins that fail to load), its keyed archive and its copy.
#include <atomic>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "core/XFrameworkManager.h"
#include "effects/XAUPlugin.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectProjectLink.h"
#include "effects/XAudioSendsManager.h"
#include "midi/XMIDIClient.h"
#include "midi/XMIDIInPort.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"

namespace {
constexpr const char kIDKey[] = "currentAudioEffectID";
constexpr const char kIsAnEffectKey[] = "isAnEffect";
constexpr const char kPluginNameKey[] = "currentPluginName";
constexpr const char kManufacturerKey[] = "currentManufacturerName";
constexpr const char kShouldShowKey[] = "shouldShowAudioEffectWindow";
constexpr const char kVisibleKey[] = "isPlugInEditorVisible";
constexpr const char kIndexKey[] = "audioEffectControlIndex";
constexpr const char kTitleKey[] = "audioEffectControlGUITitle";
constexpr const char kEffectNameKey[] = "currentAudioEffectName";
constexpr const char kMidiChannelKey[] = "audioEffectMidiChannel";
constexpr const char kMidiPortKey[] = "audioEffectMidiInputPortID";
constexpr const char kAUPresetKey[] = "currentAUPreset";
constexpr const char kBREVPresetKey[] = "currentBREVEffectPreset";

// Shared by all slots and atomic, so it can be read and set from different threads. True lets the
// missing-device alert appear; ticking the alert's box sets it to false.
std::atomic<bool> gMidiWarning{true};

std::string localized(std::string_view key) { return LocalizedString({}, key, ""); }

// A modal alert through the installed presenter; without one the first button.
int runAlert(const std::string& message, const std::string& informative, const std::vector<std::string>& buttons,
             bool suppression = false, bool* ticked = nullptr) {
  // Cleared first so that the caller reads a defined value even when no presenter is there to set
  // it.
  if (ticked) *ticked = false;
  XAlertPresenter* presenter = XAlertPresenter::Installed();
  if (!presenter) {
    SystemLog(message);
    return kAlertFirstButtonReturn;
  }
  return presenter->runAlert(message, informative, buttons, suppression, ticked);
}

std::string textOr(const CfDictionary& d, const char* key) {
  Ref<CfString> s = xundostate::text(d, key);
  return s ? s->toUTF8() : std::string();
}
}  // namespace

bool XAudioEffectControl::midiInputWarningShown() { return gMidiWarning.load(); }

void XAudioEffectControl::setMidiInputWarningShown(bool v) { gMidiWarning.store(v); }

// When the undo delegate is a generator, the step is recorded there, so a change in the slot
// becomes part of its owner's undo. Any other delegate, or none, falls back to the slot's own
// handling.
void XAudioEffectControl::setupUndo(std::string_view actionName, bool discardable, const CfDictionary* userData) {
  if (auto* owner = dynamic_cast<XAudioGenerator*>(undoRedoClientDelegate())) {
    owner->setupUndo(actionName, discardable, userData);
    return;
  }
  XAudioIOProcessor::setupUndo(actionName, discardable, userData);
}

// Collects the slot's values and the effect's in one nested dictionary under kClassName, after the
// base class has added its part. doUndoState() must therefore hand the effect this nested
// dictionary and not the whole state.
bool XAudioEffectControl::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  if (!XAudioIOProcessor::prepareUndoState(state, error, userData)) return false;
  try {
    Ref<CfDictionary> mine = CfDictionary::make();
    mine->setObject(kIDKey, CfNumber::fromInt64(currentAudioEffectID_, CfNumberType::SInt32));
    mine->setObject(kIsAnEffectKey, CfBoolean::from(isAnEffect_));
    mine->setObject(kPluginNameKey, CfString::fromUTF8(currentPluginName()));
    mine->setObject(kManufacturerKey, CfString::fromUTF8(currentManufacturerName()));
    if (currentAudioEffectID_ != 0) {
      // A nonzero ID without an effect object breaks the slot's invariant, and the state is
      // refused instead of being stored without the effect's settings.
      ThrowIf(!effect_, kCXErrNilP);
      ThrowIf(!effect_->prepareUndoState(*mine, error, userData), kCXErrAsrt);
    }
    mine->setObject(kShouldShowKey, CfBoolean::from(shouldShowAudioEffectWindow_));
    mine->setObject(kVisibleKey, CfBoolean::from(isPlugInEditorVisible()));
    mine->setObject(kIndexKey, CfNumber::fromInt64(audioEffectControlIndex_));
    // Added only once the effect has succeeded, so a failure leaves no half-filled entry for this
    // class in the state.
    state.setObject(kClassName, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioEffectControl prepareUndoState", kCXErrIErr);
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

// Restores in a fixed order: base class, effect, effect settings, window, on/off. The effect is
// loaded again only if its ID or names differ, so undoing a parameter change keeps the running
// plug-in. The recovery mode can empty the slot: 1 does so without asking, 2 asks before loading
// an Audio Unit.
bool XAudioEffectControl::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  if (!XAudioIOProcessor::doUndoState(state, error, userData)) {
    xundostate::fail(error, 0, xundostate::kUnknownError);
    return false;
  }
  try {
    const CfDictionary* mine = xundostate::entry(state, kClassName);
    // A state without an entry for this class counts as success and leaves the effect and the
    // window as they are.
    if (!mine) return true;
    int32_t n = static_cast<int32_t>(xundostate::integer(*mine, kIDKey, kAudioUnitID, kMaxBuiltInEffectID));
    const std::string p = textOr(*mine, kPluginNameKey);
    const std::string m = textOr(*mine, kManufacturerKey);
    const bool isAnEffect = xundostate::boolean(*mine, kIsAnEffectKey);
    // Done before the comparison below, so a slot holding ID -1 no longer matches n = 0 and is
    // emptied even if the stored state names the same plug-in.
    if (XAudioEffectProjectLink::loadInRecoveryMode() == 1) n = 0;
    // Read after the base class has restored its part and before the slot is switched off for
    // loading; this is the value put back at the end.
    const bool wasON = isON();
    if (!(n == currentAudioEffectID_ && p == currentPluginName() && m == currentManufacturerName())) {
      setIsON(false);
      OSStatus status = 0;
      // Asked only when a load is really due; built-in effects load without a question. With no
      // presenter installed the answer is the first button, so the plug-in is loaded.
      if (n == kAudioUnitID && XAudioEffectProjectLink::loadInRecoveryMode() == 2) {
        const int answer = runAlert(localized("RECOVERY MODE: load the plug-in  ") + p + "?", {},
                                    {localized("Load"), localized("Do not load")});
        // Setting n to 0 has two effects: the branch below disposes the current effect, and the
        // stored effect settings are skipped further down.
        if (answer != kAlertFirstButtonReturn) n = 0;
      }
      if (n == 0)
        disposeAudioEffect();
      else if (n == kAudioUnitID)
        status = isAnEffect ? loadEffectAUPlugIn(&m, &p) : loadSynthAUPlugIn(&m, &p);
      else
        status = loadInternalEfx(n, false);
      if (status != 0) {
        // Whatever the failed load left behind is removed before the alert, so the slot is already
        // empty while the user decides.
        disposeAudioEffect();
        const int answer =
            runAlert(localized("WARNING: an error happened restoring the plug-in " + p + " do you wish to continue?"),
                     XAlertPresenter::InformativeText({}, status),
                     {localized("Continue"), localized("Load without any plug-in")});
        // The mode is not kept per slot: choosing the second button makes slots restored after
        // this one come up empty too, without further alerts.
        if (answer == kAlertSecondButtonReturn) XAudioEffectProjectLink::setLoadInRecoveryMode(1);
        // Both answers leave this slot empty; they differ only in what happens to later slots.
        n = 0;
      }
    }
    // Start from "hidden" so that a slot without an effect does not keep the window flag of the
    // effect it had before. Only a restored effect takes the stored values.
    shouldShowAudioEffectWindow_ = false;
    bool visible = false;
    if (n != 0 && effect_) {
      // No error object is passed down; a false result throws, and the handler below fills in the
      // caller's error.
      ThrowIf(!effect_->doUndoState(*mine, nullptr, userData), kCXErrAsrt);
      shouldShowAudioEffectWindow_ = xundostate::boolean(*mine, kShouldShowKey);
      visible = xundostate::boolean(*mine, kVisibleKey);
    }
    // The flag was just taken from the state, so saveState is false here; true would overwrite it
    // with the current visibility. The two can differ, for instance when a window was hidden only
    // for a while.
    showPlugInEditorWindow(visible, false);
    audioEffectControlIndex_ = xundostate::integer(*mine, kIndexKey);
    setIsON(wasON);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioEffectControl doUndoState", kCXErrIErr);
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

// ---------------------------------------------------------------------------
// Archive

void XAudioEffectControl::encodeWithCoder(KeyedArchiver& coder) const {
  // The base class writes first and decodeSlotWithCoder() reads it first. The keys written below
  // are the archive format: renaming one makes its value unreadable in existing archives.
  XAudioIOProcessor::encodeWithCoder(coder);
  coder.encodeInt32(kIDKey, currentAudioEffectID_);
  coder.encodeBool(kIsAnEffectKey, isAnEffect_);
  coder.encodeString(kTitleKey, guiTitle_);
  coder.encodeInt64(kIndexKey, audioEffectControlIndex_);
  if (pluginName_)
    coder.encodeString(kPluginNameKey, *pluginName_);
  else
    coder.encodeString(kEffectNameKey, "");
  coder.encodeString(kManufacturerKey, manufacturerName_ ? *manufacturerName_ : std::string());
  if (effect_) {
    // The port is stored by its unique ID and not by its index, so the decoder can look up where
    // the device is now. Without a MIDI input neither key is written.
    if (Ref<XMIDIInPort> port = effect_->midiInPort()) {
      coder.encodeInt32(kMidiChannelKey, port->midiChannel());
      coder.encodeInt32(kMidiPortKey, port->portUniqueID());
    }
  }
  coder.encodeBool(kVisibleKey, isPlugInEditorVisible());
  coder.encodeBool(kShouldShowKey, shouldShowAudioEffectWindow_);
  // IDs above 0 store the effect's own preset and kAudioUnitID stores the Audio Unit state, each
  // under its own key. An archive thus holds at most one of them, and the decoder picks the key by
  // the ID.
  if (effect_ && currentAudioEffectID_ > 0)
    coder.encodeObject(kBREVPresetKey, CfRef(const_cast<XAudioEffect&>(*effect_).currentEffectPreset()));
  if (currentAudioEffectID_ == kAudioUnitID)
    if (auto* plugin = dynamic_cast<XAUPlugin*>(effect_.get()))
      if (Ref<CfDictionary> state = plugin->currentAUPreset()) coder.encodeObject(kAUPresetKey, CfRef(state));
}

Ref<XAudioEffectControl> XAudioEffectControl::initWithCoder(KeyedUnarchiver& coder) {
  // Built with the decoding constructor and adopted, so returning early on a failed decode
  // releases the unfinished slot. The sends manager is connected only after a successful decode.
  Ref<XAudioEffectControl> slot = Ref<XAudioEffectControl>::adopt(new XAudioEffectControl(DecodeTag{}));
  if (!slot->decodeSlotWithCoder(coder)) return {};
  slot->connectAudioSendsManager();
  return slot;
}

// Only a failure of the base class makes this return false. If the effect cannot be loaded or its
// preset cannot be applied, decoding goes on, so one missing plug-in does not cost the whole
// object.
bool XAudioEffectControl::decodeSlotWithCoder(KeyedUnarchiver& coder) {
  XAudioEffectControl* slot = this;
  if (!slot->decodeProcessorWithCoder(coder)) return false;
  slot->savedAudioEffectWindowState_ = false;
  slot->allowRealTimeFXs_ = true;
  slot->guiTitle_ = coder.decodeStringForKey(kTitleKey, "Efx");
  slot->audioEffectControlIndex_ = coder.decodeInt64ForKey(kIndexKey, 0);
  int32_t n = coder.decodeInt32ForKey(kIDKey, 0);
  const bool isAnEffect = coder.decodeBoolForKey(kIsAnEffectKey, false);
  // Any recovery mode leaves the slot empty here; unlike doUndoState(), this path does not ask in
  // mode 2.
  if (XAudioEffectProjectLink::loadInRecoveryMode() != 0) n = 0;
  // Loading switches the slot on: the archived state wins afterwards.
  const bool wasON = slot->isON();
  if (n == kAudioUnitID) {
    const std::string m = coder.decodeStringForKey(kManufacturerKey);
    const std::string p = coder.decodeStringForKey(kPluginNameKey);
    const OSStatus loaded = isAnEffect ? slot->loadEffectAUPlugIn(&m, &p) : slot->loadSynthAUPlugIn(&m, &p);
    auto* plugin = dynamic_cast<XAUPlugin*>(slot->effect_.get());
    // The state is applied only to a plug-in that loaded. A missing key is normal, as the encoder
    // skips it when the plug-in has no state; a key that cannot be used is reported.
    if (loaded == 0 && plugin && coder.containsValueForKey(kAUPresetKey)) {
      auto state = refCast<CfDictionary>(coder.decodeObject(kAUPresetKey));
      if (!state || plugin->setCurrentAUPreset(state.get()) != 0)
        ReportError("XAudioEffectControl initWithCoder", kCXErrIErr);
    }
  } else if (n != 0) {
    slot->loadInternalEfx(n, false);
    if (slot->effect_ && coder.containsValueForKey(kBREVPresetKey)) {
      auto preset = refCast<CfDictionary>(coder.decodeObject(kBREVPresetKey));
      if (!preset || slot->effect_->setCurrentEffectPreset(preset.get()) != 0)
        ReportError("XAudioEffectControl initWithCoder", kCXErrIErr);
    }
  }
  if (slot->effect_) slot->setIsON(wasON);
  if (slot->effect_) {
    if (Ref<XMIDIInPort> port = slot->effect_->midiInPort()) {
      port->setMidiChannel(coder.decodeInt32ForKey(kMidiChannelKey, XAudioIOProcessor::kAllMidiChannels));
      // Prefers the client the port already belongs to. The index starts at the default port and
      // stays there unless the archive leads to another one.
      Ref<XMIDIClient> client = port->midiClient() ? port->midiClient() : XMIDIClient::sharedMIDIClient();
      int32_t index = client ? client->indexOfDefaultMIDIInPort() : 0;
      if (coder.containsValueForKey(kMidiPortKey)) {
        const int32_t id = coder.decodeInt32ForKey(kMidiPortKey, 0);
        // Three outcomes: a stored ID of 0 selects index 0; an ID found at index 3 selects 3; an
        // ID that is not found keeps the default and may raise the alert.
        if (id == 0) {
          index = 0;
        } else {
          const int32_t found = client ? client->deviceIndexBy(kXMIDIPortTypeInput, id) : 0;
          if (found != 0) {
            index = found;
          } else if (gMidiWarning.load()) {
            // With a project of many slots the same alert could come up once per slot; the tick
            // box ends that for all of them.
            bool ticked = false;
            runAlert(localized("WARNING: The saved MIDI Input device is not responding or it is not connected."),
                     localized("If any, MIDI Input will use the default MIDI device."), {localized("OK")}, true,
                     &ticked);
            if (ticked) gMidiWarning.store(false);
          }
        }
      }
      port->setMidiDeviceIndex(index);
    }
  }
  // The window comes back only if the settings allow it. The should-show flag is decoded
  // afterwards in either case, so a window kept shut here is still remembered as wanted.
  if (Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager())
    if (settings->restorePluginWindows()) slot->showPlugInEditorWindow(coder.decodeBoolForKey(kVisibleKey), false);
  slot->shouldShowAudioEffectWindow_ = coder.decodeBoolForKey(kShouldShowKey, false);
  // Observing starts after the archived values are in place, so restoring them is not taken for
  // parameter changes by this observer.
  slot->observeParameterChanges();
  return true;
}

void XAudioEffectControl::registerArchiveClass() {
  ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
}

// ---------------------------------------------------------------------------
// Copy

Ref<XAudioEffectControl> XAudioEffectControl::copy() const {
  // Builds a new slot and loads the effect a second time, then moves the settings over as a
  // preset, so the two slots run separate effect objects. A failed load leaves the copy without an
  // effect, and the steps below check for that.
  Ref<XAudioEffectControl> s = makeRef<XAudioEffectControl>(numOfChannels(), numOfInsertEffects());
  s->guiTitle_ = guiTitle_;
  s->audioEffectControlIndex_ = audioEffectControlIndex_;
  // Settings kept in frames (delay times) need the rate before the preset.
  if (sampleRate() > 0) s->setSampleRate(sampleRate());
  if (currentAudioEffectID_ == kAudioUnitID) {
    const std::string m = currentManufacturerName(), p = currentPluginName();
    (void)(isAnEffect_ ? s->loadEffectAUPlugIn(&m, &p) : s->loadSynthAUPlugIn(&m, &p));
    auto* from = dynamic_cast<XAUPlugin*>(effect_.get());
    auto* to = dynamic_cast<XAUPlugin*>(s->effect_.get());
    // Both casts give null for an empty slot or a failed load, and then there is no state to
    // transfer.
    if (from && to)
      if (Ref<CfDictionary> state = from->currentAUPreset()) to->setCurrentAUPreset(state.get());
  } else {
    s->loadInternalEfx(currentAudioEffectID_, false);
    if (effect_ && s->effect_) s->effect_->setCurrentEffectPreset(effect_->currentEffectPreset().get());
  }
  // The channel is set on the port itself, separately from the preset; both effects need a MIDI
  // input for it.
  if (effect_ && s->effect_)
    if (Ref<XMIDIInPort> from = effect_->midiInPort())
      if (Ref<XMIDIInPort> to = s->effect_->midiInPort()) to->setMidiChannel(from->midiChannel());
  return s;
}

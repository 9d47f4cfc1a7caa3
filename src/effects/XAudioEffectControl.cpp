/*
 * Loads and unloads the slot's effect and carries audio through it. Both loaders empty the slot
 * with disposeAudioEffect, build and wire the new effect, put it in with swapEffect, switch it on,
 * then record its ID and names and announce the change. wireEffect makes the slot the effect's own
 * input, so a processed pull runs from the consumer to the slot, to the effect, back to the slot
 * and on upstream; the asker tells the two visits apart. The slot's last offset follows the stream
 * position and shows when a pull jumps. fillOutputAudioBuffers is a second entry, used when the
 * slot is itself the source.
 */
#include "effects/XAudioEffectControl.h"

#include <algorithm>
#include <cstring>

#include <atomic>
#include <cmath>

#include "core/AlertFunctions.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAUPlugin.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioEffectParameterValue.h"
#include "effects/XAudioEffectProjectLink.h"
#include "effects/XAudioEffectWindowController.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XBREVEffect.h"
#include "effects/XBREVEffectAudioSendsManager.h"
#include "effects/XBREVEffectChorus.h"
#include "effects/XBREVEffectDelay.h"
#include "effects/XBREVEffectLatencyTester.h"
#include "effects/XBREVEffectGraphicEQ.h"
#include "effects/XBREVEffectParametricFilterBank.h"
#include "effects/XBREVEffectSVFilter.h"
#include "effects/XBREVEffectStereoIOSendReturn.h"
#include "effects/XBREVEffectStereoizer.h"
#include "effects/XBREVEffectMultiDelay.h"
#include "effects/XBREVEffectReverbFDN.h"
#include "effects/XPullLock.h"
#include "platform/corefoundation/CfBoolean.h"
#include "engine/XAudioDriver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"

namespace {
// Indexed by effect ID, so the order is fixed: the 15 entries must match IDs 0 to
// kMaxBuiltInEffectID and the cases of makeBuiltInEffect. An entry put in the middle would rename
// each effect after it.
constexpr const char* kBuiltInNames[] = {"No Effect",
                                         "Parametric EQ",
                                         "Graphical EQ",
                                         "Resonant Filter",
                                         "Gainer/Phase Inverter",
                                         "Chorus",
                                         "Stereoizer",
                                         "Delay",
                                         "Dual Delay",
                                         "MultiTap Delay",
                                         "Reverb 1",
                                         "Reverb 2",
                                         "External Audio Send&Return",
                                         "8 FxSend Slots",
                                         "LatencyTester"};
constexpr const char kBREV[] = "BREV";
// Position of "External Audio Send&Return" in the table above; the two must move together.
constexpr int32_t kExternalSendReturnID = 12;

// One flag for all slots: once it is set, no slot warns about a rate mismatch again until it is
// cleared.
std::atomic<bool> gSendReturnWarningSuppressed{false};
}  // namespace

XAudioEffectControl::XAudioEffectControl(uint32_t numOfChannels, uint32_t numOfSendEfx)
    : XAudioIOProcessor(numOfChannels) {
  commonInit(numOfSendEfx);
}

// Leaves the members at their declared defaults and does not run commonInit, so neither the sends
// manager nor the parameter observer is set up here.
XAudioEffectControl::XAudioEffectControl(DecodeTag tag) : XAudioIOProcessor(tag) {}

XAudioEffectControl::XAudioEffectControl(uint32_t numOfChannels, uint32_t numOfSendEfx, Storage storage)
    : XAudioIOProcessor(numOfChannels, storage) {
  commonInit(numOfSendEfx);
}

// Passes 0 sends, so commonInit gives the slot no insert chain of its own.
Ref<XAudioEffectControl> XAudioEffectControl::makeInsertSlot() {
  return Ref<XAudioEffectControl>::adopt(new XAudioEffectControl(2, 0, Storage::WhenPlayed));
}

XAudioEffectControl::~XAudioEffectControl() {
  if (parameterObserver_) NotificationCenter::defaultCenter().removeObserver(parameterObserver_);
}

void XAudioEffectControl::commonInit(uint32_t numOfSendEfx) {
  savedAudioEffectWindowState_ = false;
  allowRealTimeFXs_ = true;
  if (numOfSendEfx != 0) {
    initAudioSendsManager(numOfSendEfx);
    if (Ref<XAudioSendsManager> chain = audioSendsManager()) chain->setAllowRealTimeFXs(allowRealTimeFXs_);
    connectAudioSendsManager();
  }
  guiTitle_ = "Efx";
  observeParameterChanges();
}

// The callback holds the slot weakly, so the registration does not keep it alive. A zero
// parameterObserver_ means not registered, which makes a second call harmless and lets the
// destructor skip the removal.
void XAudioEffectControl::observeParameterChanges() {
  if (parameterObserver_) return;
  WeakRef<XAudioEffectControl> self(this);
  parameterObserver_ = NotificationCenter::defaultCenter().addObserver(
      this, kXAudioEffectParameterChange, nullptr, [self](const Notification& n) {
        Ref<XAudioEffectControl> s = self.lock();
        if (!s || !n.object) return;
        auto* effect = dynamic_cast<XAudioEffect*>(n.object.get());
        // The registration names no particular effect, so the sender is compared with this slot's
        // current effect; a change in another slot's effect must not mark the project on this
        // slot's behalf.
        if (effect && effect == s->effect_.get()) s->postProjectSetDirty();
      });
}

void XAudioEffectControl::connectAudioSendsManager() {
  Ref<XAudioSendsManager> chain = audioSendsManager();
  if (!chain) return;
  // The chain is wired to the slot before it is turned on. A slot made with no sends has no chain
  // and returns above.
  chain->connectAudioEffectControlsChain(this);
  chain->doCommand(kXAudioGeneratorTurnON);
}

void XAudioEffectControl::dispose() {
  // The effect goes first, while the base part of the slot still works: disposeAudioEffect
  // switches the slot off and sends announcements through it.
  disposeAudioEffect();
  XAudioIOProcessor::dispose();
}

std::string XAudioEffectControl::builtInEffectName(int32_t effectID) {
  if (effectID < 0 || effectID > kMaxBuiltInEffectID) return {};
  return kBuiltInNames[effectID];
}

// Tests effect_ as well as the name, because disposeAudioEffect leaves the old names in place. An
// emptied slot thus answers "No Effect" whatever was loaded before.
std::string XAudioEffectControl::currentPluginName() const {
  return effect_ && pluginName_ ? *pluginName_ : std::string("No Effect");
}

std::string XAudioEffectControl::currentManufacturerName() const {
  return effect_ && manufacturerName_ ? *manufacturerName_ : std::string("None");
}

// Null when no delegate was set or the object behind it is gone, so callers must test the result.
XUndoRedoClientDelegate* XAudioEffectControl::undoRedoClientDelegate() const {
  Ref<CfObject> d = undoDelegate_.lock();
  return dynamic_cast<XUndoRedoClientDelegate*>(d.get());
}

void XAudioEffectControl::setUndoRedoClientDelegate(XUndoRedoClientDelegate* delegate) {
  // The delegate can be held weakly only as a CfObject. One that is not a CfObject casts to null
  // and is not kept.
  undoDelegate_ = WeakRef<CfObject>(dynamic_cast<CfObject*>(delegate));
}

// ---------------------------------------------------------------------------
// Loading and disposing

void XAudioEffectControl::announceEffectChange() {
  // Two audiences are told: the receivers attached to this slot, and whoever observes the
  // notification center. Callers set the ID and names first, so that listeners read the new state.
  broadcastMessageToReceivers(kXAudioEffectControlEffxChanged);
  NotificationCenter::defaultCenter().post(kXAudioEffectControlPluginLoaded, CfRef::retain(this));
}

void XAudioEffectControl::postProjectSetDirty() {
  NotificationCenter::defaultCenter().post(kXAudioProjectDocumentProjectSetDirty, CfRef::retain(this));
}

// The acquire load pairs with the release store in setOwningChain. The const_cast is needed
// because locking changes the object even when called from a const method.
XLockable& XAudioEffectControl::pullLock() const {
  XAudioSendsManager* chain = chain_.load(std::memory_order_acquire);
  return chain ? static_cast<XLockable&>(*chain) : const_cast<XAudioEffectControl&>(*this);
}

Ref<XAudioEffect> XAudioEffectControl::swapEffect(const Ref<XAudioEffect>& effect) {
  // The chain's lock is taken before the slot's, the same order as in cleanProcessorHistory;
  // reversing it in one place could deadlock. Outside a chain both guards take the slot's own
  // lock, so that lock has to be re-entrant.
  XLockGuard pull(pullLock());
  XLockGuard g(*this);
  Ref<XAudioEffect> old = effect_;
  effect_ = effect;
  // The old effect is handed out rather than dropped here, so that its teardown happens in the
  // caller after both locks are released.
  return old;
}

void XAudioEffectControl::wireEffect(XAudioEffect& effect) {
  effect.setCurrentSampleRateDelegate(this);
  effect.followDocsListOf(*this);
  // The slot becomes the effect's input. XSampleGiverGive relies on this when it recognizes the
  // effect as the asker and goes upstream.
  effect.setSampleGiver(CfRef::retain(this));
  effect.setMustCompensateLatency(mustCompensateLatency());
  // A rate of 0 means none is set yet, and the effect then keeps its own. The rate is passed
  // before preparePreFill, which comes last.
  if (sampleRate() > 0) effect.setSampleRate(sampleRate());
  if (auto* brev = dynamic_cast<XBREVEffect*>(&effect)) brev->preparePreFill();
}

// Answers an unswapped, unwired effect, or null for an ID without a case. switchOn tells the
// loader whether to start it; it can turn false only for the external send and return, when its
// sample rate is not accepted.
Ref<XAudioEffect> XAudioEffectControl::makeBuiltInEffect(int32_t effectID, bool* switchOn) {
  *switchOn = true;
  const uint32_t ch = numOfChannels();
  switch (effectID) {
    case 1: return makeRef<XBREVEffectParametricFilterBank>(ch);
    case 2: return makeRef<XBREVEffectGraphicEQ>(ch);
    case 3: return makeRef<XBREVEffectSVFilter>(ch, 0, 2);
    case 6: return makeRef<XBREVEffectStereoizer>(ch);
    case 4: return makeRef<XBREVEffect>(ch);
    // Delays, chorus and reverb.
    case 5: return makeRef<XBREVEffectChorus>(ch);
    // IDs 7 and 8 share one class and settings, as do 10 and 11 below; only the ID and the name
    // recorded by the loader tell them apart.
    case 7:
    case 8: return makeRef<XBREVEffectDelay>(ch, ch, 2000);
    case 9: return makeRef<XBREVEffectMultiDelay>(ch, 4, 2000);
    case 10:
    case 11: return makeRef<XBREVEffectReverbFDN>(ch);
    case kExternalSendReturnID: {
      // Made with 2 channels whatever the slot's own count is.
      auto effect = makeRef<XBREVEffectStereoIOSendReturn>(2);
      *switchOn = sendReturnRateAccepted();
      return effect;
    }
    case kNestedChainID: return makeRef<XBREVEffectAudioSendsManager>();
    case 14: {
      const double rate = currentSampleRate() > 0 ? currentSampleRate() : sampleRate();
      // Two seconds of frames: at 48000 the result is 96000. Without any known rate it falls back
      // to 88200, which is two seconds at 44100.
      const uint32_t latency = rate > 0 ? static_cast<uint32_t>(rate * 2.0) : 88200;
      return makeRef<XBREVEffectLatencyTester>(ch, latency);
    }
    default:
      // The other built-in effects are not part of this build.
      return {};
  }
}

OSStatus XAudioEffectControl::loadInternalEfx(int32_t effectID, bool showFxWindow) {
  try {
    // Asking for the ID already in the slot changes nothing, and showFxWindow is not looked at
    // either.
    if (effectID == currentAudioEffectID_) return 0;
    // Runs before the ID is checked, so a rejected ID still leaves the slot empty. It also
    // announces the empty slot, which means that a successful load announces twice.
    disposeAudioEffect();
    OSStatus status = 0;
    bool switchOn = false;
    Ref<XAudioEffect> effect;
    // The ID that is finally recorded. It differs from the one asked for when 12 is requested with
    // real-time effects disallowed: the slot is then recorded as 0 and the call still succeeds.
    int32_t loaded = effectID;
    if (effectID < 0 || effectID > kMaxBuiltInEffectID) {
      status = kCXErrParam;
    } else if (effectID == kExternalSendReturnID && !allowRealTimeFXs_) {
      loaded = 0;  // no live audio devices here: an empty slot
    } else if (effectID == kNestedChainID && dynamic_cast<XBREVEffectAudioSendsManager*>(undoRedoClientDelegate())) {
      // Each nesting would multiply what a preset or a project builds.
      status = kCXErrParam;
    } else if (effectID != 0) {
      // Made and wired before it is swapped in, so no pull waits for it.
      effect = makeBuiltInEffect(effectID, &switchOn);
      if (!effect)
        status = kCXErrParam;
      else
        wireEffect(*effect);
    }
    if (effect) {
      // Swapped in before switching on, because setIsON passes the state to effect_ and would
      // otherwise miss the new effect. With no effect the slot stays off, as disposeAudioEffect
      // left it.
      swapEffect(effect);
      setIsON(switchOn);
    }
    // On failure the ID is already 0 from disposeAudioEffect, and the names are hidden by the
    // missing effect, so nothing needs undoing.
    if (status != 0) return status;
    currentAudioEffectID_ = loaded;
    pluginName_ = builtInEffectName(loaded);
    manufacturerName_ = kBREV;
    isAnEffect_ = true;
    announceEffectChange();
    if (showFxWindow && loaded != 0) showPlugInEditorWindow(true);
    postProjectSetDirty();
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioEffectControl loadInternalEfx", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioEffectControl::loadEffectAUPlugIn(const std::string* manufacturer, const std::string* pluginName,
                                                 bool showFxWindow) {
  return loadPlugIn(manufacturer, pluginName, true, showFxWindow);
}

OSStatus XAudioEffectControl::loadSynthAUPlugIn(const std::string* manufacturer, const std::string* pluginName,
                                                bool showFxWindow) {
  return loadPlugIn(manufacturer, pluginName, false, showFxWindow);
}

OSStatus XAudioEffectControl::loadPlugIn(const std::string* manufacturer, const std::string* pluginName, bool effect,
                                         bool showFxWindow) {
  // This check and the component lookup come before anything is disposed, so null names or a
  // plug-in that is not installed leave the present effect running. After disposeAudioEffect a
  // failure leaves the slot empty.
  if (!manufacturer || !pluginName) return kCXErrParam;
  XAUPluginsManager* manager = XAUPluginsManager::defaultAUPluginsManager();
  Ref<XCAComponent> component;
  if (manager)
    component =
        effect ? manager->effectByNames(*manufacturer, *pluginName) : manager->synthByNames(*manufacturer, *pluginName);
  if (!component) return kXAudioEffectPlugInNotInstalled;
  try {
    disposeAudioEffect();
    // Opened and wired before it is swapped in, so no pull waits for it.
    Ref<XAUPlugin> plugin = makeRef<XAUPlugin>(numOfChannels());
    // Wired before open, so the plug-in already has its input, latency setting and any known
    // sample rate when it opens.
    wireEffect(*plugin);
    const OSStatus status = plugin->open(component);
    if (status != 0) {
      // The plug-in showed its alert; the slot stays empty.
      plugin->dispose();
      // The project changed even though the load failed: the effect that was in the slot is gone.
      postProjectSetDirty();
      return status;
    }
    if (plugin->wantsMidi()) plugin->signToMIDIIn();
    swapEffect(plugin);
    setIsON(true);
    currentAudioEffectID_ = kAudioUnitID;
    pluginName_ = *pluginName;
    manufacturerName_ = *manufacturer;
    // False for an instrument, which is how isAnEffect tells a synth from an effect under the
    // shared ID kAudioUnitID.
    isAnEffect_ = effect;
    announceEffectChange();
    if (showFxWindow) showPlugInEditorWindow(true);
    postProjectSetDirty();
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioEffectControl loadAUPlugIn", e.GetCode());
    return e.GetCode();
  }
}

void XAudioEffectControl::disposeAudioEffect() {
  // Switched off while effect_ is still set, so the effect hears of it too; its editor window then
  // closes before the effect is torn down. On an empty slot the steps are harmless, but the
  // announcement is still made.
  setIsON(false);
  disposePlugInEditorWindow();
  Ref<XAudioEffect> old = swapEffect({});
  // Torn down outside the lock: no pull can be inside it any more.
  if (old) old->dispose();
  currentAudioEffectID_ = 0;
  announceEffectChange();
}

// ---------------------------------------------------------------------------
// Settings

void XAudioEffectControl::setIsON(bool on) {
  XAudioIOProcessor::setIsON(on);
  // Passes on isON() as the base class left it rather than the argument, so slot and effect agree.
  if (effect_) effect_->setIsON(isON());
}

bool XAudioEffectControl::willProcessAudioBuffers() const {
  // The effect has its own switch, so both must be on. A true answer also guarantees that effect_
  // is set, which the pull methods depend on when they call it without a further test.
  return XAudioIOProcessor::willProcessAudioBuffers() && effect_ && effect_->isON() && isON();
}

bool XAudioEffectControl::canRenderOffLine() const {
  return XAudioIOProcessor::canRenderOffLine() && effect_ && effect_->canRenderOffLine();
}

uint32_t XAudioEffectControl::IOLatency() const { return effect_ ? effect_->IOLatency() : 0; }

void XAudioEffectControl::setSampleRate(double rate) {
  XAudioIOProcessor::setSampleRate(rate);
  if (effect_) effect_->setSampleRate(sampleRate());
}

void XAudioEffectControl::outSampleRateDidChange(const CfRef& sender) {
  XAudioIOProcessor::outSampleRateDidChange(sender);
  // Only ever switches off: when the rates match again, the effect stays off until someone turns
  // it on.
  if (currentAudioEffectID_ == kExternalSendReturnID && !sendReturnRateAccepted()) setIsON(false);
}

// Compares the slot's rate with the output rate cut to a whole number, so 44100 against a device
// reporting 44100.7 is a match. A mismatch is accepted without an alert once the warning is
// suppressed.
bool XAudioEffectControl::sendReturnRateAccepted() {
  const auto in = static_cast<float>(currentSampleRate());
  const auto out = static_cast<float>(std::trunc(XAudioDriver::currentOutputSampleRate()));
  if (in == out) return true;
  bool suppressed = gSendReturnWarningSuppressed.load();
  if (suppressed) return true;
  showAlert(LocalizedString({},
                            "WARNING: There is a mismatch between the sample rate on input to the External "
                            "Send/Return and the sample rate of the output audio device. The audio may be "
                            "corrupted. The effect will be turned OFF by default."),
            0,
            LocalizedString({},
                            "On its input, the External Send/Return needs a signal having the same sample rate "
                            "of the current output audio device"),
            &suppressed);
  // Stores what the alert left in the flag. The present call still answers false; a suppression
  // chosen now counts from the next check on.
  gSendReturnWarningSuppressed.store(suppressed);
  return false;
}

OSStatus XAudioEffectControl::cleanProcessorHistory() {
  // Same two locks as swapEffect, since a slot in a chain is pulled under the chain's lock alone
  // and its own would not keep the pull out.
  XLockGuard pull(pullLock());
  XLockGuard g(*this);
  XAudioIOProcessor::cleanProcessorHistory();
  if (effect_) effect_->cleanProcessorHistory();
  return 0;
}

void XAudioEffectControl::setMustCompensateLatency(bool v) {
  XAudioIOProcessor::setMustCompensateLatency(v);
  if (effect_) effect_->setMustCompensateLatency(v);
  if (Ref<XAudioSendsManager> chain = audioSendsManager()) chain->setMustCompensateLatency(v);
}

void XAudioEffectControl::setAllowRealTimeFXs(bool allow) {
  // loadInternalEfx reads this when ID 12 is asked for. The slot's own insert chain gets the same
  // value.
  allowRealTimeFXs_ = allow;
  if (Ref<XAudioSendsManager> chain = audioSendsManager()) chain->setAllowRealTimeFXs(allow);
  broadcastMessageToReceivers(kXAudioEffectControlAllowRealTimeFXs, CfBoolean::from(allow));
}

bool XAudioEffectControl::sendReturnWarningSuppressed() { return gSendReturnWarningSuppressed.load(); }

void XAudioEffectControl::setSendReturnWarningSuppressed(bool v) { gSendReturnWarningSuppressed.store(v); }

// ---------------------------------------------------------------------------
// Pull

uint32_t XAudioEffectControl::fillOutputAudioBuffers(uint64_t, uint32_t frames, float) {
  // Zeroed first, so that each early return below reports no frames instead of the count of the
  // previous block.
  setNumOfFramesIntoOutputBuffers(0);
  if (!isON()) {
    resetVMeterLevels();
    return 0;
  }
  // The audio thread only tries the lock: a slot being changed gives nothing.
  if (!lockForPull(*this, true)) return 0;
  // A request for 1024 frames with 512-frame buffers is cut to 512, so nothing is written past
  // their end.
  frames = std::min(frames, audioBufferSize());
  XAudioEffect* effect = effect_.get();
  if (!effect || !effect->isON() || frames == 0) {
    resetVMeterLevels();
    unlock();
    return 0;
  }
  const uint32_t ch = numOfChannels();
  float* const* out = outputAudioBuffers();
  // The effect is asked directly, at the slot's own current position; the position argument is
  // ignored. The result is capped in case the effect answers more than it was asked for.
  uint32_t n = std::min(effect->XSampleGiverGive(this, out, ch, frames, currentPosition(), true), frames);
  Ref<XAudioSendsManager> chain = audioSendsManager();
  // The insert chain works in place on the same buffers and can only shorten the block: if the
  // effect made 400 frames and the chain answers 512, n stays 400.
  if (chain && isFxSendOn() && chain->willProcessAudioBuffers())
    n = std::min(chain->processAudioBuffersASync(out, out, ch, n, false), n);
  setNumOfFramesIntoOutputBuffers(n);
  applyGain(out, ch, n);
  if (monoMode()) applyMono(out, ch, n);
  // Metered before muting, so the meters still show the signal of a muted slot. Muting writes
  // silence but leaves n as it is, and the consumer goes on as if the frames had been heard.
  setLastVMeterLevels(out, ch, n);
  if (muted())
    for (uint32_t c = 0; c < ch; ++c) std::memset(out[c], 0, sizeof(float) * n);
  unlock();
  return n;
}

// In a chain the caller holds the chain's lock, which guards the wiring and
// the effect and keeps the stages upstream alive: the slot takes no lock and
// no reference of its own. Elsewhere it locks itself and holds its upstream.
uint32_t XAudioEffectControl::XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels,
                                               uint32_t frames, uint64_t position, bool async) {
  // Read once and kept, so the lock taken and the unlock at the end match even if the chain is
  // changed in between.
  const bool inChain = chain_.load(std::memory_order_acquire) != nullptr;
  CfRef upstreamObj;
  XSampleGiver* upstream = inChain ? wiredSampleGiver() : sampleGiver(upstreamObj);
  // With nothing upstream the buffers are left untouched and the full count is answered, whereas
  // XSampleGiverGiveTail answers 0.
  if (!upstream) return frames;
  if (!inChain && !lockForPull(*this, async)) {
    setXSampleGiverLastNumOfFramesIGot(0);
    return 0;
  }
  uint32_t answer = 0;
  XAudioEffect* effect = effect_.get();
  // Without this test the effect's request for input would be sent to the effect again and never
  // reach upstream. The cast makes both pointers refer to the same base. The offset is left alone
  // here, as the outer visit advances it.
  if (effect && asker == static_cast<XSampleGiver*>(effect)) {
    // The effect pulls its input back through the slot.
    answer = upstream->XSampleGiverGive(this, buffers, channels, frames, position, async);
  } else {
    if (willProcessAudioBuffers()) {
      // The last offset is where the previous give ended. After 512 frames from 0 it is 512, so a
      // pull at 512 continues the stream, while one at 48000 is a jump and sets the offset to
      // 48000 before the effect runs.
      if (position != xSampleGiverLastOffsetValue()) {
        // Upstream pre-fills may wait for disk or locks: on the audio thread
        // only the offset moves, and the effect primes itself from its pulls.
        if (!async) upstream->XSampleGiverPreFill(this, position);
        setXSampleGiverLastOffsetValue(position);
      }
      answer = effect->XSampleGiverGive(this, buffers, channels, frames, position, async);
    } else {
      answer = upstream->XSampleGiverGive(this, buffers, channels, frames, position, async);
    }
    // Advances by the frames answered, not those asked for: 300 of 512 moves it by 300.
    // Passed-through frames count as well, so an effect switched on during steady playback sees no
    // false jump.
    setXSampleGiverLastOffsetValue(xSampleGiverLastOffsetValue() + answer);
  }
  setXSampleGiverLastNumOfFramesIGot(answer);
  if (!inChain) unlock();
  return answer;
}

uint32_t XAudioEffectControl::XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels,
                                                   uint32_t frames, uint64_t position, bool async) {
  const bool inChain = chain_.load(std::memory_order_acquire) != nullptr;
  CfRef upstreamObj;
  XSampleGiver* upstream = inChain ? wiredSampleGiver() : sampleGiver(upstreamObj);
  if (!upstream) return 0;
  if (!inChain && !lockForPull(*this, async)) return 0;
  // Follows the routing of XSampleGiverGive, but without the jump test: a tail is asked for at the
  // given position as it stands.
  uint32_t answer = 0;
  XAudioEffect* effect = effect_.get();
  if (effect && asker == static_cast<XSampleGiver*>(effect)) {
    answer = upstream->XSampleGiverGiveTail(this, buffers, channels, frames, position, async);
  } else {
    answer = willProcessAudioBuffers()
                 ? effect->XSampleGiverGiveTail(this, buffers, channels, frames, position, async)
                 : upstream->XSampleGiverGiveTail(this, buffers, channels, frames, position, async);
    setXSampleGiverLastOffsetValue(xSampleGiverLastOffsetValue() + answer);
  }
  setXSampleGiverLastNumOfFramesIGot(answer);
  if (!inChain) unlock();
  return answer;
}

bool XAudioEffectControl::processesBlockInPlace(uint32_t frames) {
  // The order matters: effect_ is used only after willProcessAudioBuffers has shown that it is
  // set.
  return !willProcessAudioBuffers() || effect_->processesBlockInPlace(frames);
}

uint32_t XAudioEffectControl::processBlockInPlace(float* const* buffers, uint32_t channels, uint32_t frames,
                                                  uint32_t got, uint64_t position) {
  // Default for a slot that is empty or off: the block stays as the previous stage left it and its
  // frame count is handed on.
  uint32_t answer = got;
  XAudioEffect* effect = effect_.get();
  if (effect && willProcessAudioBuffers()) {
    // On the audio thread a jump only moves the offset, as in a give.
    if (position != xSampleGiverLastOffsetValue()) setXSampleGiverLastOffsetValue(position);
    answer = effect->processBlockInPlace(buffers, channels, frames, got, position);
  }
  // Kept up here as in the pulling methods, so a chain can move between the two ways of running
  // without the change itself looking like a jump.
  setXSampleGiverLastOffsetValue(xSampleGiverLastOffsetValue() + answer);
  setXSampleGiverLastNumOfFramesIGot(answer);
  return answer;
}

uint32_t XAudioEffectControl::giveUpstream(float* const* buffers, uint32_t channels, uint32_t frames, uint64_t position,
                                           bool async) {
  const bool inChain = chain_.load(std::memory_order_acquire) != nullptr;
  CfRef upstreamObj;
  // Goes straight to the stage above without involving this slot's effect, and takes no lock.
  // Outside a chain upstreamObj keeps that stage alive during the call.
  XSampleGiver* upstream = inChain ? wiredSampleGiver() : sampleGiver(upstreamObj);
  return upstream ? upstream->XSampleGiverGive(this, buffers, channels, frames, position, async) : frames;
}

uint32_t XAudioEffectControl::XSampleGiverTotNumOfRequiredFrames(XSampleGiver* asker, uint32_t prevFrames) {
  // Reached from real-time pulls too: the effect is read under the lock,
  // which is only tried.
  if (!tryLock()) return prevFrames + lastRequiredFrames_.load(std::memory_order_relaxed);
  const uint32_t total = XAudioIOProcessor::XSampleGiverTotNumOfRequiredFrames(asker, prevFrames);
  // A total below prevFrames is stored as 0, because the unsigned subtraction would otherwise wrap
  // to a huge count.
  lastRequiredFrames_.store(total >= prevFrames ? total - prevFrames : 0, std::memory_order_relaxed);
  unlock();
  return total;
}

// Reached in a chain only under the chain's lock, as the give.
void XAudioEffectControl::XSampleGiverPreFill(XSampleGiver*, uint64_t position) {
  const bool inChain = chain_.load(std::memory_order_acquire) != nullptr;
  // Waits for the lock instead of trying it, one reason XSampleGiverGive does not pre-fill on the
  // audio thread.
  if (!inChain) lock();
  CfRef upstreamObj;
  XSampleGiver* upstream = inChain ? wiredSampleGiver() : sampleGiver(upstreamObj);
  if (upstream) upstream->XSampleGiverPreFill(this, position);
  // Records the new place, so a give that starts at this position is not taken for a jump and does
  // not pre-fill upstream again.
  setXSampleGiverLastOffsetValue(position);
  if (!inChain) unlock();
}

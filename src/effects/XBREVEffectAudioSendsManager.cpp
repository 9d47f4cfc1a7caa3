/*
 * Runs each block through a nested chain of slots and returns what the chain made. The processing
 * hands the block over with this effect as the asker, under the effect's lock, which the history
 * clean also takes. Settings such as latency compensation are kept in this effect and passed on to
 * the chain when there is one. Saving and loading go slot by slot, by index, and a preset that
 * would put a chain inside the chain is refused.
 */
#include "effects/XBREVEffectAudioSendsManager.h"

#include <algorithm>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"

// The slots must exist before they can be connected. The final call goes through the setter so
// that the flag and the chain start with the same value.
XBREVEffectAudioSendsManager::XBREVEffectAudioSendsManager(uint32_t numOfChannels)
    : XBREVEffect(numOfChannels, Storage::InputsAtOnce) {
  setEffectID(kClassName);
  initAudioSendsManager(kNumOfNestedSlots);
  if (Ref<XAudioSendsManager> chain = audioSendsManager()) {
    chain->connectAudioEffectControlsChain();
    chain->setIsON(true);
  }
  setAllowRealTimeFXs(false);
}

XBREVEffectAudioSendsManager::~XBREVEffectAudioSendsManager() = default;

// The raw pointer does not keep the chain alive; it depends on the effect still holding it.
XAudioSendsManager* XBREVEffectAudioSendsManager::ownInsertChain() const { return audioSendsManager().get(); }

void XBREVEffectAudioSendsManager::setAllowRealTimeFXs(bool allow) {
  allowRealTimeFXs_ = allow;
  if (Ref<XAudioSendsManager> chain = audioSendsManager()) chain->setAllowRealTimeFXs(allow);
}

void XBREVEffectAudioSendsManager::setMustCompensateLatency(bool v) {
  XBREVEffect::setMustCompensateLatency(v);
  if (Ref<XAudioSendsManager> chain = audioSendsManager()) chain->setMustCompensateLatency(v);
}

// One lock spans both cleans, so a pull cannot run between the effect's and the chain's.
OSStatus XBREVEffectAudioSendsManager::cleanProcessorHistory() {
  XLockGuard g(*this);
  XBREVEffect::cleanProcessorHistory();
  if (Ref<XAudioSendsManager> chain = audioSendsManager()) chain->cleanProcessorHistory();
  return 0;
}

void XBREVEffectAudioSendsManager::currentEffectPresetSelf(CfDictionary& preset) {
  XBREVEffect::currentEffectPresetSelf(preset);
  Ref<XAudioSendsManager> chain = audioSendsManager();
  if (!chain) return;
  Ref<CfArray> slotList = CfArray::make();
  for (uint32_t i = 0; i < chain->numOfEffects(); ++i) {
    Ref<CfDictionary> d = CfDictionary::make();
    // A slot without a control still adds an empty dictionary, which keeps list index and slot
    // number equal on loading.
    if (Ref<XAudioEffectControl> s = chain->slot(i)) s->savePresetToDictionary(*d);
    slotList->appendObject(d);
  }
  preset.setObject(kNestedSlotsKey, slotList);
}

// Looking at the direct slots is enough: any deeper chain has to sit inside one of them that
// already matches. A missing list or an entry without an ID counts as no nesting.
bool XBREVEffectAudioSendsManager::nestsAnotherChain(const CfDictionary& effectPreset) {
  auto* slotList = dynamic_cast<CfArray*>(effectPreset.objectForKey(kNestedSlotsKey));
  if (!slotList) return false;
  for (size_t i = 0; i < slotList->count(); ++i) {
    auto* d = dynamic_cast<CfDictionary*>(slotList->objectAt(i));
    auto* id = d ? dynamic_cast<CfNumber*>(d->objectForKey(XAudioEffectControl::kCurrentAudioEffectIDKey)) : nullptr;
    if (id && id->int64Value() == XAudioEffectControl::kNestedChainID) return true;
  }
  return false;
}

// Both refusals come before the base applies anything, so a refused preset leaves the effect as it
// was. A preset without the slot list is accepted and leaves the nested slots alone.
OSStatus XBREVEffectAudioSendsManager::setCurrentEffectPresetSelf(const CfDictionary& preset) {
  CfObject* entry = preset.objectForKey(kNestedSlotsKey);
  auto* slotList = dynamic_cast<CfArray*>(entry);
  if (entry && !slotList) return kXAudioEffectPresetNotCompatible;
  if (nestsAnotherChain(preset)) return kXAudioEffectPresetNotCompatible;
  const OSStatus status = XBREVEffect::setCurrentEffectPresetSelf(preset);
  if (status != 0 || !slotList) return status;
  Ref<XAudioSendsManager> chain = audioSendsManager();
  bool allLoaded = true;
  // Stops at the shorter of the two: three dictionaries load slots 0 to 2 and leave the others as
  // they are. A slot that fails does not stop the rest, and the result is still 0 after a report.
  for (uint32_t i = 0; chain && i < chain->numOfEffects() && i < slotList->count(); ++i) {
    auto* d = dynamic_cast<CfDictionary*>(slotList->objectAt(i));
    Ref<XAudioEffectControl> s = chain->slot(i);
    if (!d || !s || !s->loadPresetFromDictionary(*d)) allLoaded = false;
  }
  if (!allLoaded) ReportError("XBREVEffectAudioSendsManager setCurrentEffectPresetSelf", kCXErrIErr);
  return 0;
}

// A chain that is absent or off returns the block unchanged with its full frame count. Unequal
// frame counts or a busy lock give 0 frames.
uint32_t XBREVEffectAudioSendsManager::processAudioBuffersSelf(float* const* buffers, uint32_t ch, uint32_t framesIn,
                                                               uint32_t framesOut, uint32_t) {
  if (framesIn != framesOut) return 0;
  XAudioSendsManager* chain = audioSendsManager().get();
  if (!chain || !chain->isON()) return framesOut;
  // Inside the effect's own pull the lock is already held; elsewhere it is
  // only tried.
  if (!tryLock()) return 0;
  const uint32_t n =
      chain->XSampleGiverGive(this, buffers, std::min(numOfChannels(), ch), framesOut, currentPosition(), true);
  unlock();
  return n;
}

uint32_t XBREVEffectAudioSendsManager::XSampleGiverNumOfRequiredFrames(XSampleGiver* asker) {
  Ref<XAudioSendsManager> chain = audioSendsManager();
  return chain ? chain->XSampleGiverNumOfRequiredFrames(asker) : 0;
}

// Adds the chain's own need before asking upstream: 256 frames from further down plus 128 for the
// chain go up as 384.
uint32_t XBREVEffectAudioSendsManager::XSampleGiverTotNumOfRequiredFrames(XSampleGiver* asker, uint32_t prevFrames) {
  CfRef upstreamObj;
  XSampleGiver* upstream = sampleGiver(upstreamObj);
  if (!upstream) return 0;
  return upstream->XSampleGiverTotNumOfRequiredFrames(this, prevFrames + XSampleGiverNumOfRequiredFrames(asker));
}

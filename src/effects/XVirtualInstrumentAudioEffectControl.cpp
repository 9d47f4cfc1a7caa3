/*
 * Makes an effect slot whose sends chain runs without latency compensation, and keeps its rate on
 * the driver's. Both the public constructor and initWithCoder finish with
 * connectAudioSendsManager, which sets up that chain.
 */
#include "effects/XVirtualInstrumentAudioEffectControl.h"

#include <mutex>

#include "core/XLockable.h"
#include "effects/XAudioSendsManager.h"
#include "engine/XAudioDriver.h"
#include "platform/foundation/ArchiveCoding.h"

XVirtualInstrumentAudioEffectControl::XVirtualInstrumentAudioEffectControl(uint32_t numOfSendEfx)
    : XAudioEffectControl(2, numOfSendEfx) {
  connectAudioSendsManager();
}

Ref<XVirtualInstrumentAudioEffectControl> XVirtualInstrumentAudioEffectControl::initWithCoder(KeyedUnarchiver& coder) {
  Ref<XVirtualInstrumentAudioEffectControl> slot =
      Ref<XVirtualInstrumentAudioEffectControl>::adopt(new XVirtualInstrumentAudioEffectControl(DecodeTag{}));
  // A failed decode returns null, and the half-read slot is released with its reference.
  if (!slot->decodeSlotWithCoder(coder)) return {};
  slot->connectAudioSendsManager();
  return slot;
}

void XVirtualInstrumentAudioEffectControl::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    XAudioSendsManager::registerArchiveClass();
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}

void XVirtualInstrumentAudioEffectControl::connectAudioSendsManager() {
  Ref<XAudioSendsManager> chain = audioSendsManager();
  // A slot without a sends chain is left as it is.
  if (!chain) return;
  chain->connectAudioEffectControlsChain(nullptr);
  chain->setMustCompensateLatency(false);
  chain->doCommand(kXAudioGeneratorTurnON);
}

void XVirtualInstrumentAudioEffectControl::outSampleRateDidChange(const CfRef& sender) {
  if (dynamic_cast<XAudioDriver*>(sender.get())) {
    const auto rate = static_cast<float>(XAudioDriver::currentOutputSampleRate());
    // Only a positive rate that differs is set. Both sides are compared as floats, so a difference
    // too small for a float changes nothing. The lock ends before the base class is told.
    if (rate > 0 && static_cast<float>(sampleRate()) != rate) {
      XLockGuard g(*this);
      setSampleRate(rate);
    }
  }
  XAudioEffectControl::outSampleRateDidChange(sender);
}

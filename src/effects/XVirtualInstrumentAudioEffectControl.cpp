#include "effects/XVirtualInstrumentAudioEffectControl.h"

#include "core/XLockable.h"
#include "effects/XAudioSendsManager.h"
#include "engine/XAudioDriver.h"

XVirtualInstrumentAudioEffectControl::XVirtualInstrumentAudioEffectControl(uint32_t numOfSendEfx)
    : XAudioEffectControl(2, numOfSendEfx) {
  connectAudioSendsManager();
}

void XVirtualInstrumentAudioEffectControl::connectAudioSendsManager() {
  Ref<XAudioSendsManager> chain = audioSendsManager();
  if (!chain) return;
  chain->connectAudioEffectControlsChain(nullptr);
  chain->setMustCompensateLatency(false);
  chain->doCommand(kXAudioGeneratorTurnON);
}

void XVirtualInstrumentAudioEffectControl::outSampleRateDidChange(const CfRef& sender) {
  if (dynamic_cast<XAudioDriver*>(sender.get())) {
    const auto rate = static_cast<float>(XAudioDriver::currentOutputSampleRate());
    if (rate > 0 && static_cast<float>(sampleRate()) != rate) {
      XLockGuard g(*this);
      setSampleRate(rate);
    }
  }
  XAudioEffectControl::outSampleRateDidChange(sender);
}

#pragma once
// The slot of a project's virtual instrument: a sound source on the buses
// that plays its instrument from MIDI at the output rate. Its insert chain
// is fed by the buffers handed to it and runs without latency compensation.

#include <cstdint>

#include "effects/XAudioEffectControl.h"

class XVirtualInstrumentAudioEffectControl : public XAudioEffectControl {
public:
  static constexpr const char kClassName[] = "XVirtualInstrumentAudioEffectControl";

  explicit XVirtualInstrumentAudioEffectControl(uint32_t numOfSendEfx);
  static Ref<XVirtualInstrumentAudioEffectControl> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioEffectControl::kClassName, "XAudioIOProcessor", "XAudioGenerator", "XController"};
  }

  // Wires the chain as one fed by the block it is handed.
  void connectAudioSendsManager();
  // Follows the output device's rate when the driver announces a change.
  void outSampleRateDidChange(const CfRef& sender) override;

protected:
  explicit XVirtualInstrumentAudioEffectControl(DecodeTag tag) : XAudioEffectControl(tag) {}
  ~XVirtualInstrumentAudioEffectControl() override = default;
};

#pragma once
// "8 FxSend Slots": a whole insert chain of eight slots inside one slot.
// Each block the effect processes is handed to its own self-fed chain and
// comes back as the chain made it. Besides the base's gains and balance its
// preset holds the nested slots' dictionaries, so presets, the clipboard and
// projects bring the nested effects back.

#include <cstdint>

#include "effects/XBREVEffect.h"

class XBREVEffectAudioSendsManager : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectAudioSendsManager";
  static constexpr uint32_t kNumOfNestedSlots = 8;
  // The preset key of the nested slots' dictionaries.
  static constexpr const char kNestedSlotsKey[] = "audioEffectControlsPresets";

  XBREVEffectAudioSendsManager() : XBREVEffectAudioSendsManager(2) {}
  explicit XBREVEffectAudioSendsManager(uint32_t numOfChannels);

  std::string audioEffectName() const override { return "8 FxSend Slots"; }
  XAudioSendsManager* ownInsertChain() const override;

  bool allowRealTimeFXs() const noexcept { return allowRealTimeFXs_; }
  void setAllowRealTimeFXs(bool allow);
  void setMustCompensateLatency(bool v) override;
  OSStatus cleanProcessorHistory() override;

  // Whether the effect preset's nested slots hold another nested chain,
  // which this effect refuses to build.
  static bool nestsAnotherChain(const CfDictionary& effectPreset);

  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;

  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver* asker) override;
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver* asker, uint32_t prevFrames) override;
  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XBREVEffectAudioSendsManager() override;
  bool isPassThrough() const override { return false; }

private:
  bool allowRealTimeFXs_ = false;
};

#pragma once
// The base of every processor a slot can hold: identity, the preset model
// with neutral defaults, and the numbered parameters whose changes go to the
// receivers. The slot that owns an effect is its sample giver.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/XAudioIOProcessor.h"

class CfURL;

// Status of a preset made for another effect, or of a preset file that failed.
inline constexpr OSStatus kXAudioEffectPresetNotCompatible = FourCharCode("EpNC");

class XAudioEffect : public XAudioIOProcessor {
public:
  static constexpr const char kClassName[] = "XAudioEffect";

  explicit XAudioEffect(uint32_t numOfChannels);

  const std::string& effectID() const noexcept { return effectID_; }
  void setEffectID(std::string id) { effectID_ = std::move(id); }
  virtual std::string audioEffectName() const { return "Unknown"; }
  virtual std::string manufactoryName() const { return "Unknown"; }
  bool hasCustomEditor() const noexcept { return false; }
  int32_t audioEffectType() const noexcept { return 2; }
  uint32_t numOfInputChannels() const noexcept { return 0; }
  uint32_t numOfOutputChannels() const noexcept { return numOfChannels(); }

  // Presets: the current settings as a dictionary holding "effectID".
  Ref<CfDictionary> currentEffectPreset();
  // -50 without a dictionary; 'EpNC' (nothing applied) for another effect's.
  OSStatus setCurrentEffectPreset(const CfDictionary* preset);
  virtual void currentEffectPresetSelf(CfDictionary& preset);
  virtual OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset);
  virtual uint32_t numOfInternalPresets() const { return 0; }
  virtual std::string presetName(int64_t index) const;
  virtual void toggleComparePreset() {}
  virtual void resetComparePreset() {}
  virtual void cleanComparePreset() {}
  virtual void comparePreset() {}
  virtual bool isComparingPreset() const { return false; }
  virtual bool canComparePreset() const { return false; }
  virtual void loadInternalPreset(int64_t) {}
  virtual void copyCurrentPresetToClipboard() {}
  virtual void pasteClipboardToCurrentPreset() {}
  // 2394 in the base: the file is neither read nor written.
  virtual OSStatus loadPreset(const CfURL* url);
  virtual OSStatus savePreset(const CfURL* url);
  const std::string& currentPresetName() const noexcept { return currentPresetName_; }
  void setCurrentPresetName(std::string name) { currentPresetName_ = std::move(name); }
  int64_t currentPresetIndex() const noexcept { return currentPresetIndex_; }
  void setCurrentPresetIndex(int64_t i) noexcept { currentPresetIndex_ = i; }

  // Numbered parameters.
  virtual uint32_t numOfParameters() const { return 0; }
  virtual float parameterValue(uint32_t) const { return 0.0f; }
  virtual std::string parameterLabel(uint32_t) const { return {}; }
  virtual std::string parameterDisplay(uint32_t) const { return {}; }
  virtual std::string parameterName(uint32_t) const { return {}; }
  // The hook, then "kXAudioEffectParameterChange" to the receivers.
  void setParameterValue(uint32_t index, float value);
  virtual void setParameterValueSelf(uint32_t, float) {}

  // Undo: the current preset under "XAudioEffect".
  using XAudioIOProcessor::doUndoState;
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

  // A nested insert chain of the effect's own (the "8 FxSend Slots"), or null.
  virtual XAudioSendsManager* ownInsertChain() const { return nullptr; }

  // A stage of a real-time chain pull whose block its slot already holds:
  // whether the effect can process `frames` frames where they are, needing
  // no pull of its own (no latency to read ahead, no change of rate).
  virtual bool processesBlockInPlace(uint32_t) { return false; }
  // Processes the block in `buffers` (`got` of `frames` frames at `position`)
  // in place and answers the frames made, 0 when busy. The base passes it on.
  virtual uint32_t processBlockInPlace(float* const*, uint32_t, uint32_t, uint32_t got, uint64_t) { return got; }

protected:
  XAudioEffect(uint32_t numOfChannels, Storage storage);
  ~XAudioEffect() override;

private:
  std::string effectID_ = kClassName;
  std::string currentPresetName_ = "Internal Preset";
  int64_t currentPresetIndex_ = 0;
};

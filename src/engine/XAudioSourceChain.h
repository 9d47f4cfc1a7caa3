#pragma once
// A sound source's send and insert chain as the engine sees it: the source
// owns one, runs its render through it and hands it its settings. The effects
// layer's chain (XAudioSendsManager) implements it and installs its maker at
// start-up (the tests in their set-up); with none installed a source has no
// chain and renders dry.

#include <cstdint>
#include <vector>

#include "engine/XAudioIOProcessor.h"

class XAudioSourceChain : public XAudioIOProcessor {
public:
  // The archive class of every chain a source stores.
  static constexpr const char kChainClassName[] = "XAudioSendsManager";

  // Wires the chain behind the feeder (held weakly) and clears the history.
  virtual void connectAudioEffectControlsChain(CfObject* feeder) = 0;
  virtual void setAllowRealTimeFXs(bool allow) = 0;
  virtual void setUndoRedoClientDelegate(XUndoRedoClientDelegate* delegate) = 0;
  // Moves the slots at the indexes before row `to`, as one undo step.
  virtual void reorderInsertEffects(const std::vector<uint32_t>& indexes, uint32_t to) = 0;
  // Copies the effect controls among `controls` into the slots from `from` on.
  virtual void copyInsertEffects(const std::vector<CfRef>& controls, uint32_t from) = 0;
  virtual void resetAllEffects() = 0;

  using Maker = Ref<XAudioSourceChain> (*)(uint32_t numOfChannels, uint32_t numOfSlots);
  static void installMaker(Maker maker) noexcept;
  // Null with no maker installed.
  static Ref<XAudioSourceChain> make(uint32_t numOfChannels, uint32_t numOfSlots);

protected:
  using XAudioIOProcessor::XAudioIOProcessor;
  ~XAudioSourceChain() override = default;
};

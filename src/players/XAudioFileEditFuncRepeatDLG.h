#pragma once
// The repeat sheet: how many times the selection sounds after the edit
// (the cycles, the selection itself included: one more than the
// repetitions the sheet shows) and whether each joint between two cycles
// is cross-faded; it gets the cross-fader of the dual player that previews
// the joints. OK keeps both values for the next opening in the run; the
// first opening offers one repetition, cross-faded.

#include <cstdint>

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XBREVEffectXFadeLooper;

class XAudioFileEditFuncRepeatDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  static constexpr const char kNibName[] = "XAudioFileEditFuncRepeatDLG";

  XAudioFileEditFuncRepeatDLG();

  Ref<XBREVEffectXFadeLooper> xFadeLooper() const;
  virtual void setXFadeLooper(const Ref<XBREVEffectXFadeLooper>& looper);
  uint32_t numOfCycles() const noexcept { return numOfCycles_; }
  void setNumOfCycles(uint32_t cycles) noexcept { numOfCycles_ = cycles; }
  bool applyXFade() const noexcept { return applyXFade_; }
  void setApplyXFade(bool v) noexcept { applyXFade_ = v; }

protected:
  ~XAudioFileEditFuncRepeatDLG() override;
  void saveDefaults() override;

private:
  Ref<XBREVEffectXFadeLooper> xFadeLooper_;
  uint32_t numOfCycles_ = 2;
  bool applyXFade_ = true;
};

/*
 * Keeps the repeat sheet's cycle count and cross-fade switch: the constructor loads both from
 * atomics shared by every sheet in the process, and saveDefaults() stores them back, so the next
 * sheet built starts from the last saved pair.
 */
#include "players/XAudioFileEditFuncRepeatDLG.h"

#include <atomic>

#include "effects/XBREVEffectXFadeLooper.h"

namespace {

std::atomic<uint32_t> gNumOfCycles{2};
std::atomic<bool> gApplyXFade{true};

}  // namespace

XAudioFileEditFuncRepeatDLG::XAudioFileEditFuncRepeatDLG()
    : numOfCycles_(gNumOfCycles.load()), applyXFade_(gApplyXFade.load()) {}

XAudioFileEditFuncRepeatDLG::~XAudioFileEditFuncRepeatDLG() = default;

Ref<XBREVEffectXFadeLooper> XAudioFileEditFuncRepeatDLG::xFadeLooper() const { return xFadeLooper_; }

void XAudioFileEditFuncRepeatDLG::setXFadeLooper(const Ref<XBREVEffectXFadeLooper>& looper) { xFadeLooper_ = looper; }

void XAudioFileEditFuncRepeatDLG::saveDefaults() {
  gNumOfCycles.store(numOfCycles_);
  gApplyXFade.store(applyXFade_);
}

/*
 * Stores the effect slot and its editor view, then has the subclass install the view.
 */
#include "players/XAudioFilePlayerProcessorFxDLG.h"

#include "core/CXException.h"
#include "effects/XAudioEffectControl.h"

XAudioFilePlayerProcessorFxDLG::~XAudioFilePlayerProcessorFxDLG() = default;

void XAudioFilePlayerProcessorFxDLG::installPluginView(const CfRef& viewController,
                                                       const Ref<XAudioEffectControl>& slot) {
  // A null slot throws before anything is stored.
  ThrowIfNil(slot.get());
  slot_ = Ref<CfObject>::retain(slot.get());
  viewController_ = viewController;
  // Called last, so the subclass can already read the slot and view through the getters.
  installPluginViewSelf(viewController, *slot);
}

Ref<XAudioEffectControl> XAudioFilePlayerProcessorFxDLG::audioEffectControl() const {
  auto* s = dynamic_cast<XAudioEffectControl*>(slot_.get());
  return s ? Ref<XAudioEffectControl>::retain(s) : Ref<XAudioEffectControl>();
}

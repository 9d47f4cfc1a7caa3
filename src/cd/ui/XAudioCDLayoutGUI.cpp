#include "cd/ui/XAudioCDLayoutGUI.h"

#include "cd/layout/XAudioCDLayout.h"

bool XAudioCDLayoutGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XAudioCDLayout*>(object) != nullptr;
}

Ref<XAudioCDLayout> XAudioCDLayoutGUI::audioCDLayout() const { return refCast<XAudioCDLayout>(audioGenerator()); }

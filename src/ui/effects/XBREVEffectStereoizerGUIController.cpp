/*
 * Creates the depth panel when the view loads, has the base class lay it out in three containers,
 * and detaches it from its effect on destruction, since other references may keep the panel alive.
 */
#include "ui/effects/XBREVEffectStereoizerGUIController.h"

#include "ui/effects/XBREVEffectStereoizerGUI.h"

XBREVEffectStereoizerGUIController::XBREVEffectStereoizerGUIController() : XBREVEffectPanelController(kNibName) {}

XBREVEffectStereoizerGUIController::~XBREVEffectStereoizerGUIController() {
  if (DSPEffectGUI_) DSPEffectGUI_->setAudioGenerator({});
}

Ref<XBREVEffectGUI> XBREVEffectStereoizerGUIController::audioEffectGUI() const {
  return Ref<XBREVEffectGUI>(DSPEffectGUI_);
}

void XBREVEffectStereoizerGUIController::viewDidLoad() {
  DSPEffectGUI_ = makeRef<XBREVEffectStereoizerGUI>();
  layOutPanel(*DSPEffectGUI_, container1_, container2_, container3_);
}

/*
 * Builds the gainer's editor when its view is first loaded: the panel is made and laid out over
 * three containers, and the destructor unbinds it from its effect.
 */
#include "ui/effects/XBREVEffectGUIController.h"

#include "ui/effects/XBREVEffectGainerGUI.h"

XBREVEffectGUIController::XBREVEffectGUIController() : XBREVEffectPanelController(kNibName) {}

XBREVEffectGUIController::~XBREVEffectGUIController() {
  if (DSPEffectGUI_) DSPEffectGUI_->setAudioGenerator({});
}

Ref<XBREVEffectGUI> XBREVEffectGUIController::audioEffectGUI() const { return Ref<XBREVEffectGUI>(DSPEffectGUI_); }

void XBREVEffectGUIController::viewDidLoad() {
  DSPEffectGUI_ = makeRef<XBREVEffectGainerGUI>();
  layOutPanel(*DSPEffectGUI_, container1_, container2_, container3_);
}

#pragma once
// An editor controller that owns one panel of the class `Panel`: made by
// viewDidLoad, handed to the slot to bind, unbound when the controller goes.
//
// Main thread only.

#include "ui/effects/XBREVEffectPanelController.h"

template <class Panel>
class XBREVEffectPanelOwner : public XBREVEffectPanelController {
public:
  Ref<XBREVEffectGUI> audioEffectGUI() const override { return Ref<XBREVEffectGUI>(DSPEffectGUI_); }
  Panel* DSPEffectGUI() const { return DSPEffectGUI_.get(); }

protected:
  explicit XBREVEffectPanelOwner(const char* nibName) : XBREVEffectPanelController(nibName) {}
  ~XBREVEffectPanelOwner() override {
    if (DSPEffectGUI_) DSPEffectGUI_->setAudioGenerator({});
  }
  Panel& makePanel() {
    DSPEffectGUI_ = makeRef<Panel>();
    return *DSPEffectGUI_;
  }

private:
  Ref<Panel> DSPEffectGUI_;
};

#pragma once
// The editor of the "Stereoizer": the common buttons above, the depth knob
// and the meters below.
//
// Main thread only.

#include <QPointer>

#include "ui/effects/XBREVEffectPanelController.h"

class XBREVEffectStereoizerGUI;

class XBREVEffectStereoizerGUIController : public XBREVEffectPanelController {
public:
  static constexpr const char kNibName[] = "XBREVEffectStereoizerGUIController";

  XBREVEffectStereoizerGUIController();

  Ref<XBREVEffectGUI> audioEffectGUI() const override;
  XBREVEffectStereoizerGUI* DSPEffectGUI() const { return DSPEffectGUI_.get(); }
  QWidget* container1() const { return container1_; }
  QWidget* container2() const { return container2_; }
  QWidget* container3() const { return container3_; }

protected:
  ~XBREVEffectStereoizerGUIController() override;
  void viewDidLoad() override;

private:
  Ref<XBREVEffectStereoizerGUI> DSPEffectGUI_;
  QPointer<QWidget> container1_, container2_, container3_;
};

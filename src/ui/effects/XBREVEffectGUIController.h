#pragma once
// The editor of the "Gainer/Phase Inverter": the common buttons above, the
// phase buttons and the meters with the channel gains below.
//
// Main thread only.

#include <QPointer>

#include "ui/effects/XBREVEffectPanelController.h"

class XBREVEffectGainerGUI;

class XBREVEffectGUIController : public XBREVEffectPanelController {
public:
  static constexpr const char kNibName[] = "XBREVEffectGUIController";

  XBREVEffectGUIController();

  Ref<XBREVEffectGUI> audioEffectGUI() const override;
  XBREVEffectGainerGUI* DSPEffectGUI() const { return DSPEffectGUI_.get(); }
  QWidget* container1() const { return container1_; }
  QWidget* container2() const { return container2_; }
  QWidget* container3() const { return container3_; }

protected:
  ~XBREVEffectGUIController() override;
  void viewDidLoad() override;

private:
  Ref<XBREVEffectGainerGUI> DSPEffectGUI_;
  QPointer<QWidget> container1_, container2_, container3_;
};

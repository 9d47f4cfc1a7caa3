#pragma once
// The editor of the "External Audio Send&Return": the common buttons, the
// send's meters and routing, the return's routing and meters.
//
// Main thread only.

#include <QPointer>

#include "ui/effects/XBREVEffectPanelController.h"

class XBREVEffectStereoIOSendReturnGUI;

class XBREVEffectStereoIOSendReturnGUIController : public XBREVEffectPanelController {
public:
  static constexpr const char kNibName[] = "XBREVEffectStereoIOSendReturnGUIController";

  XBREVEffectStereoIOSendReturnGUIController();

  Ref<XBREVEffectGUI> audioEffectGUI() const override;
  XBREVEffectStereoIOSendReturnGUI* DSPEffectGUI() const { return DSPEffectGUI_.get(); }

protected:
  ~XBREVEffectStereoIOSendReturnGUIController() override;
  void viewDidLoad() override;

private:
  Ref<XBREVEffectStereoIOSendReturnGUI> DSPEffectGUI_;
  QPointer<QWidget> container_, container2_, container3_, container4_, container5_;
};

#pragma once
// The editor of the "Graphical EQ": the common buttons in container1, the
// two columns of band sliders in container2 and the meters in container3.
//
// Main thread only.

#include <QPointer>

#include "ui/effects/XBREVEffectGraphicEQGUI.h"
#include "ui/effects/XBREVEffectPanelOwner.h"

class XBREVEffectGraphicEQGUIController : public XBREVEffectPanelOwner<XBREVEffectGraphicEQGUI> {
public:
  static constexpr const char kNibName[] = "XBREVEffectGraphicEQGUIController";

  XBREVEffectGraphicEQGUIController() : XBREVEffectPanelOwner(kNibName) {}
  QWidget* container(int n) const { return n >= 1 && n <= 5 ? containers_[n - 1].data() : nullptr; }

protected:
  ~XBREVEffectGraphicEQGUIController() override = default;
  void viewDidLoad() override { layOutNewPanel(containers_, 5, 3); }

private:
  QPointer<QWidget> containers_[5];
};

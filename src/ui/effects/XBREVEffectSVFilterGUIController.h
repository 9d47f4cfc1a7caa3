#pragma once
// The editor of the "Resonant Filter": the common buttons, the knobs and
// mode buttons, and the meters in container4.
//
// Main thread only.

#include <QPointer>

#include "ui/effects/XBREVEffectPanelOwner.h"
#include "ui/effects/XBREVEffectSVFilterGUI.h"

class XBREVEffectSVFilterGUIController : public XBREVEffectPanelOwner<XBREVEffectSVFilterGUI> {
public:
  static constexpr const char kNibName[] = "XBREVEffectSVFilterGUIController";

  XBREVEffectSVFilterGUIController() : XBREVEffectPanelOwner(kNibName) {}
  QWidget* container(int n) const { return n >= 1 && n <= 4 ? containers_[n - 1].data() : nullptr; }

protected:
  ~XBREVEffectSVFilterGUIController() override = default;
  void viewDidLoad() override { layOutNewPanel(containers_, 4, 4); }

private:
  QPointer<QWidget> containers_[4];
};

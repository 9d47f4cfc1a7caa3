#pragma once
// The editors of the "Parametric EQ": one band's controller (its panel
// laid out in its view) and the whole effect's controller, which shows the
// common buttons, the six bands side by side and the meters.
//
// Main thread only.

#include <QPointer>

#include "ui/effects/XBREVEffectParametricFilterBankGUI.h"
#include "ui/effects/XBREVEffectParametricFilterGUI.h"
#include "ui/effects/XBREVEffectPanelOwner.h"

class XBREVEffectParametricFilterGUIController : public XBREVEffectPanelOwner<XBREVEffectParametricFilterGUI> {
public:
  static constexpr const char kNibName[] = "XBREVEffectParametricFilterGUIController";

  XBREVEffectParametricFilterGUIController() : XBREVEffectPanelOwner(kNibName) {}

protected:
  ~XBREVEffectParametricFilterGUIController() override = default;
  void viewDidLoad() override;
};

class XBREVEffectParametricFilterBankGUIController : public XBREVEffectPanelOwner<XBREVEffectParametricFilterBankGUI> {
public:
  static constexpr const char kNibName[] = "XBREVEffectParametricFilterBankGUIController";

  XBREVEffectParametricFilterBankGUIController() : XBREVEffectPanelOwner(kNibName) {}

  QWidget* container() const { return container_; }
  QWidget* containerVMeters() const { return containerVMeters_; }
  // Containers 1 to 7; band n sits in container n.
  QWidget* container(int n) const { return n >= 1 && n <= 7 ? containers_[n - 1].data() : nullptr; }

protected:
  ~XBREVEffectParametricFilterBankGUIController() override = default;
  void viewDidLoad() override;

private:
  QPointer<QWidget> container_, containerVMeters_;
  QPointer<QWidget> containers_[7];
};

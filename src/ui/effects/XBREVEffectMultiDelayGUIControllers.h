#pragma once
// The editors of the "MultiTap Delay": one tap's controller (its panel in
// container1) and the whole effect's controller, which shows the common
// buttons, the meters in container1, the taps in container2 to container5
// and the balance knob in container6.
//
// Main thread only.

#include <QPointer>

#include "ui/effects/XBREVEffectMultiDelayGUI.h"
#include "ui/effects/XBREVEffectPanelOwner.h"
#include "ui/effects/XBREVEffectSingleDelayGUI.h"

class XBREVEffectSingleDelayGUIController : public XBREVEffectPanelOwner<XBREVEffectSingleDelayGUI> {
public:
  static constexpr const char kNibName[] = "XBREVEffectSingleDelayGUIController";

  XBREVEffectSingleDelayGUIController() : XBREVEffectPanelOwner(kNibName) {}
  QWidget* container1() const { return container1_; }

protected:
  ~XBREVEffectSingleDelayGUIController() override = default;
  void viewDidLoad() override;

private:
  QPointer<QWidget> container1_;
};

class XBREVEffectMultiDelayGUIController : public XBREVEffectPanelOwner<XBREVEffectMultiDelayGUI> {
public:
  static constexpr const char kNibName[] = "XBREVEffectMultiDelayGUIController";

  XBREVEffectMultiDelayGUIController() : XBREVEffectPanelOwner(kNibName) {}
  QWidget* container() const { return container_; }
  QWidget* container(int n) const { return n >= 1 && n <= 6 ? containers_[n - 1].data() : nullptr; }

protected:
  ~XBREVEffectMultiDelayGUIController() override = default;
  void viewDidLoad() override;

private:
  QPointer<QWidget> container_;
  QPointer<QWidget> containers_[6];
};

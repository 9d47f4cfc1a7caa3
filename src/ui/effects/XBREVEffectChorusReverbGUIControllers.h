#pragma once
// The editors of the "Chorus" and of both reverbs: the common buttons
// above, the four knobs, and the meters in the last container.
//
// Main thread only.

#include <QPointer>

#include "ui/effects/XBREVEffectChorusGUI.h"
#include "ui/effects/XBREVEffectPanelOwner.h"
#include "ui/effects/XBREVEffectReverbGUI.h"

class XBREVEffectChorusGUIController : public XBREVEffectPanelOwner<XBREVEffectChorusGUI> {
public:
  static constexpr const char kNibName[] = "XBREVEffectChorusGUIController";

  XBREVEffectChorusGUIController() : XBREVEffectPanelOwner(kNibName) {}
  QWidget* container(int n) const { return n >= 1 && n <= 3 ? containers_[n - 1].data() : nullptr; }

protected:
  ~XBREVEffectChorusGUIController() override = default;
  void viewDidLoad() override { layOutNewPanel(containers_, 3, 3); }

private:
  QPointer<QWidget> containers_[3];
};

// One controller serves "Reverb 1" and "Reverb 2"; container4 holds the meters.
class XBREVEffectReverbGUIController : public XBREVEffectPanelOwner<XBREVEffectReverbGUI> {
public:
  static constexpr const char kNibName[] = "XBREVEffectReverbGUIController";

  XBREVEffectReverbGUIController() : XBREVEffectPanelOwner(kNibName) {}
  QWidget* container(int n) const { return n >= 1 && n <= 4 ? containers_[n - 1].data() : nullptr; }

protected:
  ~XBREVEffectReverbGUIController() override = default;
  void viewDidLoad() override { layOutNewPanel(containers_, 4, 4); }

private:
  QPointer<QWidget> containers_[4];
};

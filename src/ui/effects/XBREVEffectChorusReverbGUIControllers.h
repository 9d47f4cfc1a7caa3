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
  QWidget* container1() const { return container1_; }
  QWidget* container2() const { return container2_; }
  QWidget* container3() const { return container3_; }

protected:
  ~XBREVEffectChorusGUIController() override = default;
  void viewDidLoad() override { layOutPanel(makePanel(), container1_, container2_, container3_); }

private:
  QPointer<QWidget> container1_, container2_, container3_;
};

// One controller serves "Reverb 1" and "Reverb 2"; container4 holds the meters.
class XBREVEffectReverbGUIController : public XBREVEffectPanelOwner<XBREVEffectReverbGUI> {
public:
  static constexpr const char kNibName[] = "XBREVEffectReverbGUIController";

  XBREVEffectReverbGUIController() : XBREVEffectPanelOwner(kNibName) {}
  QWidget* container1() const { return container1_; }
  QWidget* container2() const { return container2_; }
  QWidget* container3() const { return container3_; }
  QWidget* container4() const { return container4_; }

protected:
  ~XBREVEffectReverbGUIController() override = default;
  void viewDidLoad() override;

private:
  QPointer<QWidget> container1_, container2_, container3_, container4_;
};

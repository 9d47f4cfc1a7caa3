/*
 * Two editor controllers that differ in their panel class, name and number of containers. The
 * shared base makes the panel and fills the container array when the view loads, so container()
 * gives null before that.
 */
#pragma once
// The editors of the "Delay" and the "Dual Delay": the common buttons
// above, the panel's knobs, and the meters in container4.
//
// Main thread only.

#include <QPointer>

#include "ui/effects/XBREVEffectDelayGUI.h"
#include "ui/effects/XBREVEffectDualDelayGUI.h"
#include "ui/effects/XBREVEffectPanelOwner.h"

class XBREVEffectDelayGUIController : public XBREVEffectPanelOwner<XBREVEffectDelayGUI> {
public:
  static constexpr const char kNibName[] = "XBREVEffectDelayGUIController";

  XBREVEffectDelayGUIController() : XBREVEffectPanelOwner(kNibName) {}
  // Counts from 1, so container(4) is containers_[3]; 0 or 5 gives null instead of reading outside
  // the array.
  QWidget* container(int n) const { return n >= 1 && n <= 4 ? containers_[n - 1].data() : nullptr; }

protected:
  ~XBREVEffectDelayGUIController() override = default;
  // The first number has to match the length of containers_.
  void viewDidLoad() override { layOutNewPanel(containers_, 4, 4); }

private:
  QPointer<QWidget> containers_[4];
};

class XBREVEffectDualDelayGUIController : public XBREVEffectPanelOwner<XBREVEffectDualDelayGUI> {
public:
  static constexpr const char kNibName[] = "XBREVEffectDualDelayGUIController";

  XBREVEffectDualDelayGUIController() : XBREVEffectPanelOwner(kNibName) {}
  QWidget* container(int n) const { return n >= 1 && n <= 5 ? containers_[n - 1].data() : nullptr; }

protected:
  ~XBREVEffectDualDelayGUIController() override = default;
  // Five containers here, yet the meters stay in the fourth, hence the differing numbers.
  void viewDidLoad() override { layOutNewPanel(containers_, 5, 4); }

private:
  QPointer<QWidget> containers_[5];
};

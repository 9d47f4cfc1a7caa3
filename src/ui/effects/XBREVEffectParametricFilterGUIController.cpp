/*
 * Assembles the editor views. A band controller builds its panel's knobs into its own view, while
 * the bank controller places six such views, the common controls and the meters in containers.
 * Both build controls before awakeFromNib, which works on controls that already exist.
 */
#include "ui/effects/XBREVEffectParametricFilterGUIController.h"

#include "ui/effects/XBREVEffectParametricFilterBankGUI.h"
#include "ui/effects/XBREVEffectParametricFilterGUI.h"

void XBREVEffectParametricFilterGUIController::viewDidLoad() {
  XBREVEffectParametricFilterGUI& panel = makePanel();
  panel.buildOwnControls(view());
  panel.awakeFromNib();
}

void XBREVEffectParametricFilterBankGUIController::viewDidLoad() {
  XBREVEffectParametricFilterBankGUI& panel = makePanel();
  container_ = makeContainer("container", true);
  static const char* const names[7] = {"container1", "container2", "container3", "container4",
                                       "container5", "container6", "container7"};
  for (int n = 0; n < 7; ++n) containers_[n] = makeContainer(names[n], true);
  containerVMeters_ = makeContainer("containerVMeters", true);
  panel.buildCommonControls(container_);
  panel.awakeFromNib();
  if (Ref<XBREVEffectVMetersGUI> meters = panel.brevEffectVMetersGUI()) addMeters(meters->view(), containerVMeters_);
  // The band controllers exist only after awakeFromNib above. Bands count from 1 and the array
  // from 0, so band 1 goes into containers_[0].
  for (int n = 1; n <= 6; ++n)
    if (XBREVEffectParametricFilterGUIController* band = panel.bankGUI(n)) placeIn(band->view(), containers_[n - 1], 2);
  // The seventh container receives no band and stays a narrow strip.
  containers_[6]->setFixedWidth(8);
  layOutBands(
      container_,
      {containers_[0], containers_[1], containers_[2], containers_[3], containers_[4], containers_[5], containers_[6]},
      containerVMeters_);
}

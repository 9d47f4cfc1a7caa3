/*
 * Lays out the editor of one tap and the editor of the whole effect. The whole editor's panel
 * makes its tap controllers while it awakes, so their views can only be placed after that step.
 */
#include "ui/effects/XBREVEffectMultiDelayGUIControllers.h"

void XBREVEffectSingleDelayGUIController::viewDidLoad() {
  // The tap's own meters are made and bound but not shown.
  XBREVEffectSingleDelayGUI& panel = makePanel();
  container1_ = makeContainer("container1", true);
  panel.buildOwnControls(container1_);
  panel.awakeFromNib();
  auto* layout = new QVBoxLayout(view());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(container1_);
}

void XBREVEffectMultiDelayGUIController::viewDidLoad() {
  XBREVEffectMultiDelayGUI& panel = makePanel();
  container_ = makeContainer("container", true);
  // Only the meters' container1 and the knob's container6 get a backdrop here; the taps placed in
  // container2 to container5 bring their own.
  for (int n = 0; n < 6; ++n)
    containers_[n] = makeContainer(QStringLiteral("container%1").arg(n + 1).toLatin1().constData(), n == 0 || n == 5);
  panel.buildCommonControls(container_);
  panel.buildOwnControls(containers_[5]);
  panel.awakeFromNib();
  if (Ref<XBREVEffectVMetersGUI> meters = panel.brevEffectVMetersGUI()) addMeters(meters->view(), containers_[0]);
  for (int n = 1; n <= 4; ++n)
    if (XBREVEffectSingleDelayGUIController* tap = panel.bankGUI(n)) placeIn(tap->view(), containers_[n], 0);
  layOutBands(container_, {containers_[1], containers_[2], containers_[3], containers_[4], containers_[5]},
              containers_[0]);
}

#include "ui/effects/XBREVEffectParametricFilterGUIController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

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
  if (Ref<XBREVEffectVMetersGUI> meters = panel.brevEffectVMetersGUI())
    addMeters(meters->view(), containerVMeters_);
  for (int n = 1; n <= 6; ++n) {
    XBREVEffectParametricFilterGUIController* band = panel.bankGUI(n);
    if (!band) continue;
    auto* layout = new QVBoxLayout(containers_[n - 1]);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(band->view(), 0, Qt::AlignCenter);
  }
  containers_[6]->setFixedWidth(8);
  auto* column = new QVBoxLayout(view());
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(4);
  column->addWidget(container_);
  auto* row = new QHBoxLayout();
  row->setSpacing(4);
  for (const auto& c : containers_) row->addWidget(c);
  row->addWidget(containerVMeters_, 1);
  column->addLayout(row, 1);
}

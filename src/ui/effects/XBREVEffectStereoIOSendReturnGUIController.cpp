/*
 * Creates the send and return panel, lets it fill three of five containers, puts its two meter
 * views in the others and arranges them all. The common buttons lie on top; below them run send
 * meters, send routing, return routing and return meters.
 */
#include "ui/effects/XBREVEffectStereoIOSendReturnGUIController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/effects/XBREVEffectStereoIOSendReturnGUI.h"
#include "ui/effects/XBREVEffectVMetersGUI.h"

XBREVEffectStereoIOSendReturnGUIController::XBREVEffectStereoIOSendReturnGUIController()
    : XBREVEffectPanelController(kNibName) {}

// The panel is reference counted and may outlive this controller, so it is detached from its
// effect here.
XBREVEffectStereoIOSendReturnGUIController::~XBREVEffectStereoIOSendReturnGUIController() {
  if (DSPEffectGUI_) DSPEffectGUI_->setAudioGenerator({});
}

Ref<XBREVEffectGUI> XBREVEffectStereoIOSendReturnGUIController::audioEffectGUI() const {
  return Ref<XBREVEffectGUI>(DSPEffectGUI_);
}

void XBREVEffectStereoIOSendReturnGUIController::viewDidLoad() {
  container_ = makeContainer("container", true);
  container2_ = makeContainer("container2", false);
  container3_ = makeContainer("container3", true);
  container4_ = makeContainer("container4", true);
  container5_ = makeContainer("container5", false);
  DSPEffectGUI_ = makeRef<XBREVEffectStereoIOSendReturnGUI>();
  DSPEffectGUI_->buildCommonControls(container_);
  DSPEffectGUI_->buildSendControls(container3_);
  DSPEffectGUI_->buildReturnControls(container4_);
  // Must follow the build calls, whose buttons it styles, and precede the meters below, because it
  // creates the return's container.
  DSPEffectGUI_->awakeFromNib();
  if (Ref<XBREVEffectVMetersGUI> send = DSPEffectGUI_->brevEffectVMetersGUI()) addMeters(send->view(), container2_);
  if (Ref<XBREVEffectVMetersGUI> back = DSPEffectGUI_->audioInputVMetersGUI()) addMeters(back->view(), container5_);
  auto* column = new QVBoxLayout(view());
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(4);
  column->addWidget(container_);
  auto* row = new QHBoxLayout();
  row->setSpacing(4);
  row->addWidget(container2_);
  // The two routing columns share the spare width equally through their stretch of 1.
  row->addWidget(container3_, 1);
  row->addWidget(container4_, 1);
  row->addWidget(container5_);
  column->addLayout(row, 1);
}

#include "ui/effects/XBREVEffectChorusReverbGUIControllers.h"

#include <QLabel>
#include <QVBoxLayout>

void XBREVEffectReverbGUIController::viewDidLoad() {
  // The one-panel layout with its meters moved to a fourth container, and
  // the third holding the effect's name band.
  XBREVEffectReverbGUI& panel = makePanel();
  layOutPanel(panel, container1_, container2_, container3_);
  container4_ = makeContainer("container4", true);
  if (Ref<XBREVEffectVMetersGUI> meters = panel.brevEffectVMetersGUI()) {
    if (QWidget* v = meters->view()) {
      addMeters(v, container4_);
      container3_->hide();
    }
  }
  if (auto* column = qobject_cast<QVBoxLayout*>(view()->layout())) column->addWidget(container4_);
}

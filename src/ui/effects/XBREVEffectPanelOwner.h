#pragma once
// An editor controller that owns one panel of the class `Panel`: made by
// viewDidLoad, handed to the slot to bind, unbound when the controller goes.
//
// Main thread only.

#include <QHBoxLayout>
#include <initializer_list>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/effects/XBREVEffectGUI.h"
#include "ui/effects/XBREVEffectPanelController.h"
#include "ui/effects/XBREVEffectVMetersGUI.h"

template <class Panel>
class XBREVEffectPanelOwner : public XBREVEffectPanelController {
public:
  Ref<XBREVEffectGUI> audioEffectGUI() const override { return Ref<XBREVEffectGUI>(DSPEffectGUI_); }
  Panel* DSPEffectGUI() const { return DSPEffectGUI_.get(); }

protected:
  explicit XBREVEffectPanelOwner(const char* nibName) : XBREVEffectPanelController(nibName) {}
  ~XBREVEffectPanelOwner() override {
    if (DSPEffectGUI_) DSPEffectGUI_->setAudioGenerator({});
  }
  Panel& makePanel() {
    DSPEffectGUI_ = makeRef<Panel>();
    return *DSPEffectGUI_;
  }
  // A new panel in containers "container1" ... "container<count>" on their
  // backdrops: the common buttons in the first, the panel's own controls in
  // the second and its meters in container `meters`; the others stay empty
  // and hidden.
  Panel& layOutNewPanel(QPointer<QWidget>* containers, int count, int meters) {
    Panel& panel = makePanel();
    for (int n = 0; n < count; ++n)
      containers[n] = makeContainer(QStringLiteral("container%1").arg(n + 1).toLatin1().constData(), true);
    panel.buildCommonControls(containers[0]);
    panel.buildOwnControls(containers[1]);
    panel.awakeFromNib();
    if (Ref<XBREVEffectVMetersGUI> m = panel.brevEffectVMetersGUI()) addMeters(m->view(), containers[meters - 1]);
    layOutBands(containers[0], {containers[1].data()}, containers[meters - 1]);
    for (int n = 2; n < count; ++n)
      if (n != meters - 1) containers[n]->hide();
    return panel;
  }

  // The view: `header` across the top, below it the bands side by side and
  // then `meters`, which takes the width left.
  void layOutBands(QWidget* header, std::initializer_list<QWidget*> bands, QWidget* meters) {
    auto* column = new QVBoxLayout(view());
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    column->addWidget(header);
    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    for (QWidget* b : bands) row->addWidget(b);
    row->addWidget(meters, 1);
    column->addLayout(row, 1);
  }
  // A band controller's view centred in its container.
  static void placeIn(QWidget* content, QWidget* container, int margin) {
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content, 0, Qt::AlignCenter);
  }

private:
  Ref<Panel> DSPEffectGUI_;
};

/*
 * Builds a panel with a single depth knob and its text field, and keeps both in step with the
 * effect. Turning the knob writes its normalised position to the effect as the depth, and a
 * refresh sets the knob from the depth and then the field from the knob.
 */
#include "ui/effects/XBREVEffectStereoizerGUI.h"

#include <QLabel>
#include <QVBoxLayout>

#include "effects/XBREVEffectStereoizer.h"
#include "ui/editor/XStripArtwork.h"

void XBREVEffectStereoizerGUI::buildOwnControls(QWidget* parent) {
  auto* column = new QVBoxLayout(parent);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(4);
  auto* title = new QLabel(QStringLiteral("Depth"), parent);
  title->setObjectName(QStringLiteral("depthLabel"));
  depthControl_ = new XImageCircularSlider(parent);
  depthControl_->setObjectName(QStringLiteral("depthControl"));
  depthControl_->setFixedSize(48, 48);
  depthControl_->setAccessibleName(QStringLiteral("Depth"));
  depthControlValue_ = new XSliderTextField(parent);
  depthControlValue_->setObjectName(QStringLiteral("depthControlValue"));
  depthControlValue_->setFixedWidth(48);
  column->addStretch(1);
  column->addWidget(title, 0, Qt::AlignHCenter);
  column->addWidget(depthControl_, 0, Qt::AlignHCenter);
  column->addWidget(depthControlValue_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  // A weak reference keeps the knob's action from holding the panel alive; once the panel is gone
  // the action does nothing.
  WeakRef<XAudioGeneratorGUI> self = weakSelf();
  depthControl_->setAction([self](XCircularSlider* sender) {
    if (auto me = refCast<XBREVEffectStereoizerGUI>(self.lock())) me->depthControl(sender);
  });
}

void XBREVEffectStereoizerGUI::awakeFromNib() {
  XBREVEffectGUI::awakeFromNib();
  // Images and the link between field and knob are set up on the first call only.
  if (knobReady_) return;
  knobReady_ = true;
  if (depthControl_) {
    depthControl_->setImagesArray(XStripArtwork::knobImageNames());
    depthControl_->setTextControlType(2);
  }
  if (depthControlValue_) {
    depthControlValue_->setTitleTextColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
    // The field is tied to the knob both as its delegate and as its slider, so this needs both
    // widgets.
    if (depthControl_) {
      depthControlValue_->setTextControlDelegate(depthControl_);
      depthControlValue_->setSlider(depthControl_);
    }
  }
}

Ref<XBREVEffectStereoizer> XBREVEffectStereoizerGUI::dspEffect() const {
  return refCast<XBREVEffectStereoizer>(audioGenerator());
}

bool XBREVEffectStereoizerGUI::checkAudioGeneratorClass(const CfObject* object) const {
  return dynamic_cast<const XBREVEffectStereoizer*>(object) != nullptr;
}

void XBREVEffectStereoizerGUI::syncGUIsToAudioEffect() {
  XBREVEffectGUI::syncGUIsToAudioEffect();
  Ref<XBREVEffectStereoizer> effect = dspEffect();
  // Without an effect the knob stays where it is, and the field is still rewritten from that
  // position: 0.256 shows as 0.26.
  if (depthControl_ && effect) depthControl_->setNormalizedValue(effect->depth());
  if (depthControlValue_ && depthControl_)
    depthControlValue_->setStringValue(QString::asprintf("%0.2f", depthControl_->normalizedValue()));
}

void XBREVEffectStereoizerGUI::depthControl(XCircularSlider* sender) {
  if (Ref<XBREVEffectStereoizer> effect = dspEffect(); effect && sender) effect->setDepth(sender->normalizedValue());
}

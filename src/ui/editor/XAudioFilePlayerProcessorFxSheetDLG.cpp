#include "ui/editor/XAudioFilePlayerProcessorFxSheetDLG.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <limits>

#include "core/CXException.h"
#include "effects/XAudioEffect.h"
#include "effects/XAudioEffectControl.h"
#include "ui/effects/XAudioEffectEditorWindow.h"

XAudioFilePlayerProcessorFxSheetDLG::XAudioFilePlayerProcessorFxSheetDLG() = default;

XAudioFilePlayerProcessorFxSheetDLG::~XAudioFilePlayerProcessorFxSheetDLG() = default;

void XAudioFilePlayerProcessorFxSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.0f);
  auto* layout = new QVBoxLayout(window()->contentView());
  effectName_ = new QLabel(window()->contentView());
  effectName_->setObjectName(QStringLiteral("effectName"));
  layout->addWidget(effectName_);
}

QDoubleSpinBox* XAudioFilePlayerProcessorFxSheetDLG::parameterField(uint32_t index) const {
  return index < fields_.size() ? fields_[index] : nullptr;
}

void XAudioFilePlayerProcessorFxSheetDLG::installPluginViewSelf(const CfRef& viewController,
                                                                XAudioEffectControl& slot) {
  // Nothing loaded: there is no interface to build.
  ThrowIf(!slot.audioEffect(), kCXErrNilP);
  XProcessingSheetWindow* w = window();
  if (editor_) {
    delete editor_;
    editor_ = nullptr;
    fields_.clear();
  }
  effectName_->setText(QString::fromStdString(slot.currentPluginName()));
  auto* view = dynamic_cast<XAudioEffectEditorView*>(viewController.get());
  if (view && view->widget()) {
    editor_ = view->widget();
    editor_->setParent(w->contentView());
  } else {
    editor_ = parameterRows(slot);
  }
  w->contentView()->layout()->addWidget(editor_);
}

QWidget* XAudioFilePlayerProcessorFxSheetDLG::parameterRows(XAudioEffectControl& slot) {
  Ref<XAudioEffect> effect = slot.audioEffect();
  auto* rows = new QWidget(window()->contentView());
  rows->setObjectName(QStringLiteral("parameterRows"));
  auto* form = new QFormLayout(rows);
  const uint32_t n = effect->numOfParameters();
  if (n == 0) form->addRow(new QLabel(QStringLiteral("This effect has no settings to show here."), rows));
  for (uint32_t i = 0; i < n; ++i) {
    auto* field = new QDoubleSpinBox(rows);
    field->setObjectName(QStringLiteral("parameter%1").arg(i));
    field->setDecimals(4);
    field->setSingleStep(0.01);
    field->setRange(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    field->setValue(double(effect->parameterValue(i)));
    const std::string unit = effect->parameterLabel(i);
    if (!unit.empty()) field->setSuffix(QStringLiteral(" ") + QString::fromStdString(unit));
    Ref<XAudioEffect> keep = effect;
    QObject::connect(field, &QDoubleSpinBox::valueChanged, field,
                     [keep, i](double v) { keep->setParameterValue(i, float(v)); });
    form->addRow(QString::fromStdString(effect->parameterName(i)), field);
    fields_.push_back(field);
  }
  return rows;
}

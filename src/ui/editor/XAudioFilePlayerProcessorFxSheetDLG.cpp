#include "ui/editor/XAudioFilePlayerProcessorFxSheetDLG.h"

#include <QColor>
#include <QDoubleSpinBox>
#include <QFont>
#include <QPalette>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/CXException.h"
#include "effects/XAudioEffect.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectPresetParameters.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/effects/XAudioEffectEditorWindow.h"

XAudioFilePlayerProcessorFxSheetDLG::XAudioFilePlayerProcessorFxSheetDLG() = default;

XAudioFilePlayerProcessorFxSheetDLG::~XAudioFilePlayerProcessorFxSheetDLG() = default;

void XAudioFilePlayerProcessorFxSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.0f);
  auto* layout = new QVBoxLayout(window()->contentView());
  // The name and the form stand on a lighter square, in light text.
  container_ = new QWidget(window()->contentView());
  container_->setObjectName(QStringLiteral("container1"));
  XBackSquareView::installBackSquareView(container_);
  QPalette text = container_->palette();
  text.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
  container_->setPalette(text);
  auto* inner = new QVBoxLayout(container_);
  effectName_ = new QLabel(container_);
  effectName_->setObjectName(QStringLiteral("effectName"));
  QFont bold = effectName_->font();
  bold.setBold(true);
  effectName_->setFont(bold);
  inner->addWidget(effectName_);
  layout->addWidget(container_);
}

QDoubleSpinBox* XAudioFilePlayerProcessorFxSheetDLG::parameterField(uint32_t index) const {
  return index < fields_.size() ? fields_[index] : nullptr;
}

void XAudioFilePlayerProcessorFxSheetDLG::installPluginViewSelf(const CfRef& viewController,
                                                                XAudioEffectControl& slot) {
  // Nothing loaded: there is no interface to build.
  ThrowIf(!slot.audioEffect(), kCXErrNilP);
  window();  // builds the container the editor goes into
  if (editor_) {
    delete editor_;
    editor_ = nullptr;
    fields_.clear();
  }
  effectName_->setText(QString::fromStdString(slot.currentPluginName()));
  auto* view = dynamic_cast<XAudioEffectEditorView*>(viewController.get());
  if (view && view->widget()) {
    editor_ = view->widget();
    editor_->setParent(container_);
  } else {
    editor_ = parameterRows(slot);
  }
  container_->layout()->addWidget(editor_);
}

QWidget* XAudioFilePlayerProcessorFxSheetDLG::parameterRows(XAudioEffectControl& slot) {
  Ref<XAudioEffect> effect = slot.audioEffect();
  // A plug-in's numbered parameters, else the numbers of the effect's preset.
  struct Row {
    std::string name, unit;
    double value;
    std::function<void(double)> set;
  };
  std::vector<Row> list;
  const uint32_t n = effect->numOfParameters();
  for (uint32_t i = 0; i < n; ++i)
    list.push_back({effect->parameterName(i), effect->parameterLabel(i), double(effect->parameterValue(i)),
                    [effect, i](double v) { effect->setParameterValue(i, float(v)); }});
  if (n == 0) {
    auto preset = std::make_shared<XAudioEffectPresetParameters>(*effect);
    for (size_t i = 0; i < preset->entries().size(); ++i) {
      const auto& e = preset->entries()[i];
      list.push_back({e.name, {}, e.value, [preset, i](double v) { (void)preset->setValue(i, v); }});
    }
  }
  auto* rows = new QWidget(container_);
  rows->setObjectName(QStringLiteral("parameterRows"));
  auto* form = new QFormLayout(rows);
  if (list.empty()) form->addRow(new QLabel(QStringLiteral("This effect has no settings to show here."), rows));
  for (size_t i = 0; i < list.size(); ++i) {
    const Row& r = list[i];
    auto* field = new QDoubleSpinBox(rows);
    field->setObjectName(QStringLiteral("parameter%1").arg(i));
    field->setDecimals(4);
    field->setSingleStep(0.01);
    field->setRange(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    field->setValue(r.value);
    if (!r.unit.empty()) field->setSuffix(QStringLiteral(" ") + QString::fromStdString(r.unit));
    QObject::connect(field, &QDoubleSpinBox::valueChanged, field, r.set);
    form->addRow(QString::fromStdString(r.name), field);
    fields_.push_back(field);
  }
  return rows;
}

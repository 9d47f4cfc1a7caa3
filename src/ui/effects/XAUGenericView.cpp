/*
 * Builds a form with one row per plug-in parameter and keeps it in step with the plug-in in both
 * directions. The control's type follows the parameter's description: check box, list, spin box,
 * or slider with a text field. User changes go through write(), which sets the parameter and shows
 * the value read back; change notifications go through syncToPlugin(), which refreshes every row.
 * The syncing_ flag and blocked signals keep a refresh from being written back as if the user had
 * made it.
 */
#include "ui/effects/XAUGenericView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "effects/XAUPlugin.h"
#include "effects/XAudioEffectParameterValue.h"
#include "platform/foundation/NotificationCenter.h"

XAUGenericView::XAUGenericView(XAUPlugin& plugin, QWidget* parent) : QWidget(parent), plugin_(&plugin) {
  setObjectName("XAUGenericView");
  auto* form = new QFormLayout(this);
  form->setContentsMargins(10, 8, 10, 8);
  form->setVerticalSpacing(3);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  const uint32_t n = plugin.numOfParameters();
  // Sized once, before any control is connected, and indexed by parameter number. The handlers
  // capture that index, not a reference to the row.
  rows_.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    Row& row = rows_[i];
    // A parameter without a description keeps its place in rows_ but has no control, so later rows
    // still match their parameter numbers.
    if (plugin.parameterInfo(i, &row.info, &row.paramID) != 0) continue;
    const LV2ControlInfo& info = row.info;
    const QString name = QString::fromStdString(info.name);
    QWidget* control = nullptr;
    if (info.toggled) {
      auto* box = new QCheckBox(this);
      connect(box, &QCheckBox::toggled, this, [this, i](bool on) { write(i, on ? 1.0f : 0.0f); });
      control = box;
    } else if (info.enumeration && !info.scalePoints.empty()) {
      auto* box = new QComboBox(this);
      for (const LV2ControlInfo::ScalePoint& p : info.scalePoints)
        box->addItem(QString::fromStdString(p.label.empty() ? std::to_string(p.value) : p.label), p.value);
      connect(box, QOverload<int>::of(&QComboBox::activated), this,
              [this, i, box](int at) { write(i, box->itemData(at).toFloat()); });
      control = box;
    } else if (info.integer) {
      auto* box = new QSpinBox(this);
      // Rounds inward so that each whole number offered lies in the range: 0.5 to 3.7 gives 1 to
      // 3.
      box->setRange(static_cast<int>(std::ceil(info.minimum)), static_cast<int>(std::floor(info.maximum)));
      connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, i](int v) { write(i, float(v)); });
      control = box;
    } else {
      auto* slider = new QSlider(Qt::Horizontal, this);
      slider->setRange(0, kSliderSteps);
      // A plain line edit: a spin box per row costs most of the form's opening.
      auto* field = new QLineEdit(this);
      field->setAccessibleName(name + QStringLiteral(" Value"));
      field->setFixedWidth(90);
      connect(slider, &QSlider::valueChanged, this,
              [this, i](int pos) { write(i, valueForPosition(rows_[i].info, pos)); });
      connect(field, &QLineEdit::editingFinished, this, [this, i] { typed(i); });
      auto* h = new QHBoxLayout;
      h->addWidget(slider, 1);
      h->addWidget(field);
      row.value = field;
      row.control = slider;
      slider->setAccessibleName(name);
      slider->setMinimumWidth(160);
      form->addRow(name, h);
      continue;
    }
    control->setAccessibleName(name);
    row.control = control;
    form->addRow(name, control);
  }
  // Shows the starting values; the observer added next covers later changes of this plug-in only.
  syncToPlugin();
  observer_ = NotificationCenter::defaultCenter().addObserver(this, kXAudioEffectParameterChange, &plugin,
                                                              [this](const Notification&) { syncToPlugin(); });
}

// The observer's callback captures this and must not outlive the view.
XAUGenericView::~XAUGenericView() { NotificationCenter::defaultCenter().removeObserver(observer_); }

QWidget* XAUGenericView::control(uint32_t row) const { return row < rows_.size() ? rows_[row].control : nullptr; }

QLineEdit* XAUGenericView::valueField(uint32_t row) const { return row < rows_.size() ? rows_[row].value : nullptr; }

// A logarithmic scale needs a positive minimum and a real span; otherwise the logarithm or the
// division by it would be undefined, and the linear scale is used.
bool XAUGenericView::usesLogScale(const LV2ControlInfo& info) {
  return info.logarithmic && info.minimum > 0.0f && info.maximum > info.minimum;
}

// Equal slider steps multiply the value on a logarithmic scale: halfway between 20 and 20000 is 20
// * sqrt(1000), about 632, where a linear scale gives 10010.
float XAUGenericView::valueForPosition(const LV2ControlInfo& info, int position) {
  const double t = std::clamp(position, 0, kSliderSteps) / double(kSliderSteps);
  if (usesLogScale(info)) return static_cast<float>(info.minimum * std::pow(info.maximum / info.minimum, t));
  return static_cast<float>(info.minimum + t * (info.maximum - info.minimum));
}

int XAUGenericView::positionForValue(const LV2ControlInfo& info, float value) {
  // An empty range would divide by zero below, and reversed bounds are not allowed for std::clamp.
  if (info.maximum <= info.minimum) return 0;
  const float v = std::clamp(value, info.minimum, info.maximum);
  const double t = usesLogScale(info) ? std::log(v / info.minimum) / std::log(info.maximum / info.minimum)
                                      : (v - info.minimum) / double(info.maximum - info.minimum);
  return static_cast<int>(std::lround(t * kSliderSteps));
}

// Ignored during a refresh or once the plug-in is gone. The value is read back after setting, so
// the row shows what the plug-in holds, not what was asked for.
void XAUGenericView::write(uint32_t row, float value) {
  if (syncing_) return;
  Ref<XAUPlugin> plugin = plugin_.lock();
  if (!plugin || row >= rows_.size()) return;
  plugin->setParameterValue(rows_[row].paramID, value);
  syncing_ = true;
  showValue(rows_[row], plugin->parameterValue(rows_[row].paramID));
  syncing_ = false;
}

QString XAUGenericView::valueText(float value) { return QString::number(double(value), 'f', 3); }

void XAUGenericView::typed(uint32_t row) {
  if (row >= rows_.size() || !rows_[row].value) return;
  const Row& r = rows_[row];
  bool ok = false;
  const double v = r.value->text().trimmed().toDouble(&ok);
  Ref<XAUPlugin> plugin = plugin_.lock();
  if (!ok || !std::isfinite(v)) {
    // Not a number: the port's value comes back.
    if (plugin) showValue(r, plugin->parameterValue(r.paramID));
    return;
  }
  write(row, static_cast<float>(std::clamp(v, double(r.info.minimum), double(r.info.maximum))));
}

void XAUGenericView::showValue(const Row& row, float value) {
  QWidget* c = row.control;
  if (!c) return;
  if (auto* box = qobject_cast<QCheckBox*>(c)) {
    const QSignalBlocker quiet(box);
    // On means strictly above the middle of the range: for 0 to 1, a value of 0.5 shows as off.
    box->setChecked(value > 0.5f * (row.info.minimum + row.info.maximum));
  } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
    const QSignalBlocker quiet(combo);
    // Picks the entry closest to the value, the first one on a tie: with entries 0, 1 and 2, a
    // value of 1.4 selects 1 and 0.5 selects 0.
    int best = -1;
    float distance = 0;
    for (int k = 0; k < combo->count(); ++k) {
      const float d = std::fabs(combo->itemData(k).toFloat() - value);
      if (best < 0 || d < distance) best = k, distance = d;
    }
    combo->setCurrentIndex(best);
  } else if (auto* spin = qobject_cast<QSpinBox*>(c)) {
    const QSignalBlocker quiet(spin);
    spin->setValue(static_cast<int>(std::lround(value)));
  } else if (auto* slider = qobject_cast<QSlider*>(c)) {
    const QSignalBlocker quiet(slider);
    slider->setValue(positionForValue(row.info, value));
  }
  if (row.value) row.value->setText(valueText(value));
}

void XAUGenericView::syncToPlugin() {
  Ref<XAUPlugin> plugin = plugin_.lock();
  // The plug-in is held weakly, so a view that outlives it simply stops updating.
  if (!plugin || syncing_) return;
  syncing_ = true;
  for (const Row& row : rows_) showValue(row, plugin->parameterValue(row.paramID));
  syncing_ = false;
}

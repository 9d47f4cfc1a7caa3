/*
 * Supplies the widgets and event routing that the step editors share. The first view() call
 * creates the root widget and runs viewDidLoad(), where an editor calls this version first and
 * then fills efxContainer_ through makeSlider(), makeField() and addRow(). The makers record their
 * controls in sliders_ and fields_, and those lists decide which mouse-up notifications and
 * text-control callbacks reach the virtual hooks such as sliderReleased() and fieldDone().
 * setBatchProcessorFuncPrms() only stores its reference while setBatchProcessor() also refreshes,
 * so parameters set first are the ones that refresh reads.
 */
#include "batch/gui/XBatchProcessorGUIController.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "batch/XBatchProcessor.h"
#include "batch/XBatchProcessorFuncPrms.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XSlider.h"

namespace {

const QColor kTitleColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);

}  // namespace

XBatchProcessorGUIController::XBatchProcessorGUIController(const QString& nibName) : nibName_(nibName) {}

XBatchProcessorGUIController::~XBatchProcessorGUIController() {
  // Observers go first because their callbacks capture this. view_ is a QPointer, so it is null,
  // and the delete does nothing, when the widget has already been destroyed elsewhere.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  delete view_.data();
}

QWidget* XBatchProcessorGUIController::view() {
  if (!view_) {
    // view_ is set before viewDidLoad() runs, so code there can call view() or isViewLoaded()
    // without starting a second build.
    view_ = new QWidget;
    view_->setObjectName(nibName_);
    viewDidLoad();
  }
  return view_;
}

void XBatchProcessorGUIController::viewDidLoad() {
  // Light titles and box texts on the dark backdrop.
  QPalette light = view_->palette();
  light.setColor(QPalette::WindowText, kTitleColor);
  view_->setPalette(light);
  auto* outer = new QVBoxLayout(view_);
  outer->setContentsMargins(0, 0, 0, 0);
  efxContainer_ = makePanel("efxContainer");
  outer->addWidget(efxContainer_);
}

Ref<XBatchProcessor> XBatchProcessorGUIController::batchProcessor() const { return batchProcessor_.lock(); }

void XBatchProcessorGUIController::setBatchProcessor(const Ref<XBatchProcessor>& batchProcessor) {
  batchProcessor_ = WeakRef<XBatchProcessor>(batchProcessor);
  syncGUIToBatchProcessor();
}

Ref<XBatchProcessorFuncPrms> XBatchProcessorGUIController::batchProcessorFuncPrms() const { return prms_.lock(); }

void XBatchProcessorGUIController::setBatchProcessorFuncPrms(const Ref<XBatchProcessorFuncPrms>& prms) {
  prms_ = WeakRef<XBatchProcessorFuncPrms>(prms);
}

void XBatchProcessorGUIController::sliderMouseUpNotification(const Notification& note) {
  // A slider that has been destroyed leaves a null QPointer here and is skipped. The match is on
  // the notification object, so a release of a slider from another editor has no effect.
  for (const QPointer<XSlider>& s : sliders_)
    if (s && note.object.get() == s->notificationObject()) {
      sliderReleased(s);
      return;
    }
}

int64_t XBatchProcessorGUIController::textControlType(XTextControl* field) {
  return ownsField(field) ? fieldType(field) : XTextControl::kTextType;
}

void XBatchProcessorGUIController::textControlDone(XTextControl* field, const QString& stringValue) {
  if (ownsField(field)) fieldDone(field, stringValue);
}

std::optional<QString> XBatchProcessorGUIController::textControlStringValue(XTextControl* field) {
  return ownsField(field) ? fieldText(field) : QString();
}

double XBatchProcessorGUIController::doubleValue(const QString& text) {
  // strtod stops at the first character that can't continue the number: "-3.5 dB" gives -3.5 and
  // "abc" gives 0. The byte array needs a name because constData() points into it.
  const QByteArray bytes = text.trimmed().toLatin1();
  return std::strtod(bytes.constData(), nullptr);
}

int64_t XBatchProcessorGUIController::integerValue(const QString& text) {
  const QByteArray bytes = text.trimmed().toLatin1();
  // "12.7" gives 12, and a number beyond 64 bits stops at the nearest int64_t limit.
  return std::strtoll(bytes.constData(), nullptr, 10);
}

XSlider* XBatchProcessorGUIController::makeSlider(const char* name, std::initializer_list<double> table,
                                                  double defaultValue) {
  auto* slider = new XSlider(Qt::Horizontal);
  slider->setObjectName(name);
  // Narrow enough that a row fits the editor area beside the format panel:
  // a squeezed row would lay the slider's knob over its value text.
  slider->setMinimumWidth(60);
  const std::vector<double> entries(table);
  slider->setTable(entries.data(), static_cast<uint32_t>(entries.size()));
  slider->setDefaultValue(defaultValue);
  // The starting value is set before the action, so it doesn't call sliderMoved() while the editor
  // is still being built.
  slider->setTableValue(defaultValue);
  slider->setAction([this](XSlider* s) { sliderMoved(s); });
  sliders_.emplace_back(slider);
  NotificationCenter::defaultCenter().addObserver(this, XSliderMouseUp, slider->notificationObject(),
                                                  [this](const Notification& n) { sliderMouseUpNotification(n); });
  return slider;
}

XTextControl* XBatchProcessorGUIController::makeField(const char* name) {
  auto* field = new XTextControl;
  field->setObjectName(name);
  field->setTitle(QStringLiteral("Edit"));
  field->setTitleTextColor(kTitleColor);
  field->setFixedWidth(48);
  field->setTextControlDelegate(this);
  fields_.emplace_back(field);
  return field;
}

QDoubleSpinBox* XBatchProcessorGUIController::makeStepper(const char* name, double min, double max, int decimals,
                                                          std::function<void(double)> changed) {
  auto* stepper = new QDoubleSpinBox;
  stepper->setObjectName(name);
  stepper->setRange(min, max);
  stepper->setDecimals(decimals);
  stepper->setSingleStep(1);
  noTyping(stepper);
  // Connected after the range is set, so a value shifted by setRange() doesn't reach the callback.
  // The stepper is also the context object, which ends the connection with it.
  QObject::connect(stepper, &QDoubleSpinBox::valueChanged, stepper, std::move(changed));
  return stepper;
}

void XBatchProcessorGUIController::noTyping(QAbstractSpinBox* spin) {
  // Only the inner line edit is locked. QAbstractSpinBox::setReadOnly() would stop the arrows as
  // well.
  if (QLineEdit* e = spin->findChild<QLineEdit*>()) e->setReadOnly(true);
}

QLabel* XBatchProcessorGUIController::makeLabel(const char* name, const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setMinimumWidth(56);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, kTitleColor);
  label->setPalette(p);
  return label;
}

QLabel* XBatchProcessorGUIController::makeTitle(const QString& text) {
  QLabel* title = makeLabel("", text);
  title->setObjectName(QString());
  title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  title->setMinimumWidth(88);  // the controls of the rows line up
  return title;
}

// addRow() casts the panel's layout to QVBoxLayout, so a panel given to it needs the kind of
// layout installed here.
QWidget* XBatchProcessorGUIController::makePanel(const char* name) {
  auto* panel = new QWidget;
  panel->setObjectName(name);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(10, 8, 10, 8);
  XBackSquareView::installBackSquareView(panel);
  return panel;
}

bool XBatchProcessorGUIController::ownsField(const XTextControl* field) const {
  return field && std::any_of(fields_.begin(), fields_.end(), [field](const auto& f) { return f == field; });
}

bool XBatchProcessorGUIController::ownsSlider(const XSlider* slider) const {
  return slider && std::any_of(sliders_.begin(), sliders_.end(), [slider](const auto& s) { return s == slider; });
}

void XBatchProcessorGUIController::addRow(QWidget* panel, const QString& title,
                                          std::initializer_list<QWidget*> controls) {
  auto* row = new QHBoxLayout;
  if (!title.isEmpty()) row->addWidget(makeTitle(title));
  // The slider takes the row's spare width.
  for (QWidget* c : controls) row->addWidget(c, dynamic_cast<XSlider*>(c) ? 1 : 0);
  // Adding the row to an installed layout makes the panel the parent of its widgets, so they are
  // destroyed with the view.
  static_cast<QVBoxLayout*>(panel->layout())->addLayout(row);
}

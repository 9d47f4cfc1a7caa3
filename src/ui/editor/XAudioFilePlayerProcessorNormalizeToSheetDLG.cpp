/*
 * Lets a slider, a stepper and a typed field set one level, which the base class holds, and shows
 * the selection's statistics above them. Their changes meet in setGainDbValue(), which offers the
 * level to the base class and then has showGain() rewrite the controls from what is held. The
 * syncing_ flag keeps those rewrites from being taken for new input. The statistics panel is
 * filled separately by initDLGPrms().
 */
#include "ui/editor/XAudioFilePlayerProcessorNormalizeToSheetDLG.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XControlNames.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/editor/XAudioFileStatisticsPanel.h"
#include "ui/editor/XProcessingSheetWindow.h"

XAudioFilePlayerProcessorNormalizeToSheetDLG::XAudioFilePlayerProcessorNormalizeToSheetDLG() = default;

XAudioFilePlayerProcessorNormalizeToSheetDLG::~XAudioFilePlayerProcessorNormalizeToSheetDLG() = default;

void XAudioFilePlayerProcessorNormalizeToSheetDLG::windowDidLoad() {
  XProcessingSheetWindow::paintBackground(window(), 0.0f);
  QWidget* content = window()->contentView();
  auto* layout = new QVBoxLayout(content);
  panel_ = new XAudioFileStatisticsPanel(content);
  layout->addWidget(panel_);
  QObject::connect(panel_->addGenericMarkerCntrl(), &QCheckBox::clicked, panel_,
                   [this](bool on) { setAddGenericMarker(on); });

  auto* container7 = new QWidget(content);
  container7->setObjectName(QStringLiteral("container7"));
  XBackSquareView::installBackSquareView(container7);
  layout->addWidget(container7);
  auto* grid = new QGridLayout(container7);
  gainSlider_ = new XSlider(Qt::Horizontal, container7);
  gainSlider_->setObjectName(QStringLiteral("gainSlider"));
  gainSliderValue_ = new XSliderTextField(container7);
  gainSliderValue_->setObjectName(QStringLiteral("gainSliderValue"));
  gainValueCntrl_ = new XTextControl(container7);
  gainValueCntrl_->setObjectName(QStringLiteral("gainValueCntrl"));
  gainValueStepper_ = new QDoubleSpinBox(container7);
  gainValueStepper_->setObjectName(QStringLiteral("gainValueStepper"));
  gainValueText_ = new QLabel(container7);
  gainValueText_->setObjectName(QStringLiteral("gainValueText"));
  grid->addWidget(new QLabel(QStringLiteral("Normalize to (dB):"), container7), 0, 0);
  XControlNames::nameAfter(QStringLiteral("Normalize to (dB):"), {gainSlider_, gainValueCntrl_, gainValueStepper_});
  grid->addWidget(gainValueText_, 0, 1);
  grid->addWidget(gainValueCntrl_, 0, 2);
  grid->addWidget(gainValueStepper_, 0, 3);
  grid->addWidget(gainSlider_, 1, 0, 1, 3);
  grid->addWidget(gainSliderValue_, 1, 3);

  // The table has to be in place before setTableValue() below positions the slider by it.
  gainSlider_->setTable(kGainTable, 7);
  gainSlider_->setDefaultValue(0.0);
  gainSlider_->setAction([this](XSlider* s) {
    if (!syncing_) setGainDbValue(float(s->tableValue()));
  });
  gainSliderValue_->setTitleTextColor(Qt::white);
  gainSliderValue_->setMinText(QStringLiteral("-INF"));
  // The slider is the delegate of its value field, so text typed there goes to the slider, and
  // textControlDone() below serves gainValueCntrl_.
  gainSliderValue_->setTextControlDelegate(gainSlider_);
  gainSliderValue_->setSlider(gainSlider_);
  gainSlider_->setTableValue(normalizeTodBValue());
  gainSliderValue_->syncValueToSlider();
  gainValueCntrl_->setTextControlDelegate(this);
  gainValueStepper_->setRange(kSilenceDb, 6.0);
  gainValueStepper_->setDecimals(1);
  gainValueStepper_->setSingleStep(0.5);
  // The level is taken once typed, not at each key: the refresh would rewrite the typing.
  gainValueStepper_->setKeyboardTracking(false);
  QObject::connect(gainValueStepper_, &QDoubleSpinBox::valueChanged, gainValueStepper_, [this](double v) {
    if (!syncing_) setGainDbValue(float(v));
  });
  setGainDbValue(float(normalizeTodBValue()));
  initDLGPrms();
}

void XAudioFilePlayerProcessorNormalizeToSheetDLG::initDLGPrms() {
  // The panel is null until the window is built, and prmsChanged() may lead here earlier.
  if (panel_) panel_->initDLGPrms(statistics().get(), sampleRate(), addGenericMarker());
}

bool XAudioFilePlayerProcessorNormalizeToSheetDLG::setGainDbValue(float dB) {
  const bool taken = XAudioFilePlayerProcessorNormalizeToDLG::setGainDbValue(dB);
  showGain();
  return taken;
}

// Every control shows the level held, which a refused value leaves as it was.
void XAudioFilePlayerProcessorNormalizeToSheetDLG::showGain() {
  if (!isWindowLoaded() || !gainSlider_) return;
  const float dB = gainDbValue();
  // Without the flag, the stepper would signal its rounded value back as input: a held -3.14 would
  // become -3.1, as the stepper has one decimal.
  syncing_ = true;
  gainSlider_->setTableValue(double(dB));
  gainSliderValue_->syncValueToSlider();
  gainValueStepper_->setValue(double(dB));
  syncing_ = false;
  // One test drives both the text and the button: a held -12 shows "-12.0" with OK enabled, while
  // -96 shows "-INF" with OK disabled.
  const bool target = isNormalizeTarget(double(dB));
  const QString text = target ? QString::asprintf("%02.1f", double(dB)) : QStringLiteral("-INF");
  gainValueText_->setText(text);
  window()->okButton()->setEnabled(target);
}

int64_t XAudioFilePlayerProcessorNormalizeToSheetDLG::textControlType(XTextControl* field) {
  return field == gainValueCntrl_ ? XTextControl::kFloatType : XTextControl::kIntegerType;
}

std::optional<bool> XAudioFilePlayerProcessorNormalizeToSheetDLG::textControlUseTitle(XTextControl*) { return false; }

std::optional<QString> XAudioFilePlayerProcessorNormalizeToSheetDLG::textControlStringValue(XTextControl* field) {
  if (field != gainValueCntrl_) return QString();
  // Formats the number itself, also where the label shows "-INF".
  return QString::asprintf("%02.1f", normalizeTodBValue());
}

void XAudioFilePlayerProcessorNormalizeToSheetDLG::textControlDone(XTextControl* field, const QString& stringValue) {
  if (field == gainValueCntrl_) setGainDbValue(float(decimalValue(stringValue)));
  // The field shows the level held, also after a refused text.
  showGain();
}

// The whole text is tried first so that forms such as "1e1" count in full, as 10. Text with a
// trailing unit fails there and falls back to its leading number: "-3.5 dB" gives -3.5. The
// loop-by-tempo sheet parses its tempo with this too, so a change here reaches it.
double XAudioFilePlayerProcessorNormalizeToSheetDLG::decimalValue(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok ? v : XSliderTextField::leadingDoubleValue(text);
}

// The statistics and the level may have changed since the window was built, so both are shown
// afresh.
void XAudioFilePlayerProcessorNormalizeToSheetDLG::willShow() {
  initDLGPrms();
  showGain();
}

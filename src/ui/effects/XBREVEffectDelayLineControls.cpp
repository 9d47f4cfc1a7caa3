/*
 * Builds, prepares and fills the controls of one delay line, for panels that show one or more
 * lines. A panel calls build(), then prepare(), and on each sync setKnobs() followed by
 * showTexts(). The knobs hold the displayed state: readouts and tempo are computed from them, not
 * from the effect.
 */
#include "ui/effects/XBREVEffectDelayLineControls.h"

#include <QGridLayout>
#include <QLabel>
#include <cmath>

#include "ui/effects/XBREVEffectKnobColumn.h"

namespace knobs = XBREVEffectKnobColumn;

void XBREVEffectDelayLineControls::build(QGridLayout* grid, int column, const QString& suffix) {
  // One variable receives the readout of each knob in turn, so it must be stored before the next
  // addKnob() call overwrites it.
  XSliderTextField* field = nullptr;
  delayTimeControl = knobs::addKnob(grid, 0, column, QStringLiteral("Time"), "delayTimeControl" + suffix, &field);
  delayTimeControlValue = field;
  feedbackLevelControl =
      knobs::addKnob(grid, 1, column, QStringLiteral("Feedback"), "feedbackLevelControl" + suffix, &field);
  feedbackLevelControlValue = field;
  feedbackHFDumpControl =
      knobs::addKnob(grid, 2, column, QStringLiteral("Damping"), "feedbackHFDumpControl" + suffix, &field);
  feedbackHFDumpControlValue = field;
  // The layout must already be installed on a widget, otherwise this is null and the label and
  // field start without a parent.
  QWidget* parent = grid->parentWidget();
  auto* label = new QLabel(QStringLiteral("BPM"), parent);
  label->setObjectName("bpmLabel" + suffix);
  bpmValue = new XTextControl(parent);
  bpmValue->setObjectName("bpmValue" + suffix);
  bpmValue->setFixedWidth(56);
  bpmValue->setAccessibleName(QStringLiteral("Tempo"));
  grid->addWidget(label, 9, column, Qt::AlignHCenter);
  grid->addWidget(bpmValue, 10, column, Qt::AlignHCenter);
}

void XBREVEffectDelayLineControls::prepare(XTextControlDelegate* tempoDelegate) {
  knobs::prepare(delayTimeControl, delayTimeControlValue, 1);
  knobs::prepare(feedbackLevelControl, feedbackLevelControlValue, 2);
  knobs::prepare(feedbackHFDumpControl, feedbackHFDumpControlValue, 2);
  // Must come before setKnobs(), which sets this knob in milliseconds; the other two knobs are set
  // by normalized value.
  if (delayTimeControl) delayTimeControl->setTable(kDelayTable, 2);
  if (bpmValue) {
    bpmValue->setTitleTextColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
    bpmValue->setTextControlDelegate(tempoDelegate);
  }
}

void XBREVEffectDelayLineControls::setKnobs(const XBREVEffectDelay& effect, uint32_t line) {
  if (delayTimeControl) delayTimeControl->setTableValue(effect.delayTimeAsMSecs(line));
  if (feedbackLevelControl) feedbackLevelControl->setNormalizedValue(effect.delayFeedbackGain(line));
  if (feedbackHFDumpControl) feedbackHFDumpControl->setNormalizedValue(effect.delayFeedbackHFDump(line));
}

void XBREVEffectDelayLineControls::showTexts() {
  knobs::show(delayTimeControlValue, delayTimeControl, "%d", knobs::kTruncatedTable);
  knobs::show(feedbackLevelControlValue, feedbackLevelControl, "%0.2f", knobs::kTable);
  knobs::show(feedbackHFDumpControlValue, feedbackHFDumpControl, "%0.2f", knobs::kNormalized);
  if (bpmValue && delayTimeControl) bpmValue->setStringValue(tempoText(delayTimeControl->tableValue()));
}

bool XBREVEffectDelayLineControls::acceptsTempo(const QString& typed, double& bpm) {
  bool ok = false;
  // bpm is written even when the text is refused, so callers must test the result before using it.
  // The conversion follows the C locale: "120.5" is read, "120,5" is not.
  bpm = typed.trimmed().toDouble(&ok);
  return ok && std::isfinite(bpm) && bpm > 0.0 && bpm < kMaxTempo;
}

QString XBREVEffectDelayLineControls::tempoText(double msecs) {
  // Dropping the fraction first makes the tempo match whole milliseconds: 500.9 becomes 500 and
  // gives "120.0". A delay of 150 ms would be 400 and shows "-", and one below 1 ms gives "0.0"
  // instead of dividing by zero.
  const double whole = std::trunc(msecs);
  const double t = whole > 0.0 ? 60000.0 / whole : 0.0;
  return t > kMaxTempo ? QStringLiteral("-") : QString::asprintf("%0.1f", t);
}

/*
 * Filters a channel's level and peak updates before they reach its widgets. setDBValue feeds the
 * meter and keeps a running maximum in lastValueReceived_ for the text readout, while
 * turnPeakLedON keeps a timestamp of its own, so readout and LED are released independently by the
 * same releaseTime_. No timer runs here: a release happens only inside a later call.
 */
#include "ui/editor/XAudioGeneratorChannelGUI.h"

#include <QAbstractButton>
#include <QLabel>

#include "core/XTimeUtilities.h"
#include "engine/XAudioGenerator.h"
#include "ui/controls/XMeterView.h"
#include "ui/controls/XSlider.h"

XAudioGeneratorChannelGUI::XAudioGeneratorChannelGUI() {
  lastValueTime_ = lastPeakOnTime_ = XTimeUtilities::currentTimeInMSec();
}

QString XAudioGeneratorChannelGUI::levelText(double dB) {
  return dB > -96.0 ? QString::asprintf("%02.2f", dB) : QStringLiteral("-INF");
}

void XAudioGeneratorChannelGUI::showReadout(double value) {
  if (meterValue_) meterValue_->setText(levelText(value));
}

void XAudioGeneratorChannelGUI::setDBValue(double v) {
  if (v == dBValue_) return;
  dBValue_ = v;
  if (meter_) meter_->setDBValue(v);
  const uint64_t now = XTimeUtilities::currentTimeInMSec();
  // A new maximum shows at once and restarts the hold. With peak hold off and the default 1000 ms,
  // -6 followed by -20 keeps "-6.00" until a changed value arrives at least a second after the -6.
  if (v > lastValueReceived_) {
    showReadout(v);
    lastValueTime_ = now;
    lastValueReceived_ = v;
    return;
  }
  if (resetVMeterValue_ || !XAudioGenerator::keepValueOnPeak()) {
    if (now >= lastValueTime_ + releaseTime_) {
      showReadout(v);
      lastValueReceived_ = v;
    }
    resetVMeterValue_ = false;
  }
}

void XAudioGeneratorChannelGUI::setRmsDBValue(double v) {
  if (v == rmsDBValue_) return;
  rmsDBValue_ = v;
  if (rmsMeter_) rmsMeter_->setDBValue(v);
}

void XAudioGeneratorChannelGUI::turnPeakLedON(bool on) {
  const uint64_t now = XTimeUtilities::currentTimeInMSec();
  if (on) {
    lastPeakOnTime_ = now;
    if (!ledLit_ && peakLed_) peakLed_->setChecked(true);
    ledLit_ = true;
    return;
  }
  if (ledLit_ && now >= lastPeakOnTime_ + releaseTime_) {
    if (peakLed_) peakLed_->setChecked(false);
    ledLit_ = false;
  }
}

void XAudioGeneratorChannelGUI::resetPeakLed() {
  if (peakLed_) peakLed_->setChecked(false);
  ledLit_ = false;
}

void XAudioGeneratorChannelGUI::reset() {
  if (gainSlider_) gainSlider_->reset();
  if (meter_) meter_->reset();
  if (rmsMeter_) rmsMeter_->reset();
  if (peakLed_) peakLed_->setChecked(false);
  ledLit_ = false;
  if (meterValue_) meterValue_->setText(QStringLiteral("-INF"));
  lastValueTime_ = lastPeakOnTime_ = XTimeUtilities::currentTimeInMSec();
  // kNoValue lies below the -96 dB floor of levelText, so the next audible level counts as a new
  // maximum.
  lastValueReceived_ = kNoValue;
  resetVMeterValue_ = false;
}

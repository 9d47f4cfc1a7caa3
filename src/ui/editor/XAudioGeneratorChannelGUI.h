#pragma once
// The controls of one metered channel of a source strip: peak and RMS
// meters, the peak LED, the held-maximum readout and the channel's gain
// fader with its value field, and the rules of what reaches them: an
// unchanged value touches no widget, the readout holds a maximum for the
// release time (or until a reset with peak hold on), the LED stays lit for
// the release time.
//
// Main thread only; the owner feeds it on every time-poller tick.

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <cstdint>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XMeterView.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextField.h"

class QAbstractButton;
class QLabel;
class XMeterView;
class XSlider;
class XSliderTextField;

class XAudioGeneratorChannelGUI : public CfObject {
public:
  static constexpr double kNoValue = -128.0;

  XAudioGeneratorChannelGUI();

  void setDBValue(double value);
  void setRmsDBValue(double value);
  void turnPeakLedON(bool on);
  // Switches the LED off at once, whatever its release time.
  void resetPeakLed();
  void reset();

  double dBValue() const noexcept { return dBValue_; }
  double rmsDBValue() const noexcept { return rmsDBValue_; }
  bool resetVMeterValue() const noexcept { return resetVMeterValue_; }
  void setResetVMeterValue(bool v) noexcept { resetVMeterValue_ = v; }
  uint64_t lastPeakOnTime() const noexcept { return lastPeakOnTime_; }
  void setLastPeakOnTime(uint64_t t) noexcept { lastPeakOnTime_ = t; }
  uint64_t lastValueTime() const noexcept { return lastValueTime_; }
  void setLastValueTime(uint64_t t) noexcept { lastValueTime_ = t; }
  double lastValueReceived() const noexcept { return lastValueReceived_; }
  void setLastValueReceived(double v) noexcept { lastValueReceived_ = v; }
  uint64_t releaseTime() const noexcept { return releaseTime_; }
  void setReleaseTime(uint64_t ms) noexcept { releaseTime_ = ms; }

  XMeterView* meter() const { return meter_; }
  void setMeter(XMeterView* v) { meter_ = v; }
  XMeterView* rmsMeter() const { return rmsMeter_; }
  void setRmsMeter(XMeterView* v) { rmsMeter_ = v; }
  QAbstractButton* peakLed() const { return peakLed_; }
  void setPeakLed(QAbstractButton* b) { peakLed_ = b; }
  QLabel* meterValue() const { return meterValue_; }
  void setMeterValue(QLabel* l) { meterValue_ = l; }
  XSlider* gainSlider() const { return gainSlider_; }
  void setGainSlider(XSlider* s) { gainSlider_ = s; }
  XSliderTextField* gainSliderValue() const { return gainSliderValue_; }
  void setGainSliderValue(XSliderTextField* f) { gainSliderValue_ = f; }

  // "%02.2f" above -96 dB, else "-INF".
  static QString levelText(double dB);

protected:
  ~XAudioGeneratorChannelGUI() override = default;

private:
  void showReadout(double value);

  bool resetVMeterValue_ = false;
  uint64_t lastPeakOnTime_ = 0;
  uint64_t lastValueTime_ = 0;
  double lastValueReceived_ = kNoValue;
  uint64_t releaseTime_ = 1000;
  double dBValue_ = kNoValue;
  double rmsDBValue_ = kNoValue;
  bool ledLit_ = false;
  QPointer<XMeterView> meter_;
  QPointer<XMeterView> rmsMeter_;
  QPointer<QAbstractButton> peakLed_;
  QPointer<QLabel> meterValue_;
  QPointer<XSlider> gainSlider_;
  QPointer<XSliderTextField> gainSliderValue_;
};

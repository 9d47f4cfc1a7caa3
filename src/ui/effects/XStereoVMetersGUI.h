#pragma once
// The two-channel level meters of a source: peak and RMS meters, a peak LED
// and a held-peak text per channel, and the higher of the two held peaks in
// the inherited maximum text. It reads its source's meters on every tick of
// the GUI time poller while a source is bound. Gains and phase buttons are
// not offered yet.
//
// Main thread only.

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

#include "ui/controls/XMeterView.h"
#include "ui/editor/XAudioGeneratorGUI.h"

class QAbstractButton;
class QLabel;
class QWidget;
class XMeterView;

class XStereoVMetersGUI : public XAudioGeneratorGUI {
public:
  XStereoVMetersGUI();

  // The layout's part: makes the meters, LEDs and texts in `parent`, then
  // awakeFromNib.
  void buildControls(QWidget* parent);
  void awakeFromNib() override;
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  void syncGUIsToAudioGenerator() override;
  void syncChannelGUIsToAudioGenerator();
  OSStatus doTimePoll(uint64_t hostTime) override;
  void resetPeakValue(QObject* sender);

  bool resetVMeterValue() const noexcept { return resetVMeterValue_; }
  XMeterView* meterL() const { return meterL_; }
  XMeterView* meterR() const { return meterR_; }
  XMeterView* rmsMeterL() const { return rmsMeterL_; }
  XMeterView* rmsMeterR() const { return rmsMeterR_; }
  QAbstractButton* peakLedL() const { return peakLedL_; }
  QAbstractButton* peakLedR() const { return peakLedR_; }
  QLabel* meterValueL() const { return meterValueL_; }
  QLabel* meterValueR() const { return meterValueR_; }

protected:
  ~XStereoVMetersGUI() override;

private:
  void holdMaxValue(double dB);

  QPointer<XMeterView> meterL_, meterR_, rmsMeterL_, rmsMeterR_;
  QPointer<QAbstractButton> peakLedL_, peakLedR_;
  QPointer<QLabel> meterValueL_, meterValueR_;
  bool resetVMeterValue_ = false;
  bool awoken_ = false;
};

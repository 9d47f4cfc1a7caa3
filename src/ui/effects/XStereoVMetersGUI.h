#pragma once
// The two-channel level meters of a source: peak and RMS meters, a peak LED
// and a held-peak text per channel, the higher of the two held peaks in the
// inherited maximum text, a gain slider with its value field and a phase
// button per channel. It reads its source's meters on every tick of the GUI
// time poller while a source is bound. The gain sliders move together
// (Shift moves one alone, Ctrl returns it to its default); every drag and
// every phase click is one undo step of the source.
//
// Main thread only.

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

#include "ui/controls/XMeterView.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XToggleButton.h"
#include "ui/editor/XAudioGeneratorGUI.h"

class QAbstractButton;
class QLabel;
class QWidget;
class XMeterView;
struct Notification;

class XStereoVMetersGUI : public XAudioGeneratorGUI {
public:
  // What buildControls lays out beside the meters, LEDs and texts.
  enum Parts : unsigned { kMetersOnly = 0, kChannelGains = 1, kPhaseButtons = 2, kAllParts = 3 };

  XStereoVMetersGUI();

  // The layout's part: makes the controls in `parent`, then awakeFromNib.
  void buildControls(QWidget* parent, unsigned parts = kMetersOnly);
  void awakeFromNib() override;
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  void syncGUIsToAudioGenerator() override;
  void syncPhaseButtonsToAudioGenerator();
  void syncChannelGUIsToAudioGenerator();
  OSStatus doTimePoll(uint64_t hostTime) override;
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // ---- Actions ----
  using XAudioGeneratorGUI::gainSlider;
  void gainSliderL(XSlider* sender);
  void gainSliderR(XSlider* sender);
  // Sets the main channel from the main slider and, unless Shift is held,
  // the slave channel in proportion.
  void gainSlider(int32_t mainChannelID, int32_t slaveChannelID, XSlider* mainSlider, XSlider* slaveSlider);
  static double slaveSliderValue(double mainNewValue, double mainOldValue, double slaveCurrValue);
  void gainSliderMouseDown(const Notification& n);
  void invertPhaseL(XButton* sender);
  void invertPhaseR(XButton* sender);
  void resetPeakValue(QObject* sender);
  void resetPeakLedL(QObject* sender);
  void resetPeakLedR(QObject* sender);

  // ---- Outlets ----
  bool resetVMeterValue() const noexcept { return resetVMeterValue_; }
  XMeterView* meterL() const { return meterL_; }
  XMeterView* meterR() const { return meterR_; }
  XMeterView* rmsMeterL() const { return rmsMeterL_; }
  XMeterView* rmsMeterR() const { return rmsMeterR_; }
  QAbstractButton* peakLedL() const { return peakLedL_; }
  QAbstractButton* peakLedR() const { return peakLedR_; }
  QLabel* meterValueL() const { return meterValueL_; }
  QLabel* meterValueR() const { return meterValueR_; }
  XSlider* gainSliderL() const { return gainSliderL_; }
  XSlider* gainSliderR() const { return gainSliderR_; }
  XSliderTextField* gainSliderValueL() const { return gainSliderValueL_; }
  XSliderTextField* gainSliderValueR() const { return gainSliderValueR_; }
  XToggleButton* invertPhaseL() const { return invertPhaseL_; }
  XToggleButton* invertPhaseR() const { return invertPhaseR_; }

protected:
  ~XStereoVMetersGUI() override;

private:
  void holdMaxValue(double dB);
  void invertPhase(int32_t channel, XButton* sender);
  // The source's channel shown on a side: channel 0 on both for a
  // one-channel source.
  int32_t sourceChannel(int32_t side) const;
  void mirrorSingleChannelGain();

  QPointer<XMeterView> meterL_, meterR_, rmsMeterL_, rmsMeterR_;
  QPointer<QAbstractButton> peakLedL_, peakLedR_;
  QPointer<QLabel> meterValueL_, meterValueR_;
  QPointer<XSlider> gainSliderL_, gainSliderR_;
  QPointer<XSliderTextField> gainSliderValueL_, gainSliderValueR_;
  QPointer<XToggleButton> invertPhaseL_, invertPhaseR_;
  bool resetVMeterValue_ = false;
  bool awoken_ = false;
  bool observing_ = false;
};

#pragma once
// The controller that binds one set of strip controls to one sound source:
// power, Fx, mute, mono, solo, the bus buttons and the output menu, gain and
// pan through the shared dB table, and the per-channel meters. It mirrors the
// source's state when the source announces a change, turns each user action
// into one call on the source (recording an undo step first for the toggle
// and bus buttons), and passes every message on to its delegate. Every
// outlet may be absent; each operation skips an absent control.
//
// Main thread only.

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <string_view>
#include <vector>

#include "core/XReceiver.h"
#include "engine/XTimePollReceiverDelegate.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XCircularSlider.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderTextField.h"
#include "ui/controls/XToggleButton.h"

class CfDictionary;
class QComboBox;
class QLabel;
class XAudioGenerator;
class XAudioGeneratorChannelGUI;
class XButton;
class XCircularSlider;
class XController;
class XSlider;
class XSliderTextField;
class XTimePollReceiver;
class XToggleButton;

class XAudioGeneratorGUI : public XReceiver, public XTimePollReceiverDelegate {
public:
  XAudioGeneratorGUI();

  // Set-up of the controls once the outlets are connected.
  virtual void awakeFromNib();

  Ref<XAudioGenerator> audioGenerator() const;
  // Leaves the previous source (and its broadcaster), resets the controls
  // and joins the new one; the same source again re-syncs everything.
  virtual void setAudioGenerator(const Ref<XAudioGenerator>& source);
  virtual bool checkAudioGeneratorClass(const CfObject* object) const;

  // ---- Synchronisation (reads the source, sets controls) ----
  virtual void syncGUIsToAudioGenerator();
  void syncGainsToAudioGenerator();
  void syncOutputMenuToAudioGenerator();
  void syncOutputButtonsToAudioGenerator();
  virtual void reset();

  // ---- Undo and alerts, forwarded to the source ----
  // Registers one undo step of the source's state under the name; call it
  // before changing the source. Nothing without a source.
  void setupUndo(std::string_view actionName, const CfDictionary* userData);
  void setupUndo(std::string_view actionName, bool discardable, const CfDictionary* userData);
  int showAlert(std::string_view message);
  int showAlert(std::string_view message, int64_t code);
  int showAlert(std::string_view message, int64_t code, std::string_view explanation);

  // ---- Time polling ----
  bool timePollingEnabled() const { return timePollingEnabled_; }
  // The broadcaster the refresh ticks come from, or null. It relays ticks
  // with the source as sender; they reach this GUI (and its delegate) with
  // the broadcaster as controller, so a tick is told apart from the
  // source's own message of the same name.
  Ref<XController> timePollBroadcaster() const;
  void setTimePollingEnabled(bool enabled);
  virtual bool shouldReceiveTimePollingMessages() const { return false; }
  void addToTimePoller();
  void removeFromTimePoller();
  OSStatus doTimePoll(uint64_t hostTime) override;

  // ---- Control actions (the sender is the control) ----
  void outputMenu(QComboBox* sender);
  virtual void onOffButton(XButton* sender);
  void onOffFxButton(XButton* sender);
  void muteButton(XButton* sender);
  void monoButton(XButton* sender);
  void soloButton(XButton* sender);
  void mainLRButton(XButton* sender);
  void aux1Button(XButton* sender);
  void aux2Button(XButton* sender);
  void aux3Button(XButton* sender);
  void aux4Button(XButton* sender);
  // The bus is the sender's tag (its "tag" property).
  void auxButton(QObject* sender);
  void gainSlider(XSlider* sender);
  void circularGainSlider(XCircularSlider* sender);
  void panpotKnob(XCircularSlider* sender);

  // ---- Value tables and the output menu ----
  OSStatus setTable(const double* table, uint32_t length, double defaultGainTableValue);
  void populateOutputPopupMenu();

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // ---- Channels ----
  const std::vector<Ref<XAudioGeneratorChannelGUI>>& channelGUI() const { return channelGUI_; }
  void addChannelGUI(const Ref<XAudioGeneratorChannelGUI>& channel);

  // ---- Outlets (held weakly; setting one connects its action) ----
  QComboBox* outputMenu() const { return outputMenu_; }
  void setOutputMenu(QComboBox* menu);
  XToggleButton* onOffButton() const { return onOffButton_; }
  void setOnOffButton(XToggleButton* b);
  XToggleButton* onOffFxButton() const { return onOffFxButton_; }
  void setOnOffFxButton(XToggleButton* b);
  XToggleButton* muteButton() const { return muteButton_; }
  void setMuteButton(XToggleButton* b);
  XToggleButton* monoButton() const { return monoButton_; }
  void setMonoButton(XToggleButton* b);
  XToggleButton* soloButton() const { return soloButton_; }
  void setSoloButton(XToggleButton* b);
  // Bus 0 (main) and the auxiliary buses 1 to 4.
  XToggleButton* busButton(uint32_t bus) const { return bus < 5 ? busButtons_[bus].data() : nullptr; }
  void setBusButton(uint32_t bus, XToggleButton* b);
  XSlider* gainSlider() const { return gainSlider_; }
  void setGainSlider(XSlider* s);
  XCircularSlider* circularGainSlider() const { return circularGainSlider_; }
  void setCircularGainSlider(XCircularSlider* s);
  XSliderTextField* gainSliderValue() const { return gainSliderValue_; }
  void setGainSliderValue(XSliderTextField* f) { gainSliderValue_ = f; }
  QLabel* gainSliderValueLabel() const { return gainSliderValueLabel_; }
  void setGainSliderValueLabel(QLabel* l) { gainSliderValueLabel_ = l; }
  XCircularSlider* panpotKnob() const { return panpotKnob_; }
  void setPanpotKnob(XCircularSlider* k);
  XSliderTextField* panpotKnobValue() const { return panpotKnobValue_; }
  void setPanpotKnobValue(XSliderTextField* f) { panpotKnobValue_ = f; }
  QLabel* panpotKnobValueLabel() const { return panpotKnobValueLabel_; }
  void setPanpotKnobValueLabel(QLabel* l) { panpotKnobValueLabel_ = l; }
  QLabel* meterMaxValue() const { return meterMaxValue_; }
  void setMeterMaxValue(QLabel* l) { meterMaxValue_ = l; }

  uint64_t lastPeakOnTime() const noexcept { return lastPeakOnTime_; }
  void setLastPeakOnTime(uint64_t t) noexcept { lastPeakOnTime_ = t; }
  uint64_t lastValueTime() const noexcept { return lastValueTime_; }
  void setLastValueTime(uint64_t t) noexcept { lastValueTime_ = t; }
  double lastValueReceived() const noexcept { return lastValueReceived_; }
  void setLastValueReceived(double v) noexcept { lastValueReceived_ = v; }
  uint64_t releaseTime() const noexcept { return releaseTime_; }
  void setReleaseTime(uint64_t ms) noexcept { releaseTime_ = ms; }

protected:
  ~XAudioGeneratorGUI() override;

  // The weak self the controls' actions hold.
  WeakRef<XAudioGeneratorGUI> weakSelf() const { return WeakRef<XAudioGeneratorGUI>(this); }
  // A toggle button's state as the source's flag.
  static bool isOn(const XButton* b);
  static void setState(XToggleButton* b, bool on);

private:
  class TickRelay;
  void attachBroadcaster(bool attach);
  void busButton(uint32_t bus, XButton* sender, bool commandMeansExclusive, const char* undoName);
  void connectToggle(XToggleButton* b, void (XAudioGeneratorGUI::*action)(XButton*));

  std::vector<Ref<XAudioGeneratorChannelGUI>> channelGUI_;
  Ref<XTimePollReceiver> timePollRecevier_;
  WeakRef<XAudioGenerator> audioGenerator_;
  WeakRef<XController> broadcaster_;
  Ref<XReceiver> tickRelay_;
  bool timePollingEnabled_ = false;
  uint64_t lastPeakOnTime_ = 0;
  uint64_t lastValueTime_ = 0;
  double lastValueReceived_ = -128.0;
  uint64_t releaseTime_ = 1000;

  QPointer<QComboBox> outputMenu_;
  QPointer<XToggleButton> onOffButton_, onOffFxButton_, muteButton_, monoButton_, soloButton_;
  QPointer<XToggleButton> busButtons_[5];
  QPointer<XSlider> gainSlider_;
  QPointer<XCircularSlider> circularGainSlider_;
  QPointer<XSliderTextField> gainSliderValue_;
  QPointer<QLabel> gainSliderValueLabel_;
  QPointer<XCircularSlider> panpotKnob_;
  QPointer<XSliderTextField> panpotKnobValue_;
  QPointer<QLabel> panpotKnobValueLabel_;
  QPointer<QLabel> meterMaxValue_;
};

#pragma once
// What the transmit and receive dialogs of a sample dump share: the MIDI
// ports, the sample number (click-to-edit field, stepper 0..127, text), the
// device ID and the loop offset. A dialog fills its controls from the
// sampler when it is given one and writes them back when confirmed.
//
// Threads: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "midi/XSDSSamplerWindow.h"
#include "ui/controls/XTextControl.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class QWidget;
class XMIDIPortController;

class XMIDISDSDLG : public QObject, public XSDSSamplerWindow, public XTextControlDelegate {
public:
  ~XMIDISDSDLG() override;

  bool loadWindow() override;
  void setSDSSampler(XSDSSampler* sampler) override;
  void setMidiPorts(const Ref<XMIDIInPort>& in, const Ref<XMIDIOutPort>& out) override;
  void showWindow() override;
  void closeWindow() override;
  bool isVisible() const override;

  uint32_t sampleNumberValue() const { return sampleNumberValue_; }
  void setSampleNumberValue(uint32_t v);
  virtual void sendCntrlValuesToSDSSampler() = 0;
  // The dialog's go-ahead button and its cancel.
  void goButton();
  void cancel();

  int64_t textControlType(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  std::optional<bool> textControlUseTitle(XTextControl* field) override;

  QDialog* window() const { return window_.get(); }
  XSDSSampler* SDSSampler() const { return sampler_; }
  XMIDIPortController* midiInPortController() const { return inController_.get(); }
  XMIDIPortController* midiOutPortController() const { return outController_.get(); }
  QPushButton* actionButton() const { return actionButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }
  QWidget* backSquareContainer(int i) const { return i >= 1 && i <= 5 ? containers_[i - 1] : nullptr; }
  XTextControl* sampleNumberValueCntrl() const { return sampleNumberValueCntrl_; }
  QSpinBox* sampleNumberValueStepper() const { return sampleNumberValueStepper_; }
  QLabel* sampleNumberValueText() const { return sampleNumberValueText_; }
  QComboBox* deviceIDCntrl() const { return deviceIDCntrl_; }
  QComboBox* loopOffsetCntrl() const { return loopOffsetCntrl_; }

protected:
  XMIDISDSDLG(const QString& title, const QString& actionTitle);
  // Adds the subclass's own controls to the fourth panel.
  virtual void addOwnControls(QVBoxLayout* panel) { (void)panel; }
  virtual void fillOwnControls() {}
  virtual void confirm() = 0;
  virtual void cancelled() = 0;
  // Writes sample number, device ID and loop offset back (the order is the
  // subclass's).
  void writeSampleNumber();
  void writeDeviceID();
  void writeLoopOffset();

private:
  QString title_, actionTitle_;
  std::unique_ptr<QDialog> window_;
  XSDSSampler* sampler_ = nullptr;
  uint32_t sampleNumberValue_ = 0;
  std::unique_ptr<XMIDIPortController> inController_, outController_;
  QPushButton* actionButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QWidget* containers_[5] = {};
  XTextControl* sampleNumberValueCntrl_ = nullptr;
  QSpinBox* sampleNumberValueStepper_ = nullptr;
  QLabel* sampleNumberValueText_ = nullptr;
  QComboBox* deviceIDCntrl_ = nullptr;
  QComboBox* loopOffsetCntrl_ = nullptr;
  QComboBox* inDevices_ = nullptr;
  QComboBox* inChannels_ = nullptr;
  QComboBox* outDevices_ = nullptr;
  QComboBox* outChannels_ = nullptr;
  bool filling_ = false;
};

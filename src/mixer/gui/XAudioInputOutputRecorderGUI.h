#pragma once
// The control view of the input-output recorder: the recorder view plus the
// choice between the inputs and the outputs and the left and right channel
// menus ("None", a separator and the input device's channels while the
// inputs are recorded; the fixed "Out - L" and "Out - R" otherwise).
//
// Main thread only.

#include <QComboBox>

#include "mixer/gui/XAudioRecorderGUI.h"

class XAudioInputOutputRecorder;

inline constexpr const char kXAudioInputOutputRecorderStandbyAlert[] = "ERROR: the recorder must first be on standby.";

class XAudioInputOutputRecorderGUI : public XAudioRecorderGUI {
public:
  XAudioInputOutputRecorderGUI() = default;

  void awakeFromNib() override;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  Ref<XAudioInputOutputRecorder> audioInputOutputRecorder() const;

  void useInputButton(QObject* sender);
  void useOutputButton(QObject* sender);
  void updateUseIOButtons();
  void updateInputOutputPopupMenus();
  void populateInputPopupMenu();
  void populateOutputPopupMenu();
  // Refills the input menus only when the driver's input device changed.
  void updateInputPopupMenus();
  void updateOutputPopupMenus() {}
  void leftInMenu(QComboBox* sender);
  void rightInMenu(QComboBox* sender);
  void leftOutputMenu(QObject*) {}
  void rightOutputMenu(QObject*) {}
  void playForwardButton(QObject* sender) override;

  uint32_t currentInputAudioDeviceID() const noexcept { return currentInputAudioDeviceID_; }
  QComboBox* leftInMenu() const { return leftInMenu_; }
  QComboBox* rightInMenu() const { return rightInMenu_; }
  QLabel* leftInName() const { return leftInName_; }
  QLabel* rightInName() const { return rightInName_; }
  XToggleButton* useInputButton() const { return useInputButton_; }
  XToggleButton* useOutputButton() const { return useOutputButton_; }

protected:
  ~XAudioInputOutputRecorderGUI() override = default;
  void buildExtraControls(QBoxLayout* rows) override;

private:
  void choose(QComboBox* menu, QLabel* name, uint32_t recorderChannel);

  uint32_t currentInputAudioDeviceID_ = 0;
  bool standbyAlertSuppressed_ = false;
  QPointer<QComboBox> leftInMenu_, rightInMenu_;
  QPointer<QLabel> leftInName_, rightInName_;
  QPointer<XToggleButton> useInputButton_, useOutputButton_;
};

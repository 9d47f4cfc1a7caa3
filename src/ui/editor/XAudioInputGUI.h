#pragma once
// The strip of a live input: the base strip plus two menus that choose the
// device input channel feeding the source's left and right channel ("None",
// a separator, then the input device's channels), with the choice shown.
//
// Main thread only.

#include <QPointer>
#include <cstdint>

#include "ui/editor/XAudioGeneratorGUI.h"

class QComboBox;
class QLabel;
class XAudioInput;

class XAudioInputGUI : public XAudioGeneratorGUI {
public:
  XAudioInputGUI() = default;

  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  // Makes the left and right input menus with their names in a column of
  // `container`, then awakeFromNib.
  void buildInputMenus(QWidget* container);
  void populateInputPopupMenu();
  // Refills only when the driver's input device changed.
  void updateInputPopupMenus();
  void leftInMenu(QComboBox* sender);
  void rightInMenu(QComboBox* sender);

  uint32_t currentInputAudioDeviceID() const noexcept { return currentInputAudioDeviceID_; }
  QComboBox* leftInMenu() const { return leftInMenu_; }
  void setLeftInMenu(QComboBox* menu);
  QComboBox* rightInMenu() const { return rightInMenu_; }
  void setRightInMenu(QComboBox* menu);
  QLabel* leftInName() const { return leftInName_; }
  void setLeftInName(QLabel* l) { leftInName_ = l; }
  QLabel* rightInName() const { return rightInName_; }
  void setRightInName(QLabel* l) { rightInName_ = l; }

protected:
  ~XAudioInputGUI() override = default;

private:
  void choose(QComboBox* menu, QLabel* name, uint32_t sourceChannel);

  uint32_t currentInputAudioDeviceID_ = 0;
  QPointer<QComboBox> leftInMenu_, rightInMenu_;
  QPointer<QLabel> leftInName_, rightInName_;
};

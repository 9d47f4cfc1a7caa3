#pragma once
// The routing view of an output bus: two menus choose the device output
// channels the bus's left and right channels play on ("None", a separator,
// then the output device's channels), with the choice shown beside each.
// It follows the bus's redirect and reset messages and the driver's device.
//
// Main thread only. The bus is held weakly.

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <cstdint>

#include "ui/editor/XAudioGeneratorGUI.h"

class XAudioOutputManager;

class XAudioOutputManagerGUI : public XAudioGeneratorGUI {
public:
  XAudioOutputManagerGUI() = default;

  // Makes the menus and names in `parent`, then awakeFromNib.
  void buildControls(QWidget* parent);

  bool checkAudioGeneratorClass(const CfObject* object) const override;
  // The inherited binding; then the menus, rebuilt when the device changed,
  // select from the bus now bound.
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  // Lists the device's channels again only when the output device changed.
  void rebuildPopupMenus();
  void populatePopupMenu();
  // Selects both menus and names from the bus, keeping the items.
  void updatePopupMenus();
  void leftMenu(QComboBox* sender);
  void rightMenu(QComboBox* sender);
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  Ref<XAudioOutputManager> audioOutputManager() const;
  uint32_t currentAudioDeviceID() const noexcept { return currentAudioDeviceID_; }
  QComboBox* leftMenu() const { return leftMenu_; }
  void setLeftMenu(QComboBox* menu);
  QComboBox* rightMenu() const { return rightMenu_; }
  void setRightMenu(QComboBox* menu);
  QLabel* leftName() const { return leftName_; }
  void setLeftName(QLabel* l) { leftName_ = l; }
  QLabel* rightName() const { return rightName_; }
  void setRightName(QLabel* l) { rightName_ = l; }

protected:
  ~XAudioOutputManagerGUI() override = default;

private:
  void choose(QComboBox* menu, QLabel* name, uint32_t side);
  void connectMenu(QComboBox* menu, void (XAudioOutputManagerGUI::*action)(QComboBox*));

  uint32_t currentAudioDeviceID_ = 0;
  QPointer<QComboBox> leftMenu_, rightMenu_;
  QPointer<QLabel> leftName_, rightName_;
};

#pragma once
// The control of one effect slot: its title, the menu that chooses the
// slot's built-in effect ("None" empties it) and, as any source's GUI, the
// strip controls its outlets connect. The slot is held weakly. Main thread
// only.

#include <QPointer>
#include <string>

#include "ui/editor/XAudioGeneratorGUI.h"

class QComboBox;
class QLabel;
class QWidget;
class XAudioEffectControl;

class XAudioEffectControlGUI : public XAudioGeneratorGUI {
public:
  XAudioEffectControlGUI() = default;

  // Only effect slots.
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  // Connects (null disconnects) and shows the slot's effect in the menu.
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  Ref<XAudioEffectControl> audioEffectControl() const;

  // "None", then the built-in effects by ID.
  void populateChooseEfxMenu();
  void setAudioEffectControlGUITitle(const std::string& title);
  const std::string& audioEffectControlGUITitle() const { return title_; }
  // The menu's action: loads the chosen effect into the slot.
  void chooseEfxMenu(QComboBox* sender);

  QComboBox* chooseEfxMenu() const { return chooseEfxMenu_; }
  void setChooseEfxMenu(QComboBox* menu);
  QLabel* titleField() const { return titleField_; }
  void setTitleField(QLabel* field);

  // The title over the menu, as one panel (the GUI stays the caller's).
  QWidget* makeSlotView(QWidget* parent);

protected:
  ~XAudioEffectControlGUI() override = default;

private:
  void syncChooseEfxMenu();

  std::string title_;
  QPointer<QComboBox> chooseEfxMenu_;
  QPointer<QLabel> titleField_;
};

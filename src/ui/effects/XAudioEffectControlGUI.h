#pragma once
// The control of one effect slot: the effect's name, the choose-effect menu
// (built-in effects and the installed plug-ins by maker), the instrument
// button, on/off and edit buttons, the preset row (previous, next, copy,
// paste, compare, and the factory, system and user preset menus with load
// and save) and the MIDI options sheet. It only reads the slot and sends the
// user's choices to the slot or its effect, and follows the slot's and the
// effect's messages. Every outlet may be absent; the control then skips what
// concerns it. The slot is held weakly.
//
// Main thread only.

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "platform/corefoundation/CfURL.h"
#include "ui/editor/XAudioGeneratorGUI.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;
class XAudioEffect;
class XAudioEffectControl;
class XAudioEffectControlMIDIOptions;
class XButton;
class XMIDIPortController;
class XToggleButton;
struct XAUPresetNode;

class XAudioEffectControlGUI : public XAudioGeneratorGUI {
public:
  XAudioEffectControlGUI();

  // Only effect slots.
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  // Binds (null unbinds), joins the slot's current effect, binds the MIDI
  // port; the choose-effect menu is filled again when next opened.
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  Ref<XAudioEffectControl> audioEffectControl() const;
  bool allowRealTimeFXs() const;
  void awakeFromNib() override;

  void syncGUIsToAudioGenerator() override;
  // Names and button states from the slot.
  void syncGUIsToAudioEffectControl();
  virtual void syncGUIsToAudioEffect() {}
  void syncMIDIToAudioEffect();

  // The choose-effect menu, filled first when a binding or the slot's
  // real-time flag changed since it was last filled.
  QMenu* chooseEfxMenu();
  // Fills the choose-effect menu now.
  void populateChooseEfxMenu();
  void populateAUEfxMenu(QAction* item);
  void addChooseEfxMenuItem(int32_t tag, const QString& title);
  void populatePresetMenus();
  // True when at least one preset item was added somewhere below.
  bool populatePresetMenu(QMenu* menu, const XAUPresetNode* tree);

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // ---- Actions ----
  void chooseEfxButton(QObject* sender);
  void chooseInstButton(QObject* sender);
  void loadInstrument(QObject* sender);
  using XAudioGeneratorGUI::onOffButton;
  void onOffButton(XButton* sender) override;
  void editEfxButton(XButton* sender);
  void prevPreset();
  void nextPreset();
  void copyPreset();
  void pastePreset();
  void comparePreset();
  void loadPreset();
  void saveAsPreset();
  void choosePresetMenu(QObject* sender);
  void chooseInternalPresetMenu(QObject* sender);
  void midiButton();

  // ---- Properties ----
  void setAudioEffectControlGUITitle(const std::string& title);
  const std::string& audioEffectControlGUITitle() const { return title_; }
  const std::string& efxName() const { return efxName_; }
  // The plug-in's own name while the slot holds a plug-in, else empty.
  QString chosenPlugInName() const;
  bool dynamicEditFxButtonTitle() const { return dynamicEditFxButtonTitle_; }
  void setDynamicEditFxButtonTitle(bool v) { dynamicEditFxButtonTitle_ = v; }
  bool mustShowEditEfxWindow() const { return mustShowEditEfxWindow_; }
  void setMustShowEditEfxWindow(bool v) { mustShowEditEfxWindow_ = v; }
  const std::vector<Ref<CfURL>>& presetFiles() const { return presetFiles_; }
  XAudioEffectControlMIDIOptions* midiOptionsWindowController() const { return midiOptions_.get(); }
  XMIDIPortController* midiPortController() const { return midiPortController_.get(); }
  // The tag of the choose-effect item shown as chosen.
  int32_t selectedChooseEfxTag() const { return selectedTag_; }

  // ---- Outlets (held weakly; setting one connects its action) ----
  QLabel* efxTitle() const { return efxTitle_; }
  void setEfxTitle(QLabel* field) { efxTitle_ = field; }
  QLabel* titleField() const { return titleField_; }
  void setTitleField(QLabel* field);
  XToggleButton* editEfxButton() const { return editEfxButton_; }
  void setEditEfxButton(XToggleButton* b);
  // A pull-down button: its menu is the choose-effect menu, its title the
  // chosen item's.
  QPushButton* chooseEfxButton() const { return chooseEfxButton_; }
  void setChooseEfxButton(QPushButton* b);
  XButton* chooseInstButton() const { return chooseInstButton_; }
  void setChooseInstButton(XButton* b);
  XButton* prevPresetButton() const { return prevPreset_; }
  XButton* nextPresetButton() const { return nextPreset_; }
  XButton* presetCopyButton() const { return presetCopy_; }
  XButton* presetPasteButton() const { return presetPaste_; }
  XToggleButton* presetCompareButton() const { return presetCompare_; }
  XButton* midiButtonOutlet() const { return midiButton_; }
  void setPresetButtons(XButton* prev, XButton* next, XButton* copy, XButton* paste, XToggleButton* compare);
  void setMidiButton(XButton* b);
  QWidget* midiOptionsHostWindow() const { return midiOptionsHostWindow_; }
  void setMidiOptionsHostWindow(QWidget* w) { midiOptionsHostWindow_ = w; }
  // The presets menu: load, save, the last separator and the three groups.
  QPushButton* presetsButton() const { return presetsButton_; }
  void setPresetsButton(QPushButton* b);
  QAction* factoryPresets() const { return factoryPresets_; }
  QAction* systemPresets() const { return systemPresets_; }
  QAction* userPresets() const { return userPresets_; }
  QAction* lastSeparatorItem() const { return lastSeparatorItem_; }
  QLabel* currentPresetName() const { return currentPresetName_; }
  void setCurrentPresetName(QLabel* field) { currentPresetName_ = field; }

  // The whole control in one panel (the GUI stays the caller's): title,
  // effect name, choose-effect menu, instrument, on/off, edit, MIDI and the
  // preset row. Ends with awakeFromNib.
  QWidget* makeSlotView(QWidget* parent, bool withInstrumentButton = false);

protected:
  ~XAudioEffectControlGUI() override;

private:
  void selectChooseEfxTag(int32_t tag);
  // The title of the menu's item with this tag; null when it has none.
  QString chooseEfxItemTitle(int32_t tag) const;
  void checkChosenEfxItem();
  static void showGroup(QAction* group, bool show);
  Ref<XAudioEffect> currentEffect() const;

  std::string title_ = "Efx";
  std::string efxName_;
  bool dynamicEditFxButtonTitle_ = false;
  bool mustShowEditEfxWindow_ = false;
  int32_t selectedTag_ = 0;
  bool chooseEfxMenuFilled_ = false;
  std::vector<Ref<CfURL>> presetFiles_;
  std::unique_ptr<XAudioEffectControlMIDIOptions> midiOptions_;
  std::unique_ptr<XMIDIPortController> midiPortController_;
  WeakRef<XAudioEffect> joinedEffect_;

  QPointer<QLabel> efxTitle_, titleField_, currentPresetName_;
  QPointer<XToggleButton> editEfxButton_, presetCompare_;
  QPointer<QPushButton> chooseEfxButton_, presetsButton_;
  QPointer<QMenu> chooseEfxMenu_, presetsMenu_;
  QPointer<XButton> chooseInstButton_, prevPreset_, nextPreset_, presetCopy_, presetPaste_, midiButton_;
  QPointer<QWidget> midiOptionsHostWindow_;
  QPointer<QAction> factoryPresets_, systemPresets_, userPresets_, lastSeparatorItem_;
};

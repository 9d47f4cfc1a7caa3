#pragma once
// The header bar of an insert table: the chain's file menu (load and save a
// chain preset), its function menu (copy, paste and reset the chain), the
// add-slot button, a commands menu and the chain's on/off switch. It is a
// receiver of the chain, so the table behind it (its delegate) hears the
// chain's announcements.
//
// Main thread only. The chain is held weakly.

#include <QPointer>

#include "ui/editor/XAudioGeneratorGUI.h"

class QAction;
#include <QMenu>
class QWidget;
class XAudioSendsManager;
#include "ui/controls/XButton.h"

class XAudioSendsManagerGUI : public XAudioGeneratorGUI {
public:
  XAudioSendsManagerGUI() = default;

  bool checkAudioGeneratorClass(const CfObject* object) const override;
  Ref<XAudioSendsManager> audioSendsManager() const;

  // The bar with its buttons and menus; ends with awakeFromNib.
  QWidget* makeHeaderView(QWidget* parent);
  QWidget* view() const { return view_; }

  void syncGUIsToAudioGenerator() override;
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // ---- Actions ----
  void fxLoadChainPreset();
  void fxSaveChainPreset();
  void fxCopyChainPreset();
  void fxPasteChainPreset();
  void fxResetChainPreset();
  void fxAddSlotButton(XButton* sender);
  // Switches the chain itself, with the undo name "Fx ON/OFF".
  void fxOnOffButton(XButton* sender);
  void fxFileButton(XButton*) { popUp(fxFileMenu_, fxFileButton_); }
  void fxFuncButton(XButton*) { popUp(fxFuncMenu_, fxFuncButton_); }
  void fxCommandsButton(XButton*) { popUp(fxCommandsMenu_, fxCommandsButton_); }

  // ---- Outlets ----
  XButton* fxFileButton() const { return fxFileButton_; }
  XButton* fxFuncButton() const { return fxFuncButton_; }
  XButton* fxAddSlotButton() const { return fxAddSlotButton_; }
  XButton* fxCommandsButton() const { return fxCommandsButton_; }
  QMenu* fxFileMenu() const { return fxFileMenu_; }
  QMenu* fxFuncMenu() const { return fxFuncMenu_; }
  QMenu* fxCommandsMenu() const { return fxCommandsMenu_; }
  QAction* fxCopyChainPreset() const { return fxCopyChainPreset_; }
  QAction* fxPasteChainPreset() const { return fxPasteChainPreset_; }

  // How a menu is popped up at its button; tests replace it to pick an item.
  using MenuRunner = std::function<void(QMenu* menu, QWidget* button)>;
  static void setMenuRunner(MenuRunner runner);

protected:
  ~XAudioSendsManagerGUI() override;

private:
  static void popUp(QMenu* menu, QWidget* button);

  QPointer<QWidget> view_;
  QPointer<XButton> fxFileButton_, fxFuncButton_, fxAddSlotButton_, fxCommandsButton_;
  QPointer<QMenu> fxFileMenu_, fxFuncMenu_, fxCommandsMenu_;
  QPointer<QAction> fxCopyChainPreset_, fxPasteChainPreset_;
};

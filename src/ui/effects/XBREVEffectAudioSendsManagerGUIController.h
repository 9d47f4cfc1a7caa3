#pragma once
// The editor of "8 FxSend Slots": the nested chain of the effect as an
// insert table of compact 32-point rows, with the upper table header and a
// commands menu, shown in the effect's floating window.
//
// Main thread only.

#include <QMenu>
#include <QPointer>
#include <memory>

#include "ui/effects/XAudioInsertFxViewsTableViewController.h"

class XAudioEffect;
class XButton;
class XTableHeader;

class XBREVEffectAudioSendsManagerGUIController : public XAudioInsertFxViewsTableViewController {
public:
  static constexpr const char kNibName[] = "XBREVEffectAudioSendsManagerGUIController";
  static constexpr int32_t kEffectID = 13;

  XBREVEffectAudioSendsManagerGUIController() = default;

  // The view of effect ID 13 in the effect view registry: the controller
  // bound to the effect's own chain.
  static void registerView();

  int heightOfRow() const override { return 32; }
  void commandsButton();

  QWidget* efxContainer() const { return efxContainer_; }
  QWidget* headerViewContainer() const { return headerViewContainer_; }
  QMenu* commandsMenu() const { return commandsMenu_; }
  XButton* commandsButtonOutlet() const { return commandsButton_; }

protected:
  ~XBREVEffectAudioSendsManagerGUIController() override;
  void viewDidLoad() override;

private:
  QPointer<QWidget> efxContainer_, headerViewContainer_;
  QPointer<QMenu> commandsMenu_;
  QPointer<XButton> commandsButton_;
  std::unique_ptr<XTableHeader> tableHeader_;
};

#pragma once
// The editor of the batch chain's plug-in slot: the slot's insert chain of
// 8 slots as compact 32-point rows with the upper header and a commands
// menu, like the nested chain's editor, but without a control to remove or
// add a slot, so the chain's slot count stays fixed. The table follows the chain's
// own messages.
//
// Main thread only.

#include <QLabel>

#include "ui/effects/XBREVEffectAudioSendsManagerGUIController.h"

class XBatchProcessortAudioSendsManagerGUIController : public XBREVEffectAudioSendsManagerGUIController {
public:
  static constexpr const char kNibName[] = "XBatchProcessortAudioSendsManagerGUIController";

  XBatchProcessortAudioSendsManagerGUIController();

  bool canRemoveFxItem() const override { return false; }
  void syncGUIToBatchProcessor() {}
  QLabel* titleText() const { return titleText_; }

protected:
  ~XBatchProcessortAudioSendsManagerGUIController() override;
  void viewDidLoad() override;

private:
  QPointer<QLabel> titleText_;
};

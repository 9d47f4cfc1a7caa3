#pragma once
// The region tab of the CD layout's information panel: the data fields of
// the current region above the insert-effect table of one region player,
// with a commands button whose menu copies, pastes, resets, loads and saves
// the whole chain. The panel keeps one of these per region; bound to a
// layout it follows the layout's current region itself.
//
// Main thread only. The player and the layout are held weakly.

#include <QMenu>
#include <QPointer>

#include "ui/controls/XButton.h"
#include "ui/effects/XAudioInsertFxViewsTableViewController.h"

class XAudioCDLayout;
class XAudioCDLayoutGUI;
class XAudioCDRegionInfoGUI;
class XAudioFileRegionWAHDEnvPlayer;

class XAudioCDLayoutRegionInfoView : public XAudioInsertFxViewsTableViewController {
public:
  static constexpr const char kNibName[] = "XAudioCDLayoutRegionInfoView";

  XAudioCDLayoutRegionInfoView();

  // Nil: the view of an empty layout. The previous player's plug-in windows
  // close, the new one's that were open reopen.
  void setAudioFileRegionPlayer(const Ref<XAudioFileRegionWAHDEnvPlayer>& player);
  Ref<XAudioFileRegionWAHDEnvPlayer> audioFileRegionPlayer() const;
  // Gives the layout to the fields and follows its current region.
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  Ref<XAudioCDLayout> audioCDLayout() const;
  XAudioCDRegionInfoGUI* audioCDRegionInfoGUI() const { return audioCDRegionInfoGUI_.get(); }
  XAudioCDLayoutGUI* audioCDLayoutGUI() const { return audioCDLayoutGUI_.get(); }

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  int heightOfRow() const override { return 32; }

  // ---- Chain commands ----
  QMenu* commandsMenu() const { return commandsMenu_; }
  XButton* commandsButton() const { return commandsButton_; }
  void commandsButtonPressed();
  void copyFxChain();
  void pasteFxChain();
  void resetFxChain();
  void loadFxChain();
  void saveFxChain();

  // The background areas.
  QWidget* fullViewContainer() const { return fullViewContainer_; }
  QWidget* cdTextsContainer() const { return cdTextsContainer_; }
  QWidget* efxContainer() const { return efxContainer_; }
  QWidget* headerViewContainer() const { return headerViewContainer_; }

protected:
  ~XAudioCDLayoutRegionInfoView() override;
  void viewDidLoad() override;

private:
  void buildFields(QWidget* parent);
  void buildCommands(QWidget* parent);

  Ref<XAudioCDRegionInfoGUI> audioCDRegionInfoGUI_;
  Ref<XAudioCDLayoutGUI> audioCDLayoutGUI_;
  WeakRef<XAudioFileRegionWAHDEnvPlayer> player_;
  WeakRef<XAudioCDLayout> layout_;
  QPointer<QWidget> fullViewContainer_, cdTextsContainer_, efxContainer_, headerViewContainer_;
  QPointer<QMenu> commandsMenu_;
  QPointer<XButton> commandsButton_;
};

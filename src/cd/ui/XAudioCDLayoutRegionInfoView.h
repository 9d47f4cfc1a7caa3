#pragma once
// The region tab of the CD layout's information pane: one region player's
// insert chain and region fields.
//
// Main thread only.

#include "ui/effects/XAudioInsertFxViewsTableViewController.h"

class XAudioCDLayout;
class XAudioCDRegionInfoGUI;
class XAudioFileRegionWAHDEnvPlayer;

class XAudioCDLayoutRegionInfoView : public XAudioInsertFxViewsTableViewController {
public:
  XAudioCDLayoutRegionInfoView();
  // Nil: the view of an empty layout.
  void setAudioFileRegionPlayer(const Ref<XAudioFileRegionWAHDEnvPlayer>& player);
  Ref<XAudioFileRegionWAHDEnvPlayer> audioFileRegionPlayer() const;
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  XAudioCDRegionInfoGUI* audioCDRegionInfoGUI() const;

protected:
  ~XAudioCDLayoutRegionInfoView() override;

private:
  Ref<XAudioFileRegionWAHDEnvPlayer> player_;
};

#include "cd/ui/XAudioCDLayoutRegionInfoView.h"

#include "cd/layout/XAudioCDLayout.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"

XAudioCDLayoutRegionInfoView::XAudioCDLayoutRegionInfoView() = default;

XAudioCDLayoutRegionInfoView::~XAudioCDLayoutRegionInfoView() = default;

void XAudioCDLayoutRegionInfoView::setAudioFileRegionPlayer(const Ref<XAudioFileRegionWAHDEnvPlayer>& player) {
  player_ = player;
}

Ref<XAudioFileRegionWAHDEnvPlayer> XAudioCDLayoutRegionInfoView::audioFileRegionPlayer() const { return player_; }

void XAudioCDLayoutRegionInfoView::setAudioCDLayout(const Ref<XAudioCDLayout>&) {}

XAudioCDRegionInfoGUI* XAudioCDLayoutRegionInfoView::audioCDRegionInfoGUI() const { return nullptr; }

#pragma once
// The marker menus of the CD layout's waveforms: the base's playback and
// generic marker menus, and one menu shared by CD-track start and pause
// markers (lock or unlock the pause, switch the pregap mode, delete the
// track, show its information, move the playback position to it).

#include <memory>

#include "ui/waveform/XAudioTransportWaveformMarkerMenusKeeper.h"

class XAudioCDLayout;
class XAudioCDTrack;
class XAudioCDLayoutGUI;

class XAudioCDLayoutWaveformMarkerMenusKeeper : public XAudioTransportWaveformMarkerMenusKeeper {
public:
  XAudioCDLayoutWaveformMarkerMenusKeeper();
  XAudioCDLayout* audioCDLayout() const;
  XAudioCDLayoutGUI* audioCDLayoutGUI() const { return audioCDLayoutGUI_.get(); }
  QMenu* cdTrackStartMarkerMenu() const { return cdTrackStartMarkerMenu_.get(); }
  void setAudioTransportUser(const Ref<XAudioTransportUser>& source) override;
  QMenu* markerMenuByMarkerType(int32_t type) const override;
  bool validateMenuItem(QAction* item) override;
  void performMenuAction(QAction* item) override;
  void deleteAllGenericMarkers(QAction* sender) override;

  void lockUnlockCDTrack(QAction* sender);
  void pregapModeToAUTO(QAction* sender);
  void deleteCDTrack(QAction* sender);
  void showCDTrackInfo(QAction* sender);
  void playbackToCDTrack(QAction* sender);

protected:
  ~XAudioCDLayoutWaveformMarkerMenusKeeper() override;

private:
  // The track of the sender's marker ID and its index; null when none.
  Ref<XAudioCDTrack> trackOfSender(const QAction* sender, int64_t* index) const;

  Ref<XAudioCDLayoutGUI> audioCDLayoutGUI_;
  std::unique_ptr<QMenu> cdTrackStartMarkerMenu_;
};

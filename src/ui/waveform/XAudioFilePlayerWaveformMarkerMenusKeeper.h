#pragma once
// The marker menus of a file player's waveform: the transport keeper's
// commands, plus deleting all generic markers (through the editor's player
// commands, with undo) and cutting the audio before or after the cursor.

#include "ui/waveform/XAudioTransportWaveformMarkerMenusKeeper.h"

class XAudioFilePlayer;
class XAudioFilePlayerGUI;

class XAudioFilePlayerWaveformMarkerMenusKeeper : public XAudioTransportWaveformMarkerMenusKeeper {
public:
  XAudioFilePlayerWaveformMarkerMenusKeeper();

  XAudioFilePlayerGUI* audioFilePlayerGUI() const { return audioFilePlayerGUI_.get(); }
  XAudioFilePlayer* audioFilePlayer() const;
  void setAudioTransportUser(const Ref<XAudioTransportUser>& source) override;

  void deleteAllGenericMarkers(QAction* sender) override;
  void cutBeforePlaybackMarker(QAction* sender) override;
  void cutAfterPlaybackMarker(QAction* sender) override;

protected:
  ~XAudioFilePlayerWaveformMarkerMenusKeeper() override;

private:
  Ref<XAudioFilePlayerGUI> audioFilePlayerGUI_;
};

#pragma once
// The marker menus of the cut editor's waveform: the playback and generic
// marker menus of the base only; deleting all generic markers goes to the
// layout.

#include "ui/waveform/XAudioTransportWaveformMarkerMenusKeeper.h"

class XAudioCDLayout;
class XAudioCDLayoutGUI;

class XCutEditorWaveformMarkerMenusKeeper : public XAudioTransportWaveformMarkerMenusKeeper {
public:
  XCutEditorWaveformMarkerMenusKeeper();
  XAudioCDLayout* audioCDLayout() const;
  XAudioCDLayoutGUI* audioCDLayoutGUI() const { return audioCDLayoutGUI_.get(); }
  void setAudioTransportUser(const Ref<XAudioTransportUser>& source) override;
  void deleteAllGenericMarkers(QAction* sender) override;

protected:
  ~XCutEditorWaveformMarkerMenusKeeper() override;

private:
  Ref<XAudioCDLayoutGUI> audioCDLayoutGUI_;
};

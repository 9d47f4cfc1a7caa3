#pragma once
// The cut editor's waveform: the CD layout's controller without CD-track
// markers, with the base marker menus only and no region menu.

#include "cd/ui/XAudioCDWaveformViewController.h"

class XCutEditorWaveformViewController : public XAudioCDWaveformViewController {
public:
  void viewDidLoad() override;
  Ref<XAudioTransportWaveformMarkerMenusKeeper> allocMarkerMenusKeeper() override;
  Ref<XAudioCDRegionViewController> allocAudioCDRegionViewController() override;
};

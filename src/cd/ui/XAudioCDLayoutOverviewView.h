#pragma once
// The upper pane of the CD layout's waveforms: the editor's overview strip
// with the lens, showing the whole layout through the overview controller.

#include "ui/editor/XAudioFileEditorOverview.h"

class XAudioCDWaveformOverviewViewController;

class XAudioCDLayoutOverviewView : public XAudioFileEditorOverview {
public:
  Ref<XWaveformViewController> allocWaveformView() override;
  // The overview never scrolls: no scroll bar.
  void viewDidLoad() override;
  XAudioCDWaveformOverviewViewController* audioCDWaveformOverviewViewController() const;
};

#pragma once
// The cut editor's waveform pane: the CD layout's lower pane with the cut
// editor's waveform controller.

#include "cd/ui/XAudioCDLayoutWaveformView.h"

class XCutEditorWaveformViewController;

class XCutEditorWaveformView : public XAudioCDLayoutWaveformView {
public:
  Ref<XWaveformViewController> allocWaveformView() override;
  XCutEditorWaveformViewController* cutEditorWaveformViewController() const;
};

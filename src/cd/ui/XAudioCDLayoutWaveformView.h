#pragma once
// The lower pane of the CD layout's waveforms: the editor's scrolling pane
// with a CD layout waveform controller.

#include "ui/editor/XAudioFIleEditorWaveformView.h"

class XAudioCDWaveformViewController;

class XAudioCDLayoutWaveformView : public XAudioFIleEditorWaveformView {
public:
  Ref<XWaveformViewController> allocWaveformView() override;
  XAudioCDWaveformViewController* audioCDWaveformViewController() const;
  void syncFrameWidthToAudioCDLayoutLength();
};

#pragma once
// One loop point of the loop tool at one frame per pixel.

#include "ui/editor/XAudioFIleEditorWaveformView.h"

class XWaveformLoopToolViewController;

class XAudioFIleEditorWaveformLoopToolView : public XAudioFIleEditorWaveformView {
public:
  Ref<XWaveformViewController> allocWaveformView() override;
  XWaveformLoopToolViewController* waveformLoopToolViewController() const;

protected:
  ~XAudioFIleEditorWaveformLoopToolView() override = default;
};

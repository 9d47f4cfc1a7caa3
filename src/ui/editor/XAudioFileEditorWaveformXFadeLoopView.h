#pragma once
// The cross-fade loop pane: the loop's seam with the fade's pads, zooms centred on the loop end.

#include "ui/editor/XAudioFIleEditorWaveformView.h"

class XWaveformXFadeLoopViewController;
class XOneStageEnvController;

class XAudioFileEditorWaveformXFadeLoopView : public XAudioFIleEditorWaveformView {
public:
  Ref<XWaveformViewController> allocWaveformView() override;
  // The controller when it is of this class, else null.
  XWaveformXFadeLoopViewController* waveformXFadeLoopViewController() const;
  // Hands the envelope's owner to the controller's envelope strip.
  void setEnvelopeController(XOneStageEnvController* controller);

protected:
  ~XAudioFileEditorWaveformXFadeLoopView() override = default;
};

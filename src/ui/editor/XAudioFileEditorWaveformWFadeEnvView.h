#pragma once
// The waveform pane with a one-stage fade's pads laid over it.

#include "ui/editor/XAudioFIleEditorWaveformView.h"

class XWaveformWFadeEnvViewController;
class XOneStageEnvController;

class XAudioFileEditorWaveformWFadeEnvView : public XAudioFIleEditorWaveformView {
public:
  Ref<XWaveformViewController> allocWaveformView() override;
  // The controller when it is of this class, else null.
  XWaveformWFadeEnvViewController* waveformWFadeEnvViewController() const;
  // Hands the envelope's owner to the controller's envelope strip.
  void setEnvelopeController(XOneStageEnvController* controller);

protected:
  ~XAudioFileEditorWaveformWFadeEnvView() override = default;
};

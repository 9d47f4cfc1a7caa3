#pragma once
// The waveform pane with the attack-hold-decay envelope's pads laid over it.

#include "ui/editor/XAudioFIleEditorWaveformView.h"

class XWaveformWAHDEnvViewController;
class XAHDEnvController;

class XAudioFileEditorWaveformWAHDEnvView : public XAudioFIleEditorWaveformView {
public:
  Ref<XWaveformViewController> allocWaveformView() override;
  // The controller when it is of this class, else null.
  XWaveformWAHDEnvViewController* waveformWAHDEnvViewController() const;
  // Hands the envelope's owner to the controller's envelope strip.
  void setEnvelopeController(XAHDEnvController* controller);

protected:
  ~XAudioFileEditorWaveformWAHDEnvView() override = default;
};

#pragma once
// The fade envelope's control set laid over a waveform pane.

#include "ui/editor/XAudioGeneratorEnvelopeGUI.h"

class XAudioGeneratorWithFadeEnvGUI : public XAudioGeneratorEnvelopeGUI {
public:
  XAudioGeneratorWithFadeEnvGUI() = default;

protected:
  ~XAudioGeneratorWithFadeEnvGUI() override = default;
};

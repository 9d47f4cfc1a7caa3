#pragma once
// The attack, hold and decay envelope's control set laid over a waveform pane.

#include "ui/editor/XAudioGeneratorEnvelopeGUI.h"

class XAudioGeneratorWithAHDEnvGUI : public XAudioGeneratorEnvelopeGUI {
public:
  XAudioGeneratorWithAHDEnvGUI() = default;

protected:
  ~XAudioGeneratorWithAHDEnvGUI() override = default;
};

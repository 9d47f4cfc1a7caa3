#pragma once
// The waveform of the fade sheets, with the fade envelope's controls laid
// over; they follow the envelope and the loop.

#include "ui/waveform/XWaveformEnvViewController.h"

class XAudioGeneratorWithFadeEnvGUI;

class XWaveformWFadeEnvViewController : public XWaveformEnvViewController {
public:
  XWaveformWFadeEnvViewController();
  XAudioGeneratorWithFadeEnvGUI* audioGeneratorWithFadeEnvGUI() const;
};

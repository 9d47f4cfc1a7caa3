#pragma once
// The waveform of the attack-hold-decay envelope sheet, with its controls laid over.

#include "ui/waveform/XWaveformEnvViewController.h"

class XAudioGeneratorWithAHDEnvGUI;

class XWaveformWAHDEnvViewController : public XWaveformEnvViewController {
public:
  XWaveformWAHDEnvViewController();
  XAudioGeneratorWithAHDEnvGUI* audioGeneratorWithAHDEnvGUI() const;
};

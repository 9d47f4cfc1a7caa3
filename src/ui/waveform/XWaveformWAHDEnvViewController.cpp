/*
 * Sets up the envelope waveform controller with an attack-hold-decay GUI.
 */
#include "ui/waveform/XWaveformWAHDEnvViewController.h"

#include "ui/editor/XAudioGeneratorWithAHDEnvGUI.h"

XWaveformWAHDEnvViewController::XWaveformWAHDEnvViewController()
    : XWaveformEnvViewController(makeRef<XAudioGeneratorWithAHDEnvGUI>(), false) {}

// The static cast relies on the constructor having passed a GUI of this type.
XAudioGeneratorWithAHDEnvGUI* XWaveformWAHDEnvViewController::audioGeneratorWithAHDEnvGUI() const {
  return static_cast<XAudioGeneratorWithAHDEnvGUI*>(envelopeGUI());
}

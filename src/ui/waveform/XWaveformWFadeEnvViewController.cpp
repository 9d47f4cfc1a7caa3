/*
 * Sets up the envelope waveform controller with a fade envelope GUI.
 */
#include "ui/waveform/XWaveformWFadeEnvViewController.h"

#include "ui/editor/XAudioGeneratorWithFadeEnvGUI.h"

XWaveformWFadeEnvViewController::XWaveformWFadeEnvViewController()
    : XWaveformEnvViewController(makeRef<XAudioGeneratorWithFadeEnvGUI>(), true) {}

// The static cast relies on the constructor having passed a GUI of this type.
XAudioGeneratorWithFadeEnvGUI* XWaveformWFadeEnvViewController::audioGeneratorWithFadeEnvGUI() const {
  return static_cast<XAudioGeneratorWithFadeEnvGUI*>(envelopeGUI());
}

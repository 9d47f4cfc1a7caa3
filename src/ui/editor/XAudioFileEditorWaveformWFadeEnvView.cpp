/*
 * Swaps the base pane's waveform controller for the fade one by overriding allocWaveformView(),
 * then reaches it again through a checked cast.
 */
#include "ui/editor/XAudioFileEditorWaveformWFadeEnvView.h"

#include "ui/editor/XAudioGeneratorWithFadeEnvGUI.h"
#include "ui/waveform/XAudioFileWaveformWFadeEnvView.h"
#include "ui/waveform/XWaveformWFadeEnvViewController.h"

Ref<XWaveformViewController> XAudioFileEditorWaveformWFadeEnvView::allocWaveformView() {
  Ref<XWaveformWFadeEnvViewController> c = makeRef<XWaveformWFadeEnvViewController>();
  c->loadView(new XAudioFileWaveformWFadeEnvView);
  return c;
}

XWaveformWFadeEnvViewController* XAudioFileEditorWaveformWFadeEnvView::waveformWFadeEnvViewController() const {
  return dynamic_cast<XWaveformWFadeEnvViewController*>(waveformView());
}

// Does nothing while there is no waveform controller or it is of another class, so a fade envelope
// set too early is not remembered.
void XAudioFileEditorWaveformWFadeEnvView::setEnvelopeController(XOneStageEnvController* controller) {
  if (XWaveformWFadeEnvViewController* c = waveformWFadeEnvViewController())
    c->audioGeneratorWithFadeEnvGUI()->setEnvelopeController(controller);
}

/*
 * Swaps the base pane's waveform controller for the cross-fade loop one by overriding
 * allocWaveformView(), then reaches it again through a checked cast.
 */
#include "ui/editor/XAudioFileEditorWaveformXFadeLoopView.h"

#include "ui/editor/XAudioGeneratorWithFadeEnvGUI.h"
#include "ui/waveform/XAudioFileWaveformXFadeLoopingView.h"
#include "ui/waveform/XWaveformXFadeLoopViewController.h"

Ref<XWaveformViewController> XAudioFileEditorWaveformXFadeLoopView::allocWaveformView() {
  Ref<XWaveformXFadeLoopViewController> c = makeRef<XWaveformXFadeLoopViewController>();
  c->loadView(new XAudioFileWaveformXFadeLoopingView);
  return c;
}

XWaveformXFadeLoopViewController* XAudioFileEditorWaveformXFadeLoopView::waveformXFadeLoopViewController() const {
  return dynamic_cast<XWaveformXFadeLoopViewController*>(waveformView());
}

// Does nothing while there is no waveform controller or it is of another class, so a fade envelope
// set too early is not remembered.
void XAudioFileEditorWaveformXFadeLoopView::setEnvelopeController(XOneStageEnvController* controller) {
  if (XWaveformXFadeLoopViewController* c = waveformXFadeLoopViewController())
    c->audioGeneratorWithFadeEnvGUI()->setEnvelopeController(controller);
}

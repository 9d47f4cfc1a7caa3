/*
 * Swaps the base pane's waveform controller for the envelope one by overriding
 * allocWaveformView(), then reaches it again through a checked cast.
 */
#include "ui/editor/XAudioFileEditorWaveformWAHDEnvView.h"

#include "ui/editor/XAudioGeneratorWithAHDEnvGUI.h"
#include "ui/waveform/XAudioFileWaveformWAHDEnvView.h"
#include "ui/waveform/XWaveformWAHDEnvViewController.h"

Ref<XWaveformViewController> XAudioFileEditorWaveformWAHDEnvView::allocWaveformView() {
  Ref<XWaveformWAHDEnvViewController> c = makeRef<XWaveformWAHDEnvViewController>();
  c->loadView(new XAudioFileWaveformWAHDEnvView);
  return c;
}

XWaveformWAHDEnvViewController* XAudioFileEditorWaveformWAHDEnvView::waveformWAHDEnvViewController() const {
  return dynamic_cast<XWaveformWAHDEnvViewController*>(waveformView());
}

// Does nothing while there is no waveform controller or it is of another class, so an envelope set
// too early is not remembered.
void XAudioFileEditorWaveformWAHDEnvView::setEnvelopeController(XAHDEnvController* controller) {
  if (XWaveformWAHDEnvViewController* c = waveformWAHDEnvViewController())
    c->audioGeneratorWithAHDEnvGUI()->setEnvelopeController(controller);
}

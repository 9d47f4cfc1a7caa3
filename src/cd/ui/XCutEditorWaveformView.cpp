/*
 * Supplies the pane with the cut editor's own waveform controller and hands it back under its
 * concrete type, or null when the current one is of another type.
 */
#include "cd/ui/XCutEditorWaveformView.h"

#include "cd/ui/XCutEditorWaveformViewController.h"

Ref<XWaveformViewController> XCutEditorWaveformView::allocWaveformView() {
  return XAudioCDWaveformViewController::make<XCutEditorWaveformViewController>();
}

XCutEditorWaveformViewController* XCutEditorWaveformView::cutEditorWaveformViewController() const {
  return dynamic_cast<XCutEditorWaveformViewController*>(waveformView());
}

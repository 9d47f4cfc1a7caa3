/*
 * Swaps in the loop tool's controller and view through the base's allocation hook; the rest is
 * inherited.
 */
#include "ui/editor/XAudioFIleEditorWaveformLoopToolView.h"

#include "ui/waveform/XWaveformLoopToolViewController.h"
#include "ui/waveform/XAudioFilePlayerWaveformLoopView.h"

Ref<XWaveformViewController> XAudioFIleEditorWaveformLoopToolView::allocWaveformView() {
  Ref<XWaveformLoopToolViewController> c = makeRef<XWaveformLoopToolViewController>();
  c->loadView(new XAudioFilePlayerWaveformLoopView);
  return c;
}

// The cast holds because the base fills its controller from allocWaveformView above.
XWaveformLoopToolViewController* XAudioFIleEditorWaveformLoopToolView::waveformLoopToolViewController() const {
  return static_cast<XWaveformLoopToolViewController*>(waveformView());
}

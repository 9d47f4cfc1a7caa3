/*
 * Adapts the inherited CD waveform through overrides: the base set-up runs first and the track
 * markers are switched off after it, while the two factories choose other marker menus and strip
 * the menu from the region controller.
 */
#include "cd/ui/XCutEditorWaveformViewController.h"

#include <QMenu>

#include "cd/ui/XAudioCDRegionViewController.h"
#include "cd/ui/XCutEditorWaveformMarkerMenusKeeper.h"

void XCutEditorWaveformViewController::viewDidLoad() {
  XAudioCDWaveformViewController::viewDidLoad();
  setUseCDTrackMarkers(false);
}

Ref<XAudioTransportWaveformMarkerMenusKeeper> XCutEditorWaveformViewController::allocMarkerMenusKeeper() {
  return makeRef<XCutEditorWaveformMarkerMenusKeeper>();
}

Ref<XAudioCDRegionViewController> XCutEditorWaveformViewController::allocAudioCDRegionViewController() {
  Ref<XAudioCDRegionViewController> c = XAudioCDWaveformViewController::allocAudioCDRegionViewController();
  // A null from the base factory is passed on as it is.
  if (c) c->setAudioCDRegionViewMenu(nullptr);
  return c;
}

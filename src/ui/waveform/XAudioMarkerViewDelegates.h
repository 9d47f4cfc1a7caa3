#pragma once
// What a marker view reports to its view controller, and what the view
// controller reports to its delegate (the waveform view controller). All x
// values are in window coordinates.

class XAudioMarkerViewController;
class XMarkerView;

class XAudioMarkerViewSubviewController {
public:
  virtual ~XAudioMarkerViewSubviewController() = default;
  virtual void markerViewStartMoveMarker(XMarkerView* view) = 0;
  // The pointer's x.
  virtual void markerViewMoveTo(XMarkerView* view, float x) = 0;
  virtual void markerViewMoveBy(XMarkerView* view, float dx) = 0;
  virtual void markerViewEndMoveMarker(XMarkerView* view) = 0;
};

class XAudioMarkerViewControllerDelegate {
public:
  virtual ~XAudioMarkerViewControllerDelegate() = default;
  virtual void markerViewControllerStartMoveMarker(XAudioMarkerViewController* vc) = 0;
  // The new left edge of the marker view.
  virtual void markerViewControllerMoveTo(XAudioMarkerViewController* vc, float x) = 0;
  virtual void markerViewControllerMoveBy(XAudioMarkerViewController* vc, float dx) = 0;
  virtual void markerViewControllerEndMoveMarker(XAudioMarkerViewController* vc) = 0;
};

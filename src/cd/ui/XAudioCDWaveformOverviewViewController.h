#pragma once
// The CD layout's overview: always the whole layout fitted into its width,
// no envelopes and no special cursors; clicks make a region current and
// place the playback position, drags move nothing, track markers stay put.

#include "cd/ui/XAudioCDWaveformViewController.h"

class XAudioCDWaveformOverviewViewController : public XAudioCDWaveformViewController {
public:
  void viewDidLoad() override;

  int32_t numOfFramesPerPixelIDToFitFrameWidth(float width) const;
  int32_t maxSuggestedNumOfFramesPerPixelID() const;
  void syncFrameWidthToAudioCDLayoutLength() override;
  void frameChanged() override;
  void containerFrameChanged(float width) override;
  void doEndEditing() override;

  void markerViewControllerStartMoveMarker(XAudioMarkerViewController* vc) override;
  void markerViewControllerMoveTo(XAudioMarkerViewController* vc, float x) override;
  void moveMarkerToFrame(XAudioMarkerViewController* vc, float x, uint64_t frame) override;
  std::optional<QCursor> waveformViewCurrentCursor(XWaveformView*, int32_t, uint64_t) override { return std::nullopt; }

  void waveformViewMouseDown(XWaveformView* view, double where, int32_t channelID, int32_t areaID,
                             uint64_t keyModifiers, int64_t clicksCount) override;
  // A press in the overview never becomes an edit: no drag is announced.
  void waveformViewMouseStartDrag(XWaveformView*, double, int32_t, int32_t, uint64_t) override {}
  void waveformViewMouseDragged(XWaveformView*, double, int32_t, int32_t, uint64_t) override {}
  void waveformViewMouseUp(XWaveformView* view, double where, int32_t channelID, int32_t areaID, uint64_t keyModifiers,
                           int64_t clicksCount) override;

private:
  bool isTrackMarkerView(const XAudioMarkerViewController* vc) const;
  bool fitting_ = false;
};

#pragma once
// One fixed pane of the loop tool: one end of the loop at one frame per
// pixel, moved by dragging the time ruler; no selections, no scrolling but
// its own.

#include "ui/waveform/XWaveformViewController.h"

class XWaveformLoopToolViewController : public XWaveformViewController {
public:
  // 1 the pane shows the loop start, 0 the loop end.
  int32_t loopViewID() const { return loopViewID_; }
  void setLoopViewID(int32_t id) { loopViewID_ = id; }

  int32_t numOfFramesPerPixelID() const override { return 1; }
  float numOfFramesPerPixel() const override { return 1.0f; }
  void setAudioTransportUser(const Ref<XAudioGenerator>& source) override;
  float moveMarker(XAudioMarkerViewController* vc, float x, bool scrollThere) override;
  void scrollByMarker(float) override {}
  void scrollToCenterFrame(uint64_t) override {}
  void scrollToFrame(uint64_t) override {}
  void syncLoopStartMarker(bool scroll) override;
  void syncLoopEndMarker(bool scroll) override;
  void updateSize();
  void waveformHRulerMouseDragged(XWaveformHRuler* ruler, QMouseEvent* e) override;
  void waveformViewMouseDown(XWaveformView* view, double where, int32_t channelID, int32_t areaID,
                             uint64_t keyModifiers, int64_t clicksCount) override;
  void waveformViewMouseStartDrag(XWaveformView*, double, int32_t, int32_t, uint64_t) override {}
  void waveformViewMouseDragged(XWaveformView*, double, int32_t, int32_t, uint64_t) override {}
  void waveformViewMouseUp(XWaveformView*, double, int32_t, int32_t, uint64_t, int64_t) override {}

private:
  int32_t loopViewID_ = 1;
};

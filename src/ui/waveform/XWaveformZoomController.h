#pragma once
// The zoom lens: a thin bar on which an orange rectangle marks the range the
// main waveform shows; a drag spans a new range (with Option it moves the
// range), a click centres it. The owner zooms the main waveform to from..to
// when a press ends with dragChangedZoom.

#include <QCursor>

#include "ui/waveform/XWaveformView.h"

class XWaveformZoomController : public XWaveformView {
public:
  explicit XWaveformZoomController(QWidget* parent = nullptr);

  uint64_t startFrame() const { return startFrame_; }
  float from() const { return from_; }
  float to() const { return to_; }
  bool dragChangedZoom() const { return dragChangedZoom_; }

  void setZoomFrom(float a, float b);
  void centerZoomOn(float x);
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;

  void mouseDownSelf(double where, int32_t channelID, int32_t areaID, uint64_t mods, int64_t clicks) override;
  void mouseDraggedSelf(double where, int32_t channelID, int32_t areaID, uint64_t mods) override;
  void mouseUpSelf(double where, int32_t channelID, int32_t areaID, uint64_t mods, int64_t clicks) override;

  // The lens cursor, drawn here, hot spot (14, 10).
  static QCursor lensCursor();

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  uint64_t sourceFrames() const;

  uint64_t startFrame_ = 0;
  float from_ = 0;
  float to_ = 0;
  bool dragChangedZoom_ = false;
};

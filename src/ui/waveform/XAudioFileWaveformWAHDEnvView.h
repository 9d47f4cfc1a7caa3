#pragma once
// The attack-hold-decay envelope waveform of a region: drawn like the fade
// view, and divided into a left strip (area 1), the middle (area 0) and a
// right strip (area 2), reported with every mouse event, each with the
// cursor its delegate chooses.

#include <QCursor>
#include <vector>

#include "ui/waveform/XAudioFilePlayerWaveformView.h"

class XAudioFileWaveformWAHDEnvView : public XAudioFilePlayerWaveformView {
public:
  explicit XAudioFileWaveformWAHDEnvView(QWidget* parent = nullptr);
  void audioFileWaveformWAHDEnvViewCommonInit();

  uint64_t trimSize() const;
  uint64_t areaIDSize(int32_t areaID) const;
  int32_t areaID(QPointF documentPoint) const override;
  // Asks the delegate for each area's cursor (areas 1, 0, 2).
  void resetCursorRects();
  void updateEnvelopeData() {}
  struct CursorRect {
    QRectF rect;  // document coordinates
    QCursor cursor;
  };
  const std::vector<CursorRect>& cursorRects() const { return cursorRects_; }

protected:
  void mouseMoveEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  std::vector<CursorRect> cursorRects_;
};

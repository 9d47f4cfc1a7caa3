#pragma once
// The waveform view that draws: the background plane with the selection
// highlighted per channel, the lane lines, and through drawWaveform the
// waveform itself (filled by subclasses). It keeps its own copy of the
// selection and redraws only the columns a new selection changes.

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <vector>

#include "audiofile/XAudioSelection.h"
#include "ui/waveform/XWaveformView.h"

class QPainter;
class XAudioFilePlayer;

class XWaveformContainerView : public XWaveformView {
public:
  explicit XWaveformContainerView(QWidget* parent = nullptr);
  ~XWaveformContainerView() override;

  const XAudioSelection& audioSelection() const { return *audioSelection_; }
  void setAudioSelection(const XAudioSelection& selection);

  bool drawAxesEnabled() const { return drawAxes_; }
  void setDrawAxes(bool v) { drawAxes_ = v; update(); }
  bool drawBackPlaneEnabled() const { return drawBackPlane_; }
  void setDrawBackPlane(bool v) { drawBackPlane_ = v; update(); }
  bool emphasizeWaveformColor() const { return emphasizeWaveformColor_; }
  void setEmphasizeWaveformColor(bool v);

  QColor waveformColor, waveformSelectedColor, backgroundColor, backgroundSelectedColor;
  QColor unprocessedWaveformColor, unprocessedWaveformSelColor, xAxisColor, ampEnvelopeColor;
  // The eight colours from the settings and their fixed defaults.
  void reloadWaveformColors();

  // The source when it is a file player.
  XAudioFilePlayer* audioFilePlayer() const;
  uint32_t numOfLanesChannels() const override;

  // Document rectangles, y up; only valid inside a paint.
  void drawRect(const QRectF& dirty);
  virtual void drawBackPlane(const QRectF& r);
  virtual void drawAxes(const QRectF& r);
  virtual void drawWaveform(const QRectF&) {}
  void drawWaveform(const QRectF& r, uint64_t from, uint64_t numOfPixels) { drawWaveform(r, from, numOfPixels, 0); }
  virtual void drawWaveform(const QRectF&, uint64_t, uint64_t, uint64_t) {}
  void rectsToDraw(const QRectF& r, QRectF* unselected1, QRectF* selected2, QRectF* unselected3) const;
  virtual void updateNumOfFramesPerPixel() {}

  // Painting helpers in document coordinates (y up), antialiasing off.
  void fillDocRect(const QRectF& r, const QColor& c);
  void fillPixel(double x, double row, const QColor& c);
  void strokeLine(double x1, double row1, double x2, double row2, const QColor& c);
  QPainter* painter() const { return painter_; }
  // Between these, fillPixel and strokeLine in the batch's colour collect
  // their rectangles and lines; endBatch draws them.
  void beginBatch(const QColor& c);
  void endBatch();

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  Ref<XAudioSelection> audioSelection_;
  bool drawAxes_ = true;
  bool drawBackPlane_ = true;
  bool emphasizeWaveformColor_ = false;
  uint64_t settingsObserver_ = 0;
  QPainter* painter_ = nullptr;
  bool batching_ = false;
  QColor batchColor_;
  std::vector<QRectF> batchRects_;
  std::vector<QLineF> batchLines_;
  std::vector<QRectF> batchDots_;
};

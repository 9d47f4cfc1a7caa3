#pragma once
// The time ruler above a waveform: ticks every pixelDistance points, a tall
// labelled tick every labelDistance ticks, labels asked of the delegate, and
// the cycle as a bar. It scrolls with the waveform: x is in document pixels.

#include <functional>
#include <optional>
#include <vector>

#include "audiofile/XAudioSelection.h"
#include "ui/waveform/XWaveformRuler.h"

class XWaveformHRulerDelegate;

class XWaveformHRuler : public XWaveformRuler {
public:
  explicit XWaveformHRuler(QWidget* parent = nullptr);

  int64_t pixelDistance = 10;
  int64_t labelDistance = 10;
  float tallLineHeight = 16;
  float shortLineHeight = 5;

  bool timeRulerMustDrawCycle() const { return mustDrawCycle_; }
  void setTimeRulerMustDrawCycle(bool v) {
    mustDrawCycle_ = v;
    update();
  }
  const XAudioSelection* cycle() const { return cycle_.get(); }
  void setCycle(const XAudioSelection& c);
  XWaveformHRulerDelegate* delegate() const { return delegate_; }
  void setDelegate(XWaveformHRulerDelegate* d) {
    delegate_ = d;
    update();
  }

  // The document x at the ruler's left edge.
  double originX() const { return originX_; }
  void setOriginX(double x);

  // Draws the strip of document columns from x, w wide.
  void drawRect(QPainter& p, double x, double width);
  // The labels of that strip (the one reaching in from the left included).
  std::vector<Label> labelsIn(double x, double width) const;
  // Ticks between labels: labelDistance, or a multiple of it wide enough
  // for the label template.
  int64_t labelSpacing() const;

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  std::optional<Label> labelAt(int64_t x) const;

  bool mustDrawCycle_ = false;
  Ref<XAudioSelection> cycle_;
  XWaveformHRulerDelegate* delegate_ = nullptr;
  double originX_ = 0;
  QPointF lastPos_;
  bool pressed_ = false;
};

#pragma once
// The line of a marker through the waveform, in its type's colour, at the
// view's left edge, middle or right edge.

#include <QColor>

#include "ui/waveform/XMarkerView.h"

class XMarkerBodyView : public XMarkerView {
public:
  explicit XMarkerBodyView(QWidget* parent = nullptr) : XMarkerView(parent) {}

  void setMarkerType(int32_t type) override;
  QColor markerColor() const { return markerColor_; }
  void setMarkerColor(const QColor& c) {
    markerColor_ = c;
    update();
  }
  // 0 left edge, 1 centre, 2 right edge.
  int32_t markerBodyViewAlignment() const { return alignment_; }
  void setMarkerBodyViewAlignment(int32_t a) {
    alignment_ = a;
    update();
  }
  // The x of the line in the view.
  int lineX() const;

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  QColor markerColor_;
  int32_t alignment_ = 1;
};

/*
 * Draws a marker's vertical line, with colour and horizontal position chosen by the marker type.
 */
#include "ui/waveform/XMarkerBodyView.h"

#include <QPainter>

void XMarkerBodyView::setMarkerType(int32_t type) {
  XMarkerView::setMarkerType(type);
  // Reset first, so that going from type 7 (right edge) to type 0 brings the line back to the
  // centre. An unknown type is centred too but keeps the previous colour.
  alignment_ = 1;
  switch (type) {
    case 0: markerColor_ = QColor(Qt::blue); break;
    case 1:
    case 9: markerColor_ = QColor(Qt::red); break;
    case 2:
    case 3:
    case 8: markerColor_ = QColor(Qt::green); break;
    case 4:
    case 5:
      markerColor_ = QColor(Qt::yellow);
      alignment_ = 2;
      break;
    case 6:
      markerColor_ = QColor(Qt::green);
      alignment_ = 0;
      break;
    case 7:
      markerColor_ = QColor(Qt::green);
      alignment_ = 2;
      break;
    case 10:
      markerColor_ = QColor(255, 165, 0);
      alignment_ = 2;
      break;
    case 11:
      markerColor_ = QColor(255, 165, 0);
      alignment_ = 0;
      break;
    default: break;
  }
  update();
}

int XMarkerBodyView::lineX() const {
  // In a view 11 pixels wide the three alignments give x = 0, 10 and 5.
  if (alignment_ == 0) return 0;
  if (alignment_ == 2) return width() - 1;
  return width() / 2;
}

void XMarkerBodyView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const int x = lineX();
  // The colour is invalid until a known type or a colour has been set; red stands in until then.
  p.setPen(markerColor_.isValid() ? markerColor_ : QColor(Qt::red));
  p.drawLine(x, 0, x, height() - 1);
  if (selected()) {
    p.setPen(QColor::fromRgbF(1, 1, 1, 0.5f));
    p.drawLine(x, 0, x, height() - 1);
  }
}

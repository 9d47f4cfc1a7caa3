#pragma once
// Rectangle helpers of the graphics utilities. The view, button and image
// helpers need widgets and live with the GUI code.

#include <QPointF>
#include <QRectF>

class XGraphicsUtilities {
public:
  XGraphicsUtilities() = delete;
  // Same size, centred on the point.
  static QRectF centerRectOnPoint(const QRectF& rect, const QPointF& center);
  // The 2d x 2d square centred on the point.
  static QRectF squareAround(const QPointF& point, double distance);
};

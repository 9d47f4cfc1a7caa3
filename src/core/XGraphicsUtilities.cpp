/*
 * Builds rectangles around a point by stepping back half the width and height to the corner that
 * QRectF starts from.
 */
#include "core/XGraphicsUtilities.h"

QRectF XGraphicsUtilities::centerRectOnPoint(const QRectF& rect, const QPointF& center) {
  return QRectF(center.x() - rect.width() / 2.0, center.y() - rect.height() / 2.0, rect.width(), rect.height());
}

QRectF XGraphicsUtilities::squareAround(const QPointF& point, double distance) {
  return QRectF(point.x() - distance, point.y() - distance, 2.0 * distance, 2.0 * distance);
}

/*
 * Recolours a pixmap through its own alpha.
 */
#include "ui/controls/XImageWithTint.h"

#include <QPainter>

QPixmap imageWithTint(const QPixmap& image, const QColor& tint) {
  if (image.isNull()) return {};
  QPixmap out(image.size());
  out.setDevicePixelRatio(image.devicePixelRatio());
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.drawPixmap(0, 0, image);
  // Keep the source's alpha, replace its colour.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  // The painter counts in device-independent units: 32 pixels at ratio 2 are filled as 16.
  p.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), tint);
  return out;
}

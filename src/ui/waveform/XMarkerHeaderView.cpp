/*
 * Paints a marker's flag from a small image that is drawn in code and picked by the marker type.
 * The type gives an image name, and words within that name decide colour and shape. The image is
 * made again when a known type is set and is stretched to the view when painted.
 */
#include "ui/waveform/XMarkerHeaderView.h"

#include <QPainter>
#include <QPainterPath>
#include <cstring>

namespace {
constexpr int kImageW = 11, kImageH = 12;

QColor colourOfName(const char* name) {
  // The first match wins, and names without any of these words, such as "MarkerHead" and
  // "MarkerHead Red", fall through to the red at the end.
  if (std::strstr(name, "Blue")) return QColor(40, 110, 255);
  if (std::strstr(name, "Green")) return QColor(40, 200, 60);
  if (std::strstr(name, "Yellow")) return QColor(240, 220, 30);
  if (std::strstr(name, "Orange")) return QColor(255, 140, 20);
  if (std::strstr(name, "Selected")) return QColor(255, 255, 255);
  return QColor(230, 30, 30);
}
}  // namespace

XMarkerHeaderView::XMarkerHeaderView(QWidget* parent)
    : XMarkerView(parent), selectedImage_(namedImage("MarkerHead Selected")) {}

const char* XMarkerHeaderView::imageNameForType(int32_t type) {
  switch (type) {
    case 0: return "MarkerHead Blue";
    case 1: return "MarkerHead";
    case 2:
    case 3:
    case 8: return "MarkerHead Green";
    case 4:
    case 5: return "MarkerHead Yellow";
    case 6: return "MarkerHead Green Rb";
    case 7: return "MarkerHead Green Lb";
    case 9: return "MarkerHead Red";
    case 10: return "MarkerHead Orange Lb";
    case 11: return "MarkerHead Orange Rb";
    default: return "";
  }
}

QImage XMarkerHeaderView::namedImage(const char* name) {
  QImage img(kImageW, kImageH, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(colourOfName(name));
  QPainterPath path;
  // The leading space makes this a match on the name's suffix. The flag covers the upper 60
  // percent, 7.2 of 12 rows; other names give a triangle with its tip at the bottom centre.
  if (std::strstr(name, " Lb")) {
    // A flag hanging left of a line at the right edge.
    path.addRect(0, 0, kImageW, kImageH * 0.6);
  } else if (std::strstr(name, " Rb")) {
    path.addRect(0, 0, kImageW, kImageH * 0.6);
  } else {
    path.moveTo(0, 0);
    path.lineTo(kImageW, 0);
    path.lineTo(kImageW / 2.0, kImageH);
    path.closeSubpath();
  }
  p.drawPath(path);
  return img;
}

void XMarkerHeaderView::setMarkerType(int32_t type) {
  XMarkerView::setMarkerType(type);
  const char* name = imageNameForType(type);
  // An unknown type has an empty name and keeps the image already there. If none was ever made,
  // paintEvent draws a plain triangle.
  if (*name) image_ = namedImage(name);
  update();
}

void XMarkerHeaderView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF r(0, 0, width(), height());
  if (!image_.isNull()) {
    p.drawImage(r, image_);
    // Type 1 gets no selection highlight. For the others the white image goes over the flag at 60
    // percent, so the type's colour still shows through.
    if (markerType() != 1 && selected() && !selectedImage_.isNull()) {
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      p.setOpacity(0.6);
      p.drawImage(r, selectedImage_);
    }
    return;
  }
  QPainterPath path;
  path.moveTo(0, 0);
  path.lineTo(width(), 0);
  path.lineTo(width() / 2.0, height());
  path.closeSubpath();
  p.fillPath(path, selected() ? QColor(Qt::red) : QColor(Qt::yellow));
}

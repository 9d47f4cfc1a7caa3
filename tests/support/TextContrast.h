#pragma once
// Readability of a control as drawn: the contrast ratio of a text colour over
// the face pixels of a grab (relative luminance of sRGB, as WCAG defines it).

#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace brevtest {

inline double relativeLuminance(const QColor& c) {
  auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

inline double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The lowest contrast of the text colour over every pixel of the area.
inline double lowestContrast(const QImage& grab, const QRect& area, const QColor& text) {
  double lowest = 1e9;
  const QRect r = area.intersected(grab.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) lowest = std::min(lowest, contrastRatio(grab.pixelColor(x, y), text));
  return lowest;
}

}  // namespace brevtest

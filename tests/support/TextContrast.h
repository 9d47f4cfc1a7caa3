#pragma once
// Readability of a control as drawn: the contrast ratio of a text colour over
// the face pixels of a grab (relative luminance of sRGB, as WCAG defines it).

#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <map>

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

// The face of an area: the colour most of its pixels have.
inline QColor commonestColor(const QImage& grab, const QRect& area) {
  std::map<QRgb, int> count;
  const QRect r = area.intersected(grab.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++count[grab.pixel(x, y) | 0xff000000u];
  QRgb best = 0;
  int most = -1;
  for (const auto& [rgb, n] : count)
    if (n > most) best = rgb, most = n;
  return QColor::fromRgb(best);
}

// The contrast of a text as drawn in the area that holds it: its face is the
// commonest colour there, its ink the pixel that stands out most from it.
inline double drawnTextContrast(const QImage& grab, const QRect& area) {
  const QColor face = commonestColor(grab, area);
  double most = 1;
  const QRect r = area.intersected(grab.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      most = std::max(most, contrastRatio(face, QColor::fromRgb(grab.pixel(x, y) | 0xff000000u)));
  return most;
}

}  // namespace brevtest

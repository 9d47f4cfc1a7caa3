/*
 * Maps a level to a rectangle resting on the bottom edge: height 50 at 0.55 lights 27 rows from y
 * 23.
 */
#include "ui/controls/XVMeterView.h"

#include <cmath>

QRect XVMeterView::litRect(double p) const {
  const int lit = static_cast<int>(std::trunc(height() * p));
  return QRect(0, height() - lit, width(), lit);
}

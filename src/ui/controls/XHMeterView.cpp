/*
 * Lights from the left edge, dropping fractions: width 101 at 0.5 lights 50 pixels.
 */
#include "ui/controls/XHMeterView.h"

#include <cmath>

QRect XHMeterView::litRect(double p) const { return QRect(0, 0, static_cast<int>(std::trunc(width() * p)), height()); }

#pragma once
// A level meter that lights from the left.

#include "ui/controls/XMeterView.h"

class XHMeterView : public XMeterView {
public:
  using XMeterView::XMeterView;
  QRect litRect(double p) const override;

protected:
  bool isVertical() const override { return false; }
};

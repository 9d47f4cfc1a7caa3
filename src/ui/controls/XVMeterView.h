#pragma once
// A level meter that lights from the bottom.

#include "ui/controls/XMeterView.h"

class XVMeterView : public XMeterView {
public:
  using XMeterView::XMeterView;
  QRect litRect(double p) const override;

protected:
  bool isVertical() const override { return true; }
};

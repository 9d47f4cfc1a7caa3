#pragma once
// The grey overlay of a disabled region: it swallows every click.

#include "ui/controls/XColoredView.h"

class XDisabledView : public XColoredView {
public:
  explicit XDisabledView(QWidget* parent = nullptr);
  void awakeFromNib() {}

protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
};

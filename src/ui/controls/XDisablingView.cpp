/*
 * Takes the overlay from a short-lived controller, adopts it as a child and keeps it at its own
 * size.
 */
#include "ui/controls/XDisablingView.h"

#include <QMouseEvent>

#include "ui/controls/XDisabledViewController.h"

XDisablingView::XDisablingView(QWidget* parent) : QWidget(parent) { awakeFromNib(); }

void XDisablingView::awakeFromNib() {
  if (overlay_) return;
  // Destroyed on return; by then the overlay has a parent, so the controller's destructor spares
  // it.
  XDisabledViewController controller;
  overlay_ = controller.view();
  // From the bounds, so that the overlay covers the view wherever it sits.
  overlay_->setParent(this);
  overlay_->setGeometry(rect());
  // setParent hides a widget, so it has to be shown again.
  overlay_->show();
}

void XDisablingView::resizeEvent(QResizeEvent*) {
  if (overlay_) overlay_->resize(size());
}

void XDisablingView::mousePressEvent(QMouseEvent* e) { e->accept(); }
void XDisablingView::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void XDisablingView::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

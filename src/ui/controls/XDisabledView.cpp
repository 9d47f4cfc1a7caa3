/*
 * Accepts presses, releases and double clicks, so that they stop here instead of passing to the
 * parent widget.
 */
#include "ui/controls/XDisabledView.h"

#include <QMouseEvent>

XDisabledView::XDisabledView(QWidget* parent) : XColoredView(parent) {}

void XDisabledView::mousePressEvent(QMouseEvent* e) { e->accept(); }
void XDisabledView::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void XDisabledView::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

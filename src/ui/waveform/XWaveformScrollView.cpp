/*
 * Keeps a scroll origin in document pixels and a scroll bar in step with it. The origin is the
 * master value: code sets it and the bar follows, while a user's move of the bar comes in through
 * scrollContentsBy() and is scaled back to pixels. Both paths end in originChanged(), which
 * repaints the document view and calls the scroll listeners.
 */
#include "ui/waveform/XWaveformScrollView.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

#include "ui/waveform/XWaveformView.h"

XWaveformScrollView::XWaveformScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  // Told apart from a window's controls scrolling, for assistive technology.
  setAccessibleDescription(QStringLiteral("Waveform scroll"));
}

void XWaveformScrollView::setDocumentView(XWaveformView* view) {
  documentView_ = view;
  if (!view) return;
  view->setParent(viewport());
  view->setGeometry(viewport()->rect());
  view->setScrollView(this);
  view->show();
  updateScrollBar();
}

double XWaveformScrollView::visibleWidth() const { return double(viewport()->width()); }

double XWaveformScrollView::maxOriginX() const {
  const double w = documentView_ ? documentView_->frameWidth() : 0;
  return std::max(0.0, w - visibleWidth());
}

void XWaveformScrollView::setOriginX(double x) {
  x = std::trunc(x);
  if (x == originX_) return;
  originX_ = x;
  originChanged();
}

void XWaveformScrollView::scrollToPoint(double x) { setOriginX(std::clamp(std::trunc(x), 0.0, maxOriginX())); }

void XWaveformScrollView::updateScrollBar() {
  const double range = maxOriginX();
  // The bar holds ints, so a long document is scaled by a whole factor: a range of 5,000,000,000
  // gives 3, and one bar step then stands for 3 pixels.
  barScale_ = range > double(INT_MAX) ? std::ceil(range / double(INT_MAX)) : 1.0;
  // Changing the range or value can call scrollContentsBy() at once; without the flag the bar's
  // rounded value would overwrite the exact origin.
  syncingBar_ = true;
  QScrollBar* bar = horizontalScrollBar();
  bar->setRange(0, int(range / barScale_));
  bar->setPageStep(std::max(1, int(visibleWidth() / barScale_)));
  bar->setSingleStep(std::max(1, int(20 / barScale_)));
  bar->setValue(int(std::min(originX_, range) / barScale_));
  syncingBar_ = false;
  // A narrower document or a wider view leaves no room past the end: the
  // origin comes back inside, where the bar can reach it.
  if (originX_ > range) {
    originX_ = range;
    originChanged();
  }
}

void XWaveformScrollView::originChanged() {
  syncingBar_ = true;
  // An origin set past the end leaves the bar at its maximum.
  horizontalScrollBar()->setValue(int(std::min(originX_, maxOriginX()) / barScale_));
  syncingBar_ = false;
  if (documentView_) documentView_->update();
  for (auto& f : scrollListeners_) f();
}

void XWaveformScrollView::scrollContentsBy(int, int) {
  if (syncingBar_) return;
  const double value = double(horizontalScrollBar()->value());
  // The last bar position stands for the document's very end.
  const double x = value >= double(horizontalScrollBar()->maximum()) ? maxOriginX() : value * barScale_;
  if (x == originX_) return;
  originX_ = x;
  originChanged();
}

void XWaveformScrollView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  if (documentView_) documentView_->setGeometry(viewport()->rect());
  // The bar is updated before the resize listeners run, so they find an origin that is already
  // back inside the document.
  updateScrollBar();
  for (auto& f : resizeListeners_) f(visibleWidth());
}

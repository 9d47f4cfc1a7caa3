/*
 * Turns mouse presses and drags over the bar into a frame range, from_ to to_, and paints that
 * range as an orange rectangle. A press records an anchor frame, a drag past a small threshold
 * spans or moves the range, and a release after a single click without such a drag centres it.
 * Both ends are written only by setZoomFrom, which clamps them to the source and asks for a
 * repaint. dragChangedZoom_ is cleared by the press, so it tells about the current gesture only.
 */
#include "ui/waveform/XWaveformZoomController.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "core/XKeyboardUtilities.h"
#include "engine/XAudioGenerator.h"

namespace {
QColor white(double w) { return QColor::fromRgbF(float(w), float(w), float(w), 1.0f); }
}  // namespace

XWaveformZoomController::XWaveformZoomController(QWidget* parent) : XWaveformView(parent) {
  // No selection is dragged out of the lens.
  setDragSourceEnabled(false);
  setCursor(lensCursor());
}

QCursor XWaveformZoomController::lensCursor() {
  QPixmap image(28, 28);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The wider white stroke goes first, so that the black one drawn over it keeps a white rim.
  p.setPen(QPen(Qt::white, 3));
  p.drawEllipse(QPointF(14, 10), 7, 7);
  p.drawLine(QPointF(19, 15), QPointF(26, 22));
  p.setPen(QPen(Qt::black, 1.5));
  p.drawEllipse(QPointF(14, 10), 7, 7);
  p.drawLine(QPointF(19, 15), QPointF(26, 22));
  p.end();
  return QCursor(image, 14, 10);
}

uint64_t XWaveformZoomController::sourceFrames() const {
  Ref<XAudioGenerator> s = audioGenerator();
  return s ? s->numOfFrames() : 0;
}

void XWaveformZoomController::resizeEvent(QResizeEvent* e) {
  XWaveformView::resizeEvent(e);
  if (!scrollView()) setFrameWidth(double(width()));
}

// Takes the ends in either order, cuts fractions and negative values, and limits both to the
// source's length: with 1000 frames, 1500.7 and 200.9 give 200 to 1000. Without a source the
// length is 0, so the range collapses to 0..0.
void XWaveformZoomController::setZoomFrom(float a, float b) {
  const double n = double(sourceFrames());
  double lo = std::min(std::trunc(double(std::max(0.0f, a))), std::trunc(double(std::max(0.0f, b))));
  double hi = std::max(std::trunc(double(std::max(0.0f, a))), std::trunc(double(std::max(0.0f, b))));
  lo = std::min(lo, n);
  hi = std::min(hi, n);
  if (lo > hi) lo = hi;
  from_ = float(lo);
  to_ = float(hi);
  update();
}

// Keeps the width and slides the range back inside the source. With 1000 frames and a range of 200
// to 400, centring on 950 would start at 850 and end at 1050, so the start becomes 800; centring
// on 50 gives 0 to 200.
void XWaveformZoomController::centerZoomOn(float x) {
  const double n = double(sourceFrames());
  const double w = std::min(n, double(to_) - double(from_));
  const double s = double(x) - w / 2;
  double start = s;
  if (s < 0)
    start = 0;
  else if (s + w > n)
    start = n - w;
  setZoomFrom(float(start), float(start + w));
}

void XWaveformZoomController::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  // Setting the same source again must not throw away the range the user has chosen.
  if (source.get() == audioGenerator().get()) return;
  XWaveformView::setAudioGenerator(source);
  setZoomFrom(0, float(sourceFrames()));
}

void XWaveformZoomController::mouseDownSelf(double where, int32_t, int32_t, uint64_t, int64_t) {
  startFrame_ = uint64_t(std::max(0.0, where));
  dragChangedZoom_ = false;
}

void XWaveformZoomController::mouseDraggedSelf(double where, int32_t, int32_t, uint64_t mods) {
  // The scale is cut to whole frames, so a value below 1 becomes 0 and the drag is ignored.
  const uint64_t f = uint64_t(framesPerPixel());
  if (f == 0) return;
  const double x = std::max(0.0, where);
  // Less than three pixels of movement still counts as a click: at 100 frames per pixel 299 frames
  // change nothing, 300 do.
  if (std::fabs(x - double(startFrame_)) < 3.0 * double(f)) return;
  dragChangedZoom_ = true;
  if (mods & XKeyboardUtilities::kOptionKeyFlag)
    centerZoomOn(float(x));
  else
    setZoomFrom(float(std::min(double(startFrame_), x)), float(std::max(double(startFrame_), x)));
}

void XWaveformZoomController::mouseUpSelf(double where, int32_t, int32_t, uint64_t, int64_t clicks) {
  if (clicks != 1 || dragChangedZoom_) return;
  centerZoomOn(float(std::max(0.0, where)));
  dragChangedZoom_ = true;
}

void XWaveformZoomController::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const double W = width(), H = height();
  if (W == 0) return;
  // Document rectangles (y up) to the widget.
  auto dev = [&](const QRectF& r) { return deviceRect(r.x(), r.y(), r.width(), r.height()); };
  const QRectF B(visibleOriginX(), 0, W, H);
  p.fillRect(dev(B), white(0.15));
  const QRectF R1(B.x(), B.y() + 2, B.width(), B.height() - 1 - 4);
  p.fillRect(dev(R1), Qt::black);
  QRectF R2 = R1.adjusted(1, 1, -1, -1);
  R2.moveLeft(std::trunc(R2.x()));
  p.fillRect(dev(R2), white(0.25));
  const uint64_t f = uint64_t(framesPerPixel());
  if (f == 0) return;
  const double x = R2.x() + std::trunc(double(from_) / double(f));
  double w = std::trunc((double(to_) - double(from_)) / double(f));
  // A range narrower than a pixel still shows: 250 to 320 at 100 frames per pixel gives 0, drawn
  // as 1.
  if (w == 0) w = 1;
  p.fillRect(dev(QRectF(x, R2.y(), w, R2.height())), QColor(255, 128, 0));
}

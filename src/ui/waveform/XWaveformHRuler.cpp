#include "ui/waveform/XWaveformHRuler.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "platform/foundation/SystemLog.h"
#include "ui/waveform/XWaveformRulerDelegates.h"

namespace {
QColor white(double w) { return QColor::fromRgbF(float(w), float(w), float(w), 1.0f); }
}  // namespace

XWaveformHRuler::XWaveformHRuler(QWidget* parent) : XWaveformRuler(parent) {
  labelXOffset_ = 6;
  labelYOffset_ = 6;
  label_ = QStringLiteral("00:00:00.000");
}

void XWaveformHRuler::setCycle(const XAudioSelection& c) {
  cycle_ = makeRef<XAudioSelection>(c.channelCode(), c.start(), c.length());
  update();
}

void XWaveformHRuler::setOriginX(double x) {
  if (x == originX_) return;
  originX_ = x;
  update();
}

void XWaveformHRuler::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.setClipRect(rect());
  p.setRenderHint(QPainter::Antialiasing, false);
  drawRect(p, double(e->rect().x()) + originX_, e->rect().width());
}

void XWaveformHRuler::drawRect(QPainter& p, double x, double w) {
  const double h = height();
  if (w > width()) {
    SystemLogf("rect.size.width: %d - self.frame.size.width: %d \n", int(w), width());
    w = double(width()) + (x < 0 ? -x : 0);
  }
  // Document rectangle (y up) to the widget.
  auto dev = [&](double rx, double ry, double rw, double rh) { return QRectF(rx - originX_, h - (ry + rh), rw, rh); };
  p.fillRect(dev(x, 0, w, h), white(0.15));
  p.fillRect(dev(x, h - 1, w, 1), Qt::black);
  p.fillRect(dev(x, 0, w, 1), white(0.85));
  if (mustDrawCycle_ && cycle_ && cycle_->length() != 0) {
    const QRectF bar = dev(double(cycle_->start()), 0, double(cycle_->length()), h / 2 + 4);
    p.fillRect(bar, QColor(154, 94, 1));
    p.setPen(QPen(QColor(Qt::lightGray), 2));
    p.drawRect(bar);
  }
  const int64_t P = std::max<int64_t>(1, pixelDistance), L = std::max<int64_t>(1, labelDistance);
  const int64_t left = int64_t(std::trunc(x));
  int64_t tx = left >= 0 ? (left + P - 1) / P * P : -((-left) / P * P);
  const int64_t k = int64_t(std::trunc(float(tx) / float(P))) % L;
  if (k != 0) drawLabelAt(p, tx - k * P);
  const double right = x + w;
  for (; double(tx) < right; tx += P) {
    const bool tall = (tx / P) % L == 0;
    const double lh = tall ? tallLineHeight : shortLineHeight;
    // A tick from row 1 up to 1 + its height.
    p.fillRect(dev(double(tx), 1, 1, lh), white(0.85));
    if (tall) drawLabelAt(p, tx);
  }
}

void XWaveformHRuler::drawLabelAt(QPainter& p, int64_t x) {
  QString text = QStringLiteral("00:00:00.000");
  if (delegate_) {
    std::optional<QString> s = delegate_->waveformHRulerStringAt(this, float(x));
    if (!s) return;
    text = *s;
  }
  drawLabel(p, text, double(x) + labelXOffset_ - originX_, labelYOffset_);
}

void XWaveformHRuler::mousePressEvent(QMouseEvent* e) {
  pressed_ = true;
  lastPos_ = e->position();
  if (delegate_) delegate_->waveformHRulerMouseDown(this, e);
}

void XWaveformHRuler::mouseMoveEvent(QMouseEvent* e) {
  if (!pressed_) return;
  if (e->position() == lastPos_) return;
  lastPos_ = e->position();
  if (delegate_) delegate_->waveformHRulerMouseDragged(this, e);
}

void XWaveformHRuler::mouseReleaseEvent(QMouseEvent* e) {
  if (!pressed_) return;
  pressed_ = false;
  if (delegate_) delegate_->waveformHRulerMouseUp(this, e);
}

/*
 * Paints a horizontal ruler strip by strip and passes mouse presses, drags and releases on to a
 * delegate. A paint event is turned into document columns by adding the origin, and drawRect()
 * then paints background, cycle bar, ticks and labels in that order, so that later layers lie on
 * top. Ticks and labels are both placed at multiples of pixelDistance counted from document zero,
 * which keeps them fixed to the waveform while the origin moves.
 */
#include "ui/waveform/XWaveformHRuler.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QFontMetricsF>
#include <algorithm>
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
  // Builds a selection of its own from the three values, so a later change to the caller's object
  // shows only after another call.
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
    // The width is cut to the widget's, but columns left of document zero are added back: a 900
    // wide strip from x -20 in an 800 wide ruler becomes 820.
    w = double(width()) + (x < 0 ? -x : 0);
  }
  // Document rectangle (y up) to the widget.
  auto dev = [&](double rx, double ry, double rw, double rh) { return QRectF(rx - originX_, h - (ry + rh), rw, rh); };
  p.fillRect(dev(x, 0, w, h), white(0.15));
  p.fillRect(dev(x, h - 1, w, 1), Qt::black);
  p.fillRect(dev(x, 0, w, 1), white(0.85));
  if (mustDrawCycle_ && cycle_ && cycle_->length() != 0) {
    // Start and length are taken as document pixels; nothing here converts them from frames.
    const QRectF bar = dev(double(cycle_->start()), 0, double(cycle_->length()), h / 2 + 4);
    p.fillRect(bar, QColor(154, 94, 1));
    p.setPen(QPen(QColor(Qt::lightGray), 2));
    p.drawRect(bar);
  }
  const int64_t P = std::max<int64_t>(1, pixelDistance), L = std::max<int64_t>(1, labelDistance);
  const int64_t left = int64_t(std::trunc(x));
  const double right = x + w;
  // Starts at the first multiple of P at or right of left. With P 10, left 23 gives 30 and left
  // -23 gives -20; the two branches are needed because integer division rounds towards zero.
  for (int64_t tx = left >= 0 ? (left + P - 1) / P * P : -((-left) / P * P); double(tx) < right; tx += P) {
    const double lh = (tx / P) % L == 0 ? tallLineHeight : shortLineHeight;
    // A tick from row 1 up to 1 + its height.
    p.fillRect(dev(double(tx), 1, 1, lh), white(0.85));
  }
  for (const Label& l : labelsIn(x, w)) drawLabel(p, l.text, l.x - originX_, l.y);
}

std::vector<XWaveformRuler::Label> XWaveformHRuler::labelsIn(double x, double w) const {
  std::vector<Label> out;
  const int64_t P = std::max<int64_t>(1, pixelDistance), L = labelSpacing();
  const int64_t left = int64_t(std::trunc(x));
  int64_t tx = left >= 0 ? (left + P - 1) / P * P : -((-left) / P * P);
  // Counts the ticks since the last labelled one. With P 10, L 10 and tx 130, k is 3, so the label
  // at 100 is added too: its text may reach into the strip, and a partial repaint would otherwise
  // cut it off.
  const int64_t k = int64_t(std::trunc(float(tx) / float(P))) % L;
  if (k != 0)
    if (std::optional<Label> l = labelAt(tx - k * P)) out.push_back(*l);
  const double right = x + w;
  for (; double(tx) < right; tx += P)
    if ((tx / P) % L == 0)
      if (std::optional<Label> l = labelAt(tx)) out.push_back(*l);
  return out;
}

int64_t XWaveformHRuler::labelSpacing() const {
  const int64_t P = std::max<int64_t>(1, pixelDistance), L = std::max<int64_t>(1, labelDistance);
  // The template is as wide as the widest time text; a text's height apart.
  const QFontMetricsF fm(labelFont_);
  const double needed = fm.horizontalAdvance(label_) + fm.height();
  // Stays a multiple of labelDistance so that labels fall on tall ticks. With both distances 10,
  // labels are 100 pixels apart; a needed width of 130 gives a factor of 2, so 20 ticks.
  return L * std::max<int64_t>(1, int64_t(std::ceil(needed / double(L * P))));
}

std::optional<XWaveformRuler::Label> XWaveformHRuler::labelAt(int64_t x) const {
  QString text = QStringLiteral("00:00:00.000");
  if (delegate_) {
    std::optional<QString> s = delegate_->waveformHRulerStringAt(const_cast<XWaveformHRuler*>(this), float(x));
    if (!s) return std::nullopt;
    text = *s;
  }
  // In document x; the rectangle as the widget shows it.
  Label l = makeLabel(text, double(x) + labelXOffset_, labelYOffset_);
  // Only the rectangle moves to widget coordinates; l.x stays in document pixels, so drawRect()
  // must subtract the origin itself.
  l.rect.translate(-originX_, 0);
  return l;
}

void XWaveformHRuler::mousePressEvent(QMouseEvent* e) {
  pressed_ = true;
  lastPos_ = e->position();
  if (delegate_) delegate_->waveformHRulerMouseDown(this, e);
}

void XWaveformHRuler::mouseMoveEvent(QMouseEvent* e) {
  if (!pressed_) return;
  // A move event at an unchanged position is not reported as a drag.
  if (e->position() == lastPos_) return;
  lastPos_ = e->position();
  if (delegate_) delegate_->waveformHRulerMouseDragged(this, e);
}

void XWaveformHRuler::mouseReleaseEvent(QMouseEvent* e) {
  if (!pressed_) return;
  pressed_ = false;
  if (delegate_) delegate_->waveformHRulerMouseUp(this, e);
}

/*
 * Draws a vertical scale with four steps for each channel, from full scale through zero to full
 * scale again, between an upper and a lower offset. labels() and paintEvent() walk the same steps
 * with the same arithmetic and must stay alike, or texts drift from their ticks. The offsets come
 * from a followed widget: an event filter and the ruler's own resize both lead to
 * alignWithFollowed(), which repaints when they change.
 */
#include "ui/waveform/XWaveformVRuler.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "ui/waveform/XWaveformRulerDelegates.h"

namespace {
QColor white(double w) { return QColor::fromRgbF(float(w), float(w), float(w), 1.0f); }
}  // namespace

XWaveformVRuler::XWaveformVRuler(QWidget* parent) : XWaveformRuler(parent) {
  labelXOffset_ = 5;
  labelYOffset_ = 0;
  label_ = QStringLiteral("0");
}

namespace {

// Below the zero line a linear text gets its sign; a line shared by two
// channel bands keeps the plain full-scale text. Decibel texts stay as they are.
QString signedText(const QString& t, int64_t j, bool sharedLine) {
  if (t.isEmpty() || !t.at(0).isDigit() || t.toDouble() == 0.0) return t;
  if (j == 3 || (j == 4 && !sharedLine)) return QLatin1Char('-') + t;
  return t;
}

}  // namespace

std::vector<XWaveformRuler::Label> XWaveformVRuler::labels() const {
  std::vector<Label> out;
  QStringList texts{QStringLiteral("1.0"), QStringLiteral("0.5"), QStringLiteral("0.0")};
  int64_t n = 2;
  if (delegate_) {
    n = delegate_->waveformVRulerNumOfChannels();
    QStringList answer = delegate_->waveformVRulerLabelsArray(3);
    // Too short an answer is reported and the default texts stay; a longer one is cut to three.
    if (answer.size() < 3)
      ReportError("ERRROR in [XWaveformVRuler drawRuler]", kCXErrIErr);
    else
      texts = answer.mid(0, 3);
  }
  // Mirrors the three texts into the five lines of a band: 1.0, 0.5, 0.0, 0.5, 1.0.
  texts << texts[1] << texts[0];
  if (n <= 0) return out;
  const double h = height(), textH = labelHeight();
  // Centred on the tick at y (y up), inside the ruler, below the last one kept.
  auto add = [&](const QString& text, double y) {
    // The inner max keeps the upper bound from falling below the lower one, which clamp()
    // requires, when the ruler is shorter than its text.
    double bottom = std::clamp(y - textH / 2, 0.0, std::max(0.0, h - textH));
    Label l = makeLabel(text, labelXOffset_, bottom + labelYOffset_);
    if (!out.empty() && l.rect.top() < out.back().rect.bottom() + 1) return;
    out.push_back(std::move(l));
  };
  const float y0 = float(h) - upperOffset;
  add(texts[0], double(y0));
  const int64_t steps = 4 * n;
  const float step = (y0 - bottomOffset) / float(steps);
  float y = y0;
  for (int64_t i = 1; i <= steps; ++i) {
    y -= step;
    const int64_t j = (i - 1) % 4 + 1;
    // Odd lines are the half values, labelled only when steps are at least 16 pixels: 200 pixels
    // over 8 steps give 25 and show them, 100 give 12.5 and do not.
    if (i % 2 == 0 || step >= 16) add(signedText(texts[int(j)], j, i < steps), double(y));
  }
  return out;
}

void XWaveformVRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const double h = height(), w = width();
  // y up from the bottom edge.
  auto dev = [&](double rx, double ry, double rw, double rh) { return QRectF(rx, h - (ry + rh), rw, rh); };
  p.fillRect(dev(0, 0, w, h), white(0.15));
  p.fillRect(dev(0, h - 1, w, 1), Qt::black);
  p.fillRect(dev(w - 1, 0, 1, h), white(0.85));
  const std::vector<Label> shown = labels();
  const int64_t n = delegate_ ? delegate_->waveformVRulerNumOfChannels() : 2;
  if (n <= 0) return;
  const double X = std::trunc(w);
  const float y0 = float(h) - upperOffset;
  // A tick on the top edge stays on the top row.
  auto tick = [&](float y, double len) {
    // Ticks grow leftwards from the right edge.
    p.fillRect(dev(X - len, std::min(std::trunc(double(y)), h - 1), len, 1), white(0.85));
  };
  tick(y0, 8);
  const int64_t steps = 4 * n;
  const float step = (y0 - bottomOffset) / float(steps);
  float y = y0;
  for (int64_t i = 1; i <= steps; ++i) {
    y -= step;
    // Even steps are zero lines and band edges and get the longer tick.
    tick(y, i % 2 == 1 ? 5 : 8);
  }
  for (const Label& l : shown) drawLabel(p, l.text, l.x, l.y);
}

void XWaveformVRuler::followVerticalExtentOf(QWidget* waveform) {
  // The filter must leave the old widget first, or its events would still arrive here; null just
  // stops the following.
  if (followed_) followed_->removeEventFilter(this);
  followed_ = waveform;
  if (waveform) waveform->installEventFilter(this);
  alignWithFollowed();
}

void XWaveformVRuler::resizeEvent(QResizeEvent* e) {
  XWaveformRuler::resizeEvent(e);
  alignWithFollowed();
}

bool XWaveformVRuler::eventFilter(QObject* watched, QEvent* e) {
  if (watched == followed_ && (e->type() == QEvent::Resize || e->type() == QEvent::Move || e->type() == QEvent::Show))
    alignWithFollowed();
  // The event is only observed; the base's answer is returned so that the widget still gets it.
  return XWaveformRuler::eventFilter(watched, e);
}

void XWaveformVRuler::alignWithFollowed() {
  // mapTo() needs a common ancestor, so nothing is aligned until both widgets are in one window.
  if (!followed_ || followed_->window() != window()) return;
  const int top = followed_->mapTo(window(), QPoint(0, 0)).y() - mapTo(window(), QPoint(0, 0)).y();
  // For a ruler 300 high and a waveform 250 high that starts 20 lower, the offsets are 20 above
  // and 30 below. Negative ones become 0.
  const int bottom = height() - (top + followed_->height());
  const float upper = float(std::max(0, top)), lower = float(std::max(0, bottom));
  if (upper == upperOffset && lower == bottomOffset) return;
  upperOffset = upper;
  bottomOffset = lower;
  update();
}

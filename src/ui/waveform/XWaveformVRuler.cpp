#include "ui/waveform/XWaveformVRuler.h"

#include <QPainter>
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

void XWaveformVRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const double h = height(), w = width();
  // y up from the bottom edge.
  auto dev = [&](double rx, double ry, double rw, double rh) { return QRectF(rx, h - (ry + rh), rw, rh); };
  p.fillRect(dev(0, 0, w, h), white(0.15));
  p.fillRect(dev(0, h - 1, w, 1), Qt::black);
  p.fillRect(dev(w - 1, 0, 1, h), white(0.85));

  QStringList texts{QStringLiteral("1.0"), QStringLiteral("0.5"), QStringLiteral("0.0")};
  int64_t n = 2;
  if (delegate_) {
    n = delegate_->waveformVRulerNumOfChannels();
    QStringList answer = delegate_->waveformVRulerLabelsArray(3);
    if (answer.size() < 3)
      ReportError("ERRROR in [XWaveformVRuler drawRuler]", kCXErrIErr);
    else
      texts = answer.mid(0, 3);
  }
  texts << texts[1] << texts[0];
  if (n <= 0) return;
  const double X = std::trunc(w);
  const float y0 = float(h) - upperOffset;
  // A tick on the top edge stays on the top row.
  auto tick = [&](float y, double len) {
    p.fillRect(dev(X - len, std::min(std::trunc(double(y)), h - 1), len, 1), white(0.85));
  };
  tick(y0, 8);
  drawLabel(p, texts[0], labelXOffset_, double(y0 - 16 + labelYOffset_));
  const int64_t steps = 4 * n;
  const float step = (y0 - bottomOffset) / float(steps);
  float y = y0;
  for (int64_t i = 1; i <= steps; ++i) {
    y -= step;
    const bool odd = i % 2 == 1;
    tick(y, odd ? 5 : 8);
    const int64_t j = (i - 1) % 4 + 1;
    if (!odd || step >= 16)
      drawLabel(p, texts[int(j)], labelXOffset_,
                double(y - (1 - float(i) / float(steps)) * 16 + labelYOffset_));
  }
}

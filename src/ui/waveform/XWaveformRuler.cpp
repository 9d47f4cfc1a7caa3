/*
 * Holds the text metrics shared by the rulers, turning label positions measured up from the bottom
 * edge into Qt's downward coordinates.
 */
#include "ui/waveform/XWaveformRuler.h"

#include <QFontMetricsF>
#include <QPainter>

#include "platform/foundation/SystemLog.h"

XWaveformRuler::XWaveformRuler(QWidget* parent) : QWidget(parent), labelColor_(Qt::white) {
  // Qt no longer clears the background before painting, so a subclass must fill all of the area it
  // is asked to paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void XWaveformRuler::setLabelColor(const QColor& c) {
  // An invalid colour is logged and the current one stays.
  if (!c.isValid()) {
    SystemLog("[XWaveformRuler setLabelColor] - [self label] or color == nil");
    return;
  }
  labelColor_ = c;
  if (label_.isEmpty()) SystemLog("[XWaveformRuler setLabelColor] - [colorTitle length] == 0");
}

void XWaveformRuler::setLabelFont(const QFont& f) {
  labelFont_ = f;
  update();
}

void XWaveformRuler::drawLabel(QPainter& p, const QString& text, double x, double y) const {
  p.setFont(labelFont_);
  p.setPen(labelColor_);
  const QFontMetricsF fm(labelFont_);
  // drawText() takes the baseline, so the text is raised by its descent: height 30, y 6 and
  // descent 3 give 21.
  p.drawText(QPointF(x, double(height()) - y - fm.descent()), text);
}

XWaveformRuler::Label XWaveformRuler::makeLabel(const QString& text, double x, double y) const {
  const QFontMetricsF fm(labelFont_);
  const double h = fm.height();
  return {text, x, y, QRectF(x, double(height()) - y - h, fm.horizontalAdvance(text), h)};
}

double XWaveformRuler::labelHeight() const { return QFontMetricsF(labelFont_).height(); }

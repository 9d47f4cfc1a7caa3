/*
 * Maps a decibel value through the table to a share of the bar, and paints the lit part of the on
 * image over the whole off image. Subclasses give the direction and the lit rectangle. Installing
 * a table also moves the level to that table's start.
 */
#include "ui/controls/XMeterView.h"

#include <QLinearGradient>
#include <QPainter>

#include "ui/controls/XSliderCell.h"

XMeterView::XMeterView(QWidget* parent) : QWidget(parent) {}

XMeterView::~XMeterView() = default;

OSStatus XMeterView::setTable(const double* table, uint32_t count) {
  bool installed = false;
  const OSStatus err = XSliderCell::installTable(mapper_, table, count, "XMeterView setTable", installed);
  if (installed) reset();
  return err;
}

// Position 0 is the low end of the scale, whose value need not be 0 dB; without a table the level
// becomes 0.
void XMeterView::reset() { setDBValue(mapper_ ? mapper_->ValueFromPosition(0.0) : 0.0); }

void XMeterView::setDBValue(double value) {
  if (value == dBValue_) return;
  dBValue_ = value;
  update();
}

double XMeterView::position() const { return mapper_ ? mapper_->PositionFromValue(dBValue_) : 0.0; }

void XMeterView::setMeterImageON(const QImage& image) {
  meterImageON_ = image;
  update();
}

void XMeterView::setMeterImageOFF(const QImage& image) {
  meterImageOFF_ = image;
  update();
}

QImage XMeterView::defaultImage(bool on) const {
  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(on ? QColor(0, 200, 0) : QColor(30, 45, 30));
  if (on) {
    // Green, then yellow and red towards the top of the scale.
    QPainter p(&image);
    // Stop 0 lies at the bottom of a vertical meter: at height 200, pure yellow (0.9) falls at y =
    // 20.
    QLinearGradient g = isVertical() ? QLinearGradient(0, height(), 0, 0) : QLinearGradient(0, 0, width(), 0);
    g.setColorAt(0.0, QColor(0, 200, 0));
    g.setColorAt(0.75, QColor(0, 200, 0));
    g.setColorAt(0.9, QColor(230, 220, 0));
    g.setColorAt(1.0, QColor(230, 30, 0));
    p.fillRect(image.rect(), g);
  }
  return image;
}

void XMeterView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const QImage off = meterImageOFF_.isNull() ? defaultImage(false) : meterImageOFF_;
  painter.drawImage(rect(), off);
  const QRect lit = litRect(position());
  if (lit.isEmpty()) return;
  const QImage on = meterImageON_.isNull() ? defaultImage(true) : meterImageON_;
  // The source rectangle is in the image's own pixels, from its bottom for a
  // vertical meter: the on image is expected to have the view's size.
  QRect source = lit;
  // With an on image 200 high and 50 lit, the source starts at 150, so its bottom 50 rows are
  // shown.
  if (isVertical()) source.moveTop(on.height() - lit.height());
  painter.drawImage(lit, on, source);
}

/*
 * Shows one image of a list, picked by the normalized value and stretched over the whole widget.
 * An unforced update loads an image only when the index changes; all instances share one loader.
 */
#include "ui/controls/XImageCircularSlider.h"

#include <QPainter>
#include <cmath>

namespace {
XImageCircularSlider::ImageLoader& loader() {
  static XImageCircularSlider::ImageLoader l;
  return l;
}
}  // namespace

XImageCircularSlider::XImageCircularSlider(QWidget* parent) : XCircularSlider(parent) { imageInitialized_ = true; }

void XImageCircularSlider::setImageLoader(ImageLoader l) { loader() = std::move(l); }

void XImageCircularSlider::setImagesArray(const QStringList& names) {
  knobsArray_ = names;
  // Forced, because the same index may now name another image.
  valueDidChange(true);
}

void XImageCircularSlider::valueDidChange(bool forced) {
  if (knobsArray_.isEmpty()) return;
  const double n = normalizedValue();
  const auto last = static_cast<double>(knobsArray_.size() - 1);
  // With 64 images, 0.5 gives trunc(31.5) = 31; the last one needs the full 1.0.
  double x = std::trunc(n * last);
  // Written as a negation so that NaN also becomes 0 before the cast.
  if (!(x > 0.0)) x = 0.0;
  if (x > last) x = last;
  const auto index = static_cast<uint64_t>(x);
  if (!forced && index == currentImageID_) return;
  const QString& name = knobsArray_.at(static_cast<qsizetype>(index));
  knobImage_ = loader() ? loader()(name) : QImage(name);
  ++imageLoads_;
  update();
  currentImageID_ = index;
}

void XImageCircularSlider::paintEvent(QPaintEvent*) {
  if (knobImage_.isNull()) return;
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(rect(), knobImage_);
}

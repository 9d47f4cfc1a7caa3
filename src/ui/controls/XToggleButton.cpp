/*
 * Paints a checkable button from the image pair of its current state. The setters fill an off pair
 * and an on pair, and applyStateImages copies the matching one into image_ and alternateImage_,
 * which paintEvent and sizeHint read. Nothing is copied before awakeFromNib. State changes arrive
 * by setState, by setChecked through checkStateSet and by clicks through nextCheckState, and each
 * of these paths applies the images itself.
 */
#include "ui/controls/XToggleButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <atomic>

namespace {
std::atomic<bool> gImage2Enabled{true};
}

XToggleButton::XToggleButton(QWidget* parent) : XButton(parent) {
  setCheckable(true);
  setFlat(true);
}

void XToggleButton::setImage2Enabled(bool enabled) { gImage2Enabled = enabled; }
bool XToggleButton::image2Enabled() { return gImage2Enabled; }

void XToggleButton::awakeFromNib() {
  // Only empty slots are filled, so images given earlier through setImage1 or setImageOFF stay.
  if (image1_.isNull()) image1_ = image_;
  if (alternateImage1_.isNull()) alternateImage1_ = alternateImage_;
  if (imageOFF_.isNull()) imageOFF_ = image_;
  if (altImageOFF_.isNull()) altImageOFF_ = alternateImage_;
  // Must be set before setState, since applyStateImages returns at once without it.
  awakeFromNibCalled_ = true;
  setState(state());
}

void XToggleButton::setImage(const QPixmap& image) {
  image_ = image;
  imageOFF_ = image;
  updateGeometry();
  update();
}

void XToggleButton::setAlternateImage(const QPixmap& image) {
  alternateImage_ = image;
  altImageOFF_ = image;
  update();
}

void XToggleButton::setImage2(const QPixmap& image) {
  // An image given while the switch is off is dropped, not kept for later.
  if (!gImage2Enabled) return;
  image2_ = image;
  imageON_ = image;
  if (awakeFromNibCalled_ && state() == kOnState) applyStateImages(kOnState);
  update();
}

void XToggleButton::setAlternateImage2(const QPixmap& image) {
  if (!gImage2Enabled) return;
  alternateImage2_ = image;
  altImageON_ = image;
  if (awakeFromNibCalled_ && state() == kOnState) applyStateImages(kOnState);
  update();
}

int64_t XToggleButton::state() const {
  if (mixed_) return kMixedState;
  return isChecked() ? kOnState : kOffState;
}

void XToggleButton::applyStateImages(int64_t state) {
  if (!awakeFromNibCalled_) return;
  // A null image leaves the present one in place, so a button without an on pair keeps its off
  // look. The mixed state matches neither branch and changes no image.
  if (state == kOnState) {
    if (!imageON_.isNull()) image_ = imageON_;
    if (!altImageON_.isNull()) alternateImage_ = altImageON_;
  } else if (state == kOffState) {
    if (!imageOFF_.isNull()) image_ = imageOFF_;
    if (!altImageOFF_.isNull()) alternateImage_ = altImageOFF_;
  }
  update();
}

void XToggleButton::setState(int64_t s) {
  applyStateImages(s);
  mixed_ = s == kMixedState;
  // setChecked runs checkStateSet, which returns early while signals are blocked. Without the
  // block, setState(kMixedState) would have its mixed_ flag cleared again. Listeners get no
  // toggled signal from here either.
  const QSignalBlocker block(this);
  setChecked(s == kOnState);
  update();
}

void XToggleButton::checkStateSet() {
  // Reached from clicks and setChecked alike.
  if (signalsBlocked()) return;
  mixed_ = false;
  applyStateImages(isChecked() ? kOnState : kOffState);
}

void XToggleButton::nextCheckState() {
  // Mixed goes to off, as for any two-state button.
  if (mixed_) {
    mixed_ = false;
    setChecked(false);
    applyStateImages(kOffState);
    return;
  }
  // A click sets the state without passing through checkStateSet.
  XButton::nextCheckState();
  applyStateImages(isChecked() ? kOnState : kOffState);
}

void XToggleButton::setMouseEnteredTitleText(const QString& text) { mouseEnteredTitle_ = text; }

void XToggleButton::setTitleTextColor(std::optional<QColor> color) {
  XButton::setTitleTextColor(color);
  // The hover title shares the title's attributes, so it takes the colour too.
  if (mouseEnteredTitle_) setMouseEnteredTitleText(*mouseEnteredTitle_);
}

void XToggleButton::enterEvent(QEnterEvent* e) {
  if (trackingAreaEnabled_ && mouseEnteredTitle_) {
    savedTitle_ = text();
    setText(*mouseEnteredTitle_);
  }
  XButton::enterEvent(e);
}

void XToggleButton::leaveEvent(QEvent* e) {
  // Asks for the saved title and not for trackingAreaEnabled_, so the title comes back even if
  // tracking was switched off during the hover.
  if (mouseEnteredTitle_ && savedTitle_) {
    setText(*savedTitle_);
    savedTitle_.reset();
  }
  XButton::leaveEvent(e);
}

QSize XToggleButton::sizeHint() const {
  // Measured in logical pixels: a pixmap 64 pixels wide with a device ratio of 2 counts as 32.
  if (!image_.isNull()) return image_.deviceIndependentSize().toSize().expandedTo(XButton::sizeHint());
  return XButton::sizeHint();
}

void XToggleButton::paintEvent(QPaintEvent* e) {
  // A pressed button without an alternate image keeps showing the normal one.
  const QPixmap& shown = isDown() && !alternateImage_.isNull() ? alternateImage_ : image_;
  if (shown.isNull()) {
    XButton::paintEvent(e);
    return;
  }
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(rect(), shown);
  const QString t = text();
  if (!t.trimmed().isEmpty()) {
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, t);
  }
}

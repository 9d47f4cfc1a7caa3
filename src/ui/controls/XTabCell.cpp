/*
 * Measures, paints and hit-tests one tab. drawWithFrame paints the bezel first, then image, title
 * and arrow, so later parts lie over earlier ones. The arrow's rectangle from popupRectWithFrame
 * serves the painting, the title's inset and the mouse tracking, which keeps the three in step.
 * The setters defined here either repaint the control view or hand it new width limits; without a
 * control view they just store the value.
 */
#include "ui/controls/XTabCell.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/controls/XImageWithTint.h"
#include "ui/controls/XTabButton.h"
#include "ui/controls/XTabControl.h"

namespace {

const QColor kHighlightBlue = QColor::fromRgbF(0.119f, 0.399f, 0.964f);

QPixmap pullDownImage() {
  // A 7 x 5 downward arrow.
  QPixmap pm(7, 5);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.moveTo(0, 0);
  path.lineTo(7, 0);
  path.lineTo(3.5, 5);
  path.closeSubpath();
  p.fillPath(path, Qt::black);
  return pm;
}

}  // namespace

XTabCell::XTabCell(const QString& title)
    : title_(title),
      font_(QStringLiteral("HelveticaNeue-Medium"), 13),
      borderColor_(QColor::fromRgbF(0.75f, 0.75f, 0.75f)),
      backgroundColor_(QColor::fromRgbF(0.854f, 0.858f, 0.873f)),
      titleColor_(QColor::fromRgbF(0.25f, 0.25f, 0.25f)),
      titleHighlightColor_(kHighlightBlue) {
  font_.setWeight(QFont::Medium);
}

// Leaves controlView_ null and highlighted_ false, so a setter called on the copy can't repaint or
// resize the button of the original. The menu and the represented object are shared, not
// duplicated.
XTabCell::XTabCell(const XTabCell& o)
    : title_(o.title_),
      font_(o.font_),
      state_(o.state_),
      image_(o.image_),
      imagePosition_(o.imagePosition_),
      menu_(o.menu_),
      representedObject_(o.representedObject_),
      showsMenu_(o.showsMenu_),
      isShowingMenu_(o.isShowingMenu_),
      borderMask_(o.borderMask_),
      borderWidth_(o.borderWidth_),
      borderColor_(o.borderColor_),
      backgroundColor_(o.backgroundColor_),
      titleColor_(o.titleColor_),
      titleHighlightColor_(o.titleHighlightColor_),
      minWidth_(o.minWidth_),
      maxWidth_(o.maxWidth_) {}

void XTabCell::needsDisplay() const {
  if (controlView_) controlView_->update();
}

void XTabCell::constrain() {
  if (controlView_) controlView_->constrainSizeWithCell(this);
}

void XTabCell::setShowsMenu(bool v) {
  if (v == showsMenu_) return;
  showsMenu_ = v;
  needsDisplay();
}

void XTabCell::setBorderMask(int32_t m) {
  if (m == borderMask_) return;
  borderMask_ = m;
  needsDisplay();
}

void XTabCell::setBorderWidth(double w) {
  if (w == borderWidth_) return;
  borderWidth_ = w;
  needsDisplay();
}

void XTabCell::setBorderColor(const QColor& c) {
  if (c == borderColor_) return;
  borderColor_ = c;
  needsDisplay();
}

void XTabCell::setBackgroundColor(const QColor& c) {
  backgroundColor_ = c;
  needsDisplay();
}

void XTabCell::setMinWidth(double w) {
  if (w == minWidth_) return;
  minWidth_ = w;
  constrain();
}

void XTabCell::setMaxWidth(double w) {
  if (w == maxWidth_) return;
  maxWidth_ = w;
  constrain();
}

const QPixmap& XTabCell::popupImage() {
  // Built on the first call and not at program start, because a QPixmap needs the GUI application
  // to exist.
  static const QPixmap image = imageWithTint(pullDownImage(), QColor(Qt::darkGray));
  return image;
}

bool XTabCell::hasMenu() const { return menu_ && !menu_->actions().isEmpty(); }

QSizeF XTabCell::cellSizeForBounds(const QRectF&) const {
  const QFontMetricsF fm(font_);
  const QSizeF titleSize(fm.horizontalAdvance(title_), fm.height());
  const QSizeF popup = menu_ ? popupImage().deviceIndependentSize() : QSizeF(0, 0);
  // The arrow's width counts twice because titleRectForBounds insets both sides. A 60 wide title
  // with a 7 wide arrow asks for 60 + 36 + 14 = 110, and for 96 without a menu.
  return QSizeF(titleSize.width() + 36 + 2 * popup.width(), std::max(titleSize.height(), popup.height()));
}

QRectF XTabCell::popupRectWithFrame(const QRectF& frame) const {
  const QSizeF s = popupImage().deviceIndependentSize();
  // In a 198 x 24 frame at the origin a 7 x 5 arrow lands at x = 198 - 7 - 8 = 183 and y = 12 -
  // 2.5 = 9.5.
  return QRectF(frame.x() + frame.width() - s.width() - 8, frame.y() + frame.height() / 2 - s.height() / 2, s.width(),
                s.height());
}

QRectF XTabCell::titleRectForBounds(const QRectF& bounds) const {
  const double h = QFontMetricsF(font_).height();
  QRectF r(bounds.x(), std::floor(bounds.y() + bounds.height() / 2 - h / 2), bounds.width(), h);
  if (menu_) {
    r.translate(0, -1);
    // Taking the same inset from both sides keeps the title centred in the tab. With the arrow at
    // 183 in a 198 wide tab the inset is 15, leaving 15 to 183 for the text. The test is on menu_,
    // not showsMenu_, so the room stays reserved while the arrow isn't drawn.
    const double inset = std::ceil(bounds.right() - popupRectWithFrame(bounds).x());
    r.adjust(inset, 0, -inset, 0);
  }
  return r;
}

QRectF XTabCell::editingRectForBounds(const QRectF& bounds) const {
  return titleRectForBounds(bounds).translated(0, -1);
}

QColor XTabCell::attributedTitleColor() const { return state_ ? titleHighlightColor_ : titleColor_; }

void XTabCell::drawBezelWithFrame(QPainter& p, const QRectF& frame) const {
  p.fillRect(frame, backgroundColor_);
  if (!(borderMask_ & (kTopBorder | kLeftBorder | kRightBorder | kBottomBorder))) return;
  const double w = borderWidth_;
  if (borderMask_ & kTopBorder) p.fillRect(QRectF(frame.x(), frame.y(), frame.width(), w), borderColor_);
  if (borderMask_ & kLeftBorder) p.fillRect(QRectF(frame.x(), frame.y(), w, frame.height()), borderColor_);
  if (borderMask_ & kRightBorder) p.fillRect(QRectF(frame.right() - w, frame.y(), w, frame.height()), borderColor_);
  if (borderMask_ & kBottomBorder) p.fillRect(QRectF(frame.x(), frame.bottom() - w, frame.width(), w), borderColor_);
}

void XTabCell::drawImage(QPainter& p, const QPixmap& image, const QRectF& frame) const {
  if (image.isNull()) return;
  const QPixmap tinted = imageWithTint(image, highlighted_ ? kHighlightBlue : QColor(Qt::darkGray));
  const QSizeF s = image.deviceIndependentSize();
  const double x = imagePosition_ == 1 ? frame.center().x() - s.width() / 2 : frame.x() + 6;
  p.drawPixmap(QPointF(x, frame.center().y() - s.height() / 2), tinted);
}

QRectF XTabCell::drawTitle(QPainter& p, const QString& title, const QRectF& frame) const {
  const QRectF r = titleRectForBounds(frame);
  p.setFont(font_);
  p.setPen(attributedTitleColor());
  const QString shown = QFontMetricsF(font_).elidedText(title, Qt::ElideRight, r.width());
  p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, shown);
  return r;
}

void XTabCell::drawWithFrame(QPainter& p, const QRectF& frame) const {
  drawBezelWithFrame(p, frame);
  if (imagePosition_ != 0) drawImage(p, image_, frame);
  if (imagePosition_ != 1) drawTitle(p, title_, frame);
  if (showsMenu_) p.drawPixmap(popupRectWithFrame(frame).topLeft(), popupImage());
}

bool XTabCell::trackMouse(const QPointF& pos, const QRectF& frame) {
  // A menu without actions counts as no menu, so the press falls through to ordinary button
  // tracking.
  if (!frame.contains(pos) || !hasMenu()) return false;
  const QRectF popup = popupRectWithFrame(frame);
  if (!popup.contains(pos)) return false;
  isShowingMenu_ = true;
  if (controlView_) {
    // Must come before popup(), so that the button is already listening for the close when the
    // menu appears. popup() returns at once, and isShowingMenu_ is cleared later by menuDidClose.
    controlView_->menuShown(menu_);
    menu_->popup(
        controlView_->mapToGlobal(QPoint(static_cast<int>(popup.center().x()), static_cast<int>(popup.bottom()))));
  }
  setShowsMenu(false);
  return true;
}

XTabControl* XTabCell::enclosingTabControlInView(QWidget* view) {
  // Starts at the parent, so a view that is itself a tab control gets the one around it.
  for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* t = dynamic_cast<XTabControl*>(w)) return t;
  return nullptr;
}

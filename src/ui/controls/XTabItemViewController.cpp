/*
 * Builds one tab as a widget holding a toggle button over its whole area and a small close button
 * on top, and sizes it to its title. Clicks on either button go through lambdas to the delegate,
 * which does the selecting or closing. No layout ties the item button to the view, so each change
 * of width is applied to both.
 */
#include "ui/controls/XTabItemViewController.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// The tab's two images, drawn in code: a dark grey face and a pressed,
// blue one, both dark enough for the light titles the tabs carry.
QPixmap tabImage(bool pressed) {
  QPixmap pm(XTabItemViewController::kDefaultWidth, XTabItemViewController::kDefaultHeight);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  const QRectF r(0.5, 0.5, pm.width() - 1.0, pm.height() - 1.0);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, pressed ? QColor::fromRgbF(0.16f, 0.30f, 0.58f) : QColor::fromRgbF(0.32f, 0.32f, 0.34f));
  g.setColorAt(1, pressed ? QColor::fromRgbF(0.12f, 0.24f, 0.50f) : QColor::fromRgbF(0.25f, 0.25f, 0.27f));
  p.fillRect(r, g);
  p.setPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f));
  p.drawRect(r);
  return pm;
}

}  // namespace

XTabItemViewController::XTabItemViewController(QObject* parent) : QObject(parent) {
  view_ = new QWidget;
  view_->setObjectName(QStringLiteral("XTabItemViewController"));
  view_->resize(kDefaultWidth, kDefaultHeight);
  itemButton_ = new XToggleButton(view_);
  itemButton_->setObjectName(QStringLiteral("itemButton"));
  itemButton_->setGeometry(0, 0, kDefaultWidth, kDefaultHeight);
  itemButton_->setImage(tabImage(false));
  itemButton_->setAlternateImage(tabImage(true));
  itemButton_->awakeFromNib();
  closeButton_ = new XButton(QStringLiteral("\u00d7"), view_);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  closeButton_->setFlat(true);
  // Centred vertically, at y 4 for the height of 24; it ends at x 20, inside the default margin of
  // 24 that widthForTitle() reserves on each side.
  closeButton_->setGeometry(4, (kDefaultHeight - 16) / 2, 16, 16);
  closeButton_->raise();
  itemButton_->setAction([this](XButton*) { itemButtonAction(); });
  closeButton_->setAction([this](XButton*) { closeButtonAction(); });
  // Comes last because it copies the two images set above.
  viewDidLoad();
}

void XTabItemViewController::viewDidLoad() {
  if (!itemButton_) return;
  // The pressed look is the selected look, and the other way round.
  itemButton_->setImage2(itemButton_->alternateImage());
  itemButton_->setAlternateImage2(itemButton_->image());
}

// The view may already be gone with a parent widget; the QPointer is then null and the delete does
// nothing.
XTabItemViewController::~XTabItemViewController() { delete view_.data(); }

void XTabItemViewController::setTag(int64_t tag) {
  tag_ = tag;
  itemButton_->setProperty("tag", QVariant::fromValue<qlonglong>(tag));
  closeButton_->setProperty("tag", QVariant::fromValue<qlonglong>(tag));
}

QString XTabItemViewController::title() const { return itemButton_ ? itemButton_->text() : QString(); }

int XTabItemViewController::widthForTitle() const {
  // Rounded up so that no fraction of a pixel is lost: a title 72.3 wide with margin 24 gives 73 +
  // 48 = 121.
  return int(std::ceil(QFontMetricsF(itemButton_->font()).horizontalAdvance(itemButton_->text()))) + 2 * titleMargin_;
}

void XTabItemViewController::setTitle(const QString& title) {
  if (!itemButton_) return;
  itemButton_->setTitle(title);
  const int needed = widthForTitle();
  if (needed <= view_->width()) return;
  view_->resize(needed, view_->height());
  itemButton_->resize(needed, itemButton_->height());
}

// Unlike setTitle(), this can also narrow the tab: a title 30 wide with margin 8 gives 46. A later
// setTitle() only grows it from there.
void XTabItemViewController::setTitleMargin(int margin) {
  titleMargin_ = std::max(0, margin);
  if (!itemButton_) return;
  const int width = widthForTitle();
  view_->resize(width, view_->height());
  itemButton_->resize(width, itemButton_->height());
}

// A click on the selected tab switches its button off; flipping it back keeps it on before the
// delegate is told.
void XTabItemViewController::itemButtonAction() {
  // The click has already toggled the button; the strip decides the states,
  // so a refused selection must not leave this tab looking selected.
  itemButton_->setChecked(!itemButton_->isChecked());
  if (delegate_) delegate_->XTabItemViewControllerSelectItem(this);
}

void XTabItemViewController::closeButtonAction() {
  if (delegate_) delegate_->XTabItemViewControllerCloseItem(this);
}

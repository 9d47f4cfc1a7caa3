#include "ui/controls/XTabItemViewController.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

namespace {

// The tab's two images, drawn in code: a light face and a pressed, darker one.
QPixmap tabImage(bool pressed) {
  QPixmap pm(XTabItemViewController::kDefaultWidth, XTabItemViewController::kDefaultHeight);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  const QRectF r(0.5, 0.5, pm.width() - 1.0, pm.height() - 1.0);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, pressed ? QColor::fromRgbF(0.55f, 0.6f, 0.7f) : QColor::fromRgbF(0.86f, 0.86f, 0.88f));
  g.setColorAt(1, pressed ? QColor::fromRgbF(0.45f, 0.5f, 0.6f) : QColor::fromRgbF(0.76f, 0.76f, 0.78f));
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
  closeButton_->setGeometry(4, (kDefaultHeight - 16) / 2, 16, 16);
  closeButton_->raise();
  itemButton_->setAction([this](XButton*) { itemButtonAction(); });
  closeButton_->setAction([this](XButton*) { closeButtonAction(); });
  viewDidLoad();
}

void XTabItemViewController::viewDidLoad() {
  if (!itemButton_) return;
  // The pressed look is the selected look, and the other way round.
  itemButton_->setImage2(itemButton_->alternateImage());
  itemButton_->setAlternateImage2(itemButton_->image());
}

XTabItemViewController::~XTabItemViewController() { delete view_.data(); }

void XTabItemViewController::setTag(int64_t tag) {
  tag_ = tag;
  itemButton_->setProperty("tag", QVariant::fromValue<qlonglong>(tag));
  closeButton_->setProperty("tag", QVariant::fromValue<qlonglong>(tag));
}

QString XTabItemViewController::title() const { return itemButton_ ? itemButton_->text() : QString(); }

void XTabItemViewController::itemButtonAction() {
  // The click has already toggled the button; the strip decides the states,
  // so a refused selection must not leave this tab looking selected.
  itemButton_->setChecked(!itemButton_->isChecked());
  if (delegate_) delegate_->XTabItemViewControllerSelectItem(this);
}

void XTabItemViewController::closeButtonAction() {
  if (delegate_) delegate_->XTabItemViewControllerCloseItem(this);
}

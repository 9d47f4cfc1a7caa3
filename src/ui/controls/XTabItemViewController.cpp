#include "ui/controls/XTabItemViewController.h"

#include <QPushButton>
#include <QToolButton>
#include <QWidget>

XTabItemViewController::XTabItemViewController(QObject* parent) : QObject(parent) {
  view_ = new QWidget;
  view_->setObjectName(QStringLiteral("XTabItemViewController"));
  view_->resize(kDefaultWidth, kDefaultHeight);
  itemButton_ = new QPushButton(view_);
  itemButton_->setObjectName(QStringLiteral("itemButton"));
  itemButton_->setCheckable(true);
  itemButton_->setFlat(true);
  itemButton_->setGeometry(0, 0, kDefaultWidth, kDefaultHeight);
  closeButton_ = new QToolButton(view_);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  closeButton_->setText(QStringLiteral("\u00d7"));
  closeButton_->setAutoRaise(true);
  closeButton_->setGeometry(4, (kDefaultHeight - 16) / 2, 16, 16);
  closeButton_->raise();
  QObject::connect(itemButton_, &QPushButton::clicked, this, [this] { itemButtonAction(); });
  QObject::connect(closeButton_, &QToolButton::clicked, this, [this] { closeButtonAction(); });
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

/*
 * Builds the panel in code: a view holding a framed box and an image view, each with an object
 * name. The view owns both children, and the controller deletes the view only while it has no
 * parent. The fill colour lives in the box's Window palette role, which both colour functions use.
 */
#include "ui/controls/XBackSquareViewController.h"

XBackSquareViewController::XBackSquareViewController() {
  view_ = new XBackSquareView;
  view_->setObjectName(QString::fromLatin1(kDefinition));
  auto* box = new QFrame(view_);
  box->setObjectName(QStringLiteral("backgroundView"));
  box->setFrameShape(QFrame::Box);
  // Without this the box would not paint its Window colour as a background.
  box->setAutoFillBackground(true);
  setFillColor(box, definitionFillColor());
  backgroundView_ = box;
  auto* image = new XImageView(view_);
  image->setObjectName(QStringLiteral("centralView"));
  view_->setCentralView(image);
  box->lower();
}

// A view nobody installed goes with its controller.
XBackSquareViewController::~XBackSquareViewController() {
  if (view_ && !view_->parentWidget()) delete view_.data();
}

QColor XBackSquareViewController::definitionFillColor() { return QColor::fromRgbF(0.18f, 0.18f, 0.18f); }

QColor XBackSquareViewController::fillColorOf(const QFrame* box) {
  return box ? box->palette().color(QPalette::Window) : QColor();
}

void XBackSquareViewController::setFillColor(QFrame* box, const QColor& c) {
  if (!box) return;
  QPalette p = box->palette();
  p.setColor(QPalette::Window, c);
  box->setPalette(p);
}
